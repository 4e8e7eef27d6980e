#include "layers/engine.h"

#include "layers/apply.h"
#include "layers/lexer.h"
#include "layers/parser.h"
#include "layers/resolve.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

namespace Layers {

namespace fs = std::filesystem;

namespace {
LogSink& log_sink()
{
    static LogSink sink;
    return sink;
}
}  // namespace

LogSink set_log_sink(LogSink sink)
{
    std::swap(log_sink(), sink);
    return sink;
}

void log_line(std::string_view message)
{
    if (const LogSink& sink = log_sink()) {
        sink(message);
        return;
    }
    std::string line;
    line.reserve(message.size() + 8);
    line += "layers.";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

namespace {

// Diagnostics printed per faulty file; the rest are counted in one line.
constexpr std::size_t max_diagnostics_per_file = 50;

struct ScannedFile {
    fs::path path;
    StyleFile file;
};

// Collects the style files below `directory`. Unreadable parts are reported and skipped, and a
// directory reached again through a symbolic link below itself is not entered twice.
void scan(const fs::path& directory, std::vector<fs::path>& open_directories, std::vector<ScannedFile>& out)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(directory, error);
    if (!error) {
        if (std::find(open_directories.begin(), open_directories.end(), canonical) !=
            open_directories.end()) {
            log_line("engine: " + directory.string() + ": Skipped a directory that contains itself.");
            return;
        }
        open_directories.push_back(canonical);
    }
    fs::directory_iterator it(directory, error);
    if (error) {
        log_line("engine: " + directory.string() + ": Failed to read files: " + error.message() + ".");
    } else {
        for (; it != fs::directory_iterator(); it.increment(error)) {
            const fs::directory_entry& entry = *it;
            std::error_code kind_error;
            if (entry.is_directory(kind_error)) {
                scan(entry.path(), open_directories, out);
            } else if (entry.is_regular_file(kind_error)) {
                const std::string file_name = entry.path().filename().string();
                if (!file_name.empty() && file_name[0] != '_' &&
                    entry.path().extension().string() == ".lyr") {
                    const std::string path = entry.path().string();
                    out.push_back(ScannedFile{entry.path(), StyleFile{path, Engine::read_file(path)}});
                }
            }
        }
        if (error)
            log_line("engine: " + directory.string() + ": Failed to read files: " + error.message() + ".");
    }
    if (!open_directories.empty() && open_directories.back() == canonical)
        open_directories.pop_back();
}

void finish_target(LLayer& target)
{
    resolve_bases(target);
    InheritanceBudget budget = InheritanceBudget::for_tree(target);
    for (LLayer* child : target.child_layers())
        apply_inheritance(*child, budget);
    // The tree is complete: the lists that grew while it was built keep no spare room.
    target.trim_storage();
}

// Lexes, parses and applies one text; reports and skips it when it has faults.
bool load_one(const std::string& path, const std::string& text, LLayer& target)
{
    // The text outlives the parsed file, which is applied before this returns.
    Lexer lexer = Lexer::over(text);
    Parser parser(lexer.take_token_list());
    const FlatFile file = parser.parse_flat();
    if (lexer.diagnostics.empty() && parser.diagnostics.empty()) {
        apply_file(file, target);
        return true;
    }
    log_line("engine: " + path + ": Failed to load file.");
    const bool lexing = !lexer.diagnostics.empty();
    const auto& diagnostics = lexing ? lexer.diagnostics : parser.diagnostics;
    // A screenful per file: a binary file would otherwise print one line per stray byte.
    const std::size_t shown = std::min(diagnostics.size(), max_diagnostics_per_file);
    for (std::size_t i = 0; i < shown; ++i) {
        log_line((lexing ? "lexer: " : "parser: ") + path + ":" + std::to_string(diagnostics[i].line) + ": " +
                 diagnostics[i].message);
    }
    if (diagnostics.size() > shown)
        log_line("engine: " + path + ": " + std::to_string(diagnostics.size() - shown) +
                 " more problems not shown.");
    return false;
}

LLayer& target_layer(LLayer& root, const std::string& target_name)
{
    if (target_name.empty())
        return root;
    if (LLayer* found = root.find_layer(target_name))
        return *found;
    return *static_cast<LLayer*>(root.add_child(std::make_unique<LLayer>(target_name)));
}

}  // namespace

Engine::Engine() : root_layer(std::make_unique<LLayer>()) {}

Engine::~Engine()
{
    if (!root_layer)
        return;
    // Tearing the whole tree down needs no "last value seen" copies; dropping every link first
    // keeps destruction linear however long the link chains are.
    std::vector<LObject*> stack{root_layer.get()};
    while (!stack.empty()) {
        LObject* object = stack.back();
        stack.pop_back();
        if (auto* attribute = object->as_attribute())
            attribute->detach_for_teardown();
        else if (auto* layer = object->as_layer())
            layer->detach_shares_for_teardown();
        for (const auto& child : object->children())
            stack.push_back(child.get());
    }
}

Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&& other) noexcept
{
    // The old tree leaves with `other`, whose destructor tears it down.
    std::swap(root_layer, other.root_layer);
    return *this;
}

LLayer& Engine::root()
{
    return *root_layer;
}
const LLayer& Engine::root() const
{
    return *root_layer;
}
LLayer* Engine::find_layer(std::string_view path) const
{
    return root_layer->find_layer(path);
}
void Engine::resolve_links()
{
    Layers::resolve_links(*root_layer);
}

void Engine::abandon_tree()
{
    static auto* const abandoned = new std::vector<std::unique_ptr<LLayer>>();
    abandoned->push_back(std::move(root_layer));
    root_layer = std::make_unique<LLayer>();
}

std::string Engine::read_file(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "read_file"
                  << ": Could not read file: " << path << "\n";
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Engine::load_directory(const std::string& path, const std::string& target_name)
{
    // Nothing may escape: a fault in one style directory must not stop the program's start-up.
    try {
        std::vector<ScannedFile> files;
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
            log_line("engine: " + path + ": Failed to read files: " + error.message() + ".");
        } else if (!fs::is_directory(status)) {
            log_line("engine: " + path +
                     ": Failed to read files because no directory was found at the given path.");
        } else {
            std::vector<fs::path> open_directories;
            scan(path, open_directories, files);
        }
        std::stable_sort(files.begin(), files.end(),
                         [](const ScannedFile& a, const ScannedFile& b) { return a.path < b.path; });
        LLayer& target = files.empty() ? *root_layer : target_layer(*root_layer, target_name);
        for (const auto& entry : files)
            load_one(entry.file.path, entry.file.text, target);
        finish_target(target);
    } catch (const std::exception& exception) {
        log_line("engine: " + path + ": Failed to read files: " + exception.what() + ".");
    }
}

bool Engine::load_text(const std::string& path, const std::string& text, const std::string& target_name)
{
    LLayer& target = target_layer(*root_layer, target_name);
    const bool loaded = load_one(path, text, target);
    finish_target(target);
    return loaded;
}

}  // namespace Layers
