// Loading styles and themes again into a running model; see reload.h.

#include "model/reload.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "layers/theme.h"
#include "model/app.h"
#include "model/incremental_render.h"
#include "model/style_cache.h"

namespace Pelora {
namespace {

namespace fs = std::filesystem;

// Drops `prefix` from the front of `text` and says whether it was there. On a mismatch `text`
// stays as it was, so problem_from_log can try one prefix after another on the same view.
bool consume(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// "path:line: message" with the first ":<digits>: " taken as the separator.
bool split_located(std::string_view text, LoadProblem& problem)
{
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos;
         colon = text.find(':', colon + 1)) {
        std::size_t end = colon + 1;
        std::int64_t line = 0;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            line = line * 10 + (text[end] - '0');
            ++end;
        }
        if (end == colon + 1 || text.substr(end, 2) != ": ")
            continue;
        problem.file.assign(text.substr(0, colon));
        problem.line = line;
        problem.message.assign(text.substr(end + 2));
        return true;
    }
    return false;
}

// A missing, special or unreadable file gives an empty string, so callers cannot tell it from an
// empty file.
std::string read_bytes(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return {};
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
              : std::string();
}

// Line and column (both from 1) of the byte at `offset`, which nlohmann counts from 1.
void locate_byte(const std::string& text, std::size_t offset, LoadProblem& problem)
{
    problem.line = 1;
    problem.column = 1;
    const std::size_t end = std::min(offset > 0 ? offset - 1 : 0, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++problem.line;
            problem.column = 1;
        } else {
            ++problem.column;
        }
    }
}

// Lexer and parser messages name a line; the first text they quote, found on that line, gives the
// column an editor can jump to.
void locate_quoted(LoadProblem& problem)
{
    const std::size_t open = problem.message.find('`');
    // A missing opening quote is passed on as npos, so the one test of `close` below covers both
    // missing quotes.
    const std::size_t close = open == std::string::npos ? open : problem.message.find('`', open + 1);
    if (close == std::string::npos || close == open + 1 || problem.line <= 0)
        return;
    const std::string quoted = problem.message.substr(open + 1, close - open - 1);
    const std::string text = read_bytes(problem.file);
    std::size_t start = 0;
    // Skips one newline for each line before the wanted one. A file with fewer lines ends with
    // npos, and the column stays unknown.
    for (std::int64_t line = 1; line < problem.line && start != std::string::npos; ++line) {
        start = text.find('\n', start);
        if (start != std::string::npos)
            ++start;
    }
    if (start == std::string::npos)
        return;
    // The last line may have no newline, hence the clamp to the text's size. The search stays
    // within this line, so the same text further down cannot supply a wrong column.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::size_t at = text.substr(start, end - start).find(quoted);
    if (at != std::string::npos)
        problem.column = static_cast<std::int64_t>(at) + 1;
}

}  // namespace

// Link, Palette and Other problems are still handed to the caller, but reload_styles goes ahead
// despite them.
bool blocks_reload(const LoadProblem& problem)
{
    return problem.kind == ProblemKind::Syntax || problem.kind == ProblemKind::Theme ||
           problem.kind == ProblemKind::Directory;
}

std::string format_problem(const LoadProblem& problem)
{
    std::string text;
    if (!problem.file.empty()) {
        text += problem.file;
        if (problem.line > 0) {
            text += ':' + std::to_string(problem.line);
            if (problem.column > 0)
                text += ':' + std::to_string(problem.column);
        }
        text += ": ";
    }
    text += problem.kind == ProblemKind::Palette ? "warning: " : "error: ";
    text += problem.message;
    return text;
}

// Sorts messages by their exact wording, so a change to the engine's texts must be matched here.
// What no branch recognises reaches the end with its known prefix removed; its kind is Other, or
// Syntax for a lexer or parser message without a position.
LoadProblem problem_from_log(std::string_view message)
{
    LoadProblem problem;
    std::string_view rest = message;
    if (consume(rest, "lexer: ") || consume(rest, "parser: ")) {
        problem.kind = ProblemKind::Syntax;
        if (split_located(rest, problem))
            return problem;
    } else if (consume(rest, "engine: ")) {
        if (rest.starts_with("unresolved link ") || rest.starts_with("cyclic link ")) {
            problem.kind = ProblemKind::Link;
            problem.message.assign(rest);
            return problem;
        }
        constexpr std::string_view no_directory =
            ": Failed to read files because no directory was found at the given path.";
        constexpr std::string_view failed_read = ": Failed to read files";
        // Tested before the shorter `failed_read`, which is contained in this text and would
        // otherwise match first.
        if (rest.ends_with(no_directory)) {
            problem.kind = ProblemKind::Directory;
            problem.file.assign(rest.substr(0, rest.size() - no_directory.size()));
            problem.message = "no style directory was found here";
            return problem;
        }
        if (const auto at = rest.find(failed_read); at != std::string_view::npos) {
            problem.kind = ProblemKind::Directory;
            problem.file.assign(rest.substr(0, at));
            problem.message.assign(rest.substr(at + 2));
            return problem;
        }
        constexpr std::string_view not_shown = " more problems not shown.";
        // The last ": " separates, so a path that contains one stays whole: "a.x: 12 more problems
        // not shown." gives file "a.x" and message "12 more problems not shown."
        if (const auto colon = rest.rfind(": ");
            rest.ends_with(not_shown) && colon != std::string_view::npos) {
            problem.kind = ProblemKind::Syntax;
            problem.file.assign(rest.substr(0, colon));
            problem.message.assign(rest.substr(colon + 2));
            return problem;
        }
        constexpr std::string_view failed_file = ": Failed to load file.";
        if (rest.ends_with(failed_file)) {
            problem.kind = ProblemKind::Syntax;
            problem.file.assign(rest.substr(0, rest.size() - failed_file.size()));
            // LogCapture compares against this exact text to drop the announcement; change both
            // together.
            problem.message = "the file was not applied";
            return problem;
        }
    } else if (consume(rest, "theme ")) {
        constexpr std::string_view role = ": role \"";
        if (const auto at = rest.find(role); at != std::string_view::npos) {
            problem.kind = ProblemKind::Palette;
            problem.file.assign(rest.substr(0, at));
            problem.message.assign(rest.substr(at + 2));
            return problem;
        }
    }
    problem.message.assign(rest);
    return problem;
}

LogCapture::LogCapture()
{
    // The sink holds `this`, so the object must stay where it is while installed; the deleted copy
    // operations ensure that.
    previous_ = Layers::set_log_sink([this](std::string_view message) {
        LoadProblem problem = problem_from_log(message);
        // The engine announces a skipped file before the lines that say why; those suffice.
        if (problem.kind == ProblemKind::Syntax && problem.line == 0 &&
            problem.message == "the file was not applied")
            return;
        problems.push_back(std::move(problem));
    });
}

LogCapture::~LogCapture()
{
    // Captures must end in the reverse order of their start, or this would put back a sink whose
    // object is gone.
    Layers::set_log_sink(std::move(previous_));
}

std::vector<LoadProblem> load_model(PApp& model, const StyleSources& sources)
{
    // Lives until the function returns. The scratch models below may report palette problems a
    // second time; those land in `capture.problems` after its contents were moved out, and so are
    // neither printed nor returned.
    LogCapture capture;
    const bool loaded = model.load(sources.themes_dir, sources.styles_dir, "", sources.style_dirs);
    std::vector<LoadProblem> problems = std::move(capture.problems);
    for (auto& problem : problems)
        if (problem.kind == ProblemKind::Syntax)
            locate_quoted(problem);

    std::error_code error;
    std::vector<fs::path> files;
    if (fs::is_directory(sources.themes_dir, error))
        for (fs::directory_iterator it(sources.themes_dir, error), end; !error && it != end;
             it.increment(error))
            if (it->path().extension() == ".json")
                files.push_back(it->path());
    // Directory order is unspecified; sorting lists the faulty theme files in the same order on
    // each load.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // The model has already refused an oversized file with its own line; reading it whole here
        // would undo the point of the limit.
        const std::uintmax_t size = fs::file_size(file, error);
        if (error || size > Layers::theme_file_limit)
            continue;
        const std::string text = read_bytes(file);
        // Whether a file holds a theme is the model's own decision; a scratch model makes it.
        if (!PApp().add_theme(text).empty())
            continue;
        LoadProblem problem{
            ProblemKind::Theme, file.string(), 1, 0,
            "the file holds no theme: a theme file is one JSON object whose first member is the theme"};
        try {
            [[maybe_unused]] const auto parsed = nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error& fault) {
            locate_byte(text, fault.byte, problem);
            const std::string what = fault.what();
            // The text up to the first "; " is cut, as the record already carries the position;
            // without that separator the whole text is kept.
            const auto colon = what.find("; ");
            problem.message =
                "theme file does not parse: " + (colon == std::string::npos ? what : what.substr(colon + 2));
        }
        problems.push_back(std::move(problem));
    }
    if (!loaded)
        problems.push_back(
            {ProblemKind::Theme, sources.themes_dir, 0, 0, "no theme: the program cannot start without one"});
    return problems;
}

// Applies no theme to the new tree; reload_styles does so afterwards.
void PApp::replace_engine(Layers::Engine fresh)
{
    // The old tree leaves in `fresh`; the style cache, and with it every memo of the last render,
    // starts again on the new one.
    engine = std::move(fresh);
    style_cache_->invalidate();
}

ReloadResult reload_styles(PApp& app, const StyleSources& sources)
{
    ReloadResult result;
    // All loading happens in this scratch model, so an early return leaves `app` unchanged.
    PApp fresh;
    result.problems = load_model(fresh, sources);
    for (const auto& problem : result.problems)
        if (blocks_reload(problem))
            return result;

    app.replace_engine(std::move(fresh.engine));
    // Themes are replaced by name, so those the application added under other names stay
    // registered, as do those whose files have since gone.
    for (auto& [name, theme] : fresh.themes)
        app.themes[name] = std::move(theme);
    // Must follow both steps above, since it writes the reloaded theme into the new engine. The
    // active name does not change, so theme_hook is not called. If the name is not registered, the
    // tree keeps the theme that load applied to it.
    if (auto active = app.themes.find(app.theme_name); active != app.themes.end())
        app.apply_theme(active->second);
    result.applied = true;
    return result;
}

}  // namespace Pelora
