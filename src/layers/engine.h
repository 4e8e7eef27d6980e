#pragma once

#include "layers/tree.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Layers {

// Writes "layers." + message + newline to standard output, or hands the message to the sink
// set below.
void log_line(std::string_view message);

// Tools that report diagnostics themselves (the style checker, live reload) take the messages
// instead of standard output while the sink is set; an empty sink restores standard output.
// Answers the sink it replaces.
using LogSink = std::function<void(std::string_view message)>;
LogSink set_log_sink(LogSink sink);

struct StyleFile {
    std::string path;
    std::string text;
};

// Owns the one layer tree and loads style files into it.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(Engine&&) noexcept;
    Engine& operator=(Engine&&) noexcept;

    LLayer& root();
    const LLayer& root() const;

    // Loads every ".lyr" file below `path` into the root's child `target_name` (the root itself
    // when empty). Faults are reported through log_line; nothing is thrown.
    void load_directory(const std::string& path, const std::string& target_name);
    // Applies one style text to the layer named `target_name` under the root (created when
    // missing), or the root, then resolves bases and inheritance there as a directory load does.
    // Answers false, after reporting, when the text has faults. `path` only names it in messages.
    bool load_text(const std::string& path, const std::string& text, const std::string& target_name);

    LLayer* find_layer(std::string_view path) const;
    void resolve_links();

    // Leaves the whole tree to the operating system instead of freeing it object by object, for
    // a process about to exit, where nothing observes the teardown; the engine keeps an empty
    // root. The tree stays reachable, so leak checkers count it as memory in use, not lost.
    void abandon_tree();

    // The whole file, or empty after a message on standard error when it cannot be opened.
    static std::string read_file(const std::string& path);

private:
    std::unique_ptr<LLayer> root_layer;
};

}  // namespace Layers
