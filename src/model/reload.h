#pragma once

// Loading a model's styles and themes again while it runs: into a fresh engine, with every
// message the engine would print collected as a problem record, so that a file with faults can
// leave the running interface as it was and its problems can be shown to the style's author.

#include <cstdint>
#include <string>
#include <vector>

#include "layers/engine.h"

namespace Pelora {

class PApp;

// Where a model's styles and themes come from, with the meaning PApp::load gives them.
struct StyleSources {
    std::string themes_dir;
    std::string styles_dir;
    std::vector<std::string> style_dirs;
};

enum class ProblemKind {
    Syntax,     // a style file the lexer or the parser rejected; it was not applied
    Theme,      // a theme file that does not parse
    Directory,  // a style directory that is missing or cannot be read
    Link,       // an unresolved or cyclic link
    Palette,    // a theme role that should hold a colour and does not; the theme still loads
    Other,
};

struct LoadProblem {
    ProblemKind kind = ProblemKind::Other;
    std::string file;       // empty when the message names no file
    std::int64_t line = 0;  // 1-based; 0 when unknown
    std::int64_t column = 0;
    std::string message;
};

// True for the problems that keep a reload from replacing the running interface.
bool blocks_reload(const LoadProblem& problem);

// "file:line:column: error: message" (the parts that are unknown left out; "warning" for a
// problem that leaves the theme usable).
std::string format_problem(const LoadProblem& problem);

// One engine message (without the "layers." prefix) as a problem record.
LoadProblem problem_from_log(std::string_view message);

// Collects the engine's messages while it lives instead of printing them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoadProblem> problems;

private:
    Layers::LogSink previous_;
};

// Loads styles and themes into `model` (a fresh one) with PApp::load itself, collecting what the
// engine reports instead of printing it. Theme files that yield no theme become problems too,
// with the position of the fault when the JSON does not parse; so does having no theme at all.
std::vector<LoadProblem> load_model(PApp& model, const StyleSources& sources);

struct ReloadResult {
    bool applied = false;
    std::vector<LoadProblem> problems;
};

// Reads the styles and themes again into a fresh model. Without blocking problems the model's
// engine is replaced by the fresh one, the themes of the themes directory are registered again
// and the active theme (by name) is applied to the new tree; everything else the application put
// into the model stays. With them, the model is left untouched. The caller renders.
ReloadResult reload_styles(PApp& app, const StyleSources& sources);

}  // namespace Pelora
