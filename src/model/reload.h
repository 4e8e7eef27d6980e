#pragma once

// Loading a model's styles and themes again while it runs: into a fresh engine, with every
// message the engine would print collected as a problem record, so that a file with faults can
// leave the running interface as it was and its problems can be shown to the style's author.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "layers/engine.h"
#include "layers/theme.h"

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

// "file:line:column: error: message" (the parts that are unknown left out).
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

// Loads the style directories into `engine` in the order and under the layers PApp::load uses,
// and resolves links; answers the problems instead of printing them.
std::vector<LoadProblem> load_styles(Layers::Engine& engine, const StyleSources& sources);

// Every "*.json" theme file of `dir`, keyed by display name as PApp::load keys them; a file that
// does not parse is a problem with the position of the fault.
std::vector<LoadProblem> read_theme_files(const std::string& dir,
                                          std::map<std::string, Layers::Theme>& themes);

struct ReloadResult {
    bool applied = false;
    std::vector<LoadProblem> problems;
};

// Reads the styles and themes again. Without blocking problems the model's engine is replaced,
// the themes of the themes directory are registered again and the active theme (by name) is
// applied to the new tree; everything else the application put into the model stays. With them,
// the model is left untouched. The caller renders.
ReloadResult reload_styles(PApp& app, const StyleSources& sources);

}  // namespace Pelora
