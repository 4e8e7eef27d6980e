// Filling the model from disk: the runtime's and the application's style directories, the theme
// files beside them, and the choice of the start theme. Also the theme registry operations.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "layers/engine.h"
#include "layers/json_outline.h"
#include "layers/theme.h"
#include "model/app.h"
#include "model/style_cache.h"

namespace Pelora {
namespace {

namespace fs = std::filesystem;

// Only regular files are read: a directory or a pipe named like a theme file is no theme, and a
// read error counts as an empty file. An oversized file is reported and not read at all.
std::string read_bytes(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return {};
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > Layers::theme_file_limit) {
        Layers::report_oversized_theme(path.string());
        return {};
    }
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return {};
        // Read in pieces, so that memory follows the file's size, and bounded even if the file
        // grows while it is read.
        std::string text;
        text.reserve(error ? 0 : static_cast<std::size_t>(size) + 1);
        char piece[64 * 1024];
        while (in.read(piece, sizeof piece) || in.gcount() > 0) {
            text.append(piece, static_cast<std::size_t>(in.gcount()));
            if (text.size() > Layers::theme_file_limit) {
                Layers::report_oversized_theme(path.string());
                return {};
            }
        }
        return text;
    } catch (const std::exception&) {
        return {};
    }
}

// A theme file is one JSON object whose first member is the theme; anything else yields nothing.
// The text is read once, in time linear in its length.
bool parse_theme_text(const std::string& text, Layers::Theme& theme)
{
    const auto document = Layers::read_json_outline(text, Layers::theme_outline_depth);
    if (!document || !document->is_object() || document->members.empty())
        return false;
    const auto& [name, body] = document->members.front();
    theme = Layers::parse_theme(name, body);
    return true;
}

// What a colour role may hold: "#" and 3, 4, 6, 8, 9 or 12 hex digits, or a colour's name.
bool looks_like_colour(const std::string& text)
{
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    if (text.starts_with('#')) {
        const std::size_t digits = text.size() - 1;
        const bool counted =
            digits == 3 || digits == 4 || digits == 6 || digits == 8 || digits == 9 || digits == 12;
        return counted && std::all_of(text.begin() + 1, text.end(), hex);
    }
    return !text.empty() && std::all_of(text.begin(), text.end(), letter);
}

// A role that should be a colour but is not paints nothing readable; its author hears which one,
// in one line per role.
void report_non_colour_roles(const Layers::Theme& theme, const std::string& origin)
{
    for (const auto& [role, fallback] : Layers::default_palette()) {
        if (!std::holds_alternative<std::string>(fallback))
            continue;
        const auto entry = theme.palette.find(role);
        if (entry == theme.palette.end())
            continue;
        const std::string* text = std::get_if<std::string>(&entry->second);
        if (text && looks_like_colour(*text))
            continue;
        Layers::log_line("theme " + (origin.empty() ? Layers::display_name(theme) : origin) + ": role \"" +
                         role + "\" is not a colour");
    }
}

}  // namespace

bool PApp::load(const std::string& themes_dir, const std::string& styles_dir, const std::string& start_theme,
                const std::vector<std::string>& style_dirs)
{
    engine.load_directory(styles_dir + "/widgets", "Pelora");
    engine.load_directory(styles_dir + "/mounts", "");
    for (const auto& dir : style_dirs)
        engine.load_directory(dir, "");
    engine.resolve_links();
    style_cache_->invalidate();

    std::error_code error;
    if (fs::is_directory(themes_dir, error)) {
        // A directory that cannot be listed, or fails part way, contributes what was read so far.
        fs::directory_iterator it(themes_dir, error), end;
        for (; !error && it != end; it.increment(error)) {
            const fs::path& file = it->path();
            if (file.extension() != ".json")
                continue;
            Layers::Theme theme;
            if (!parse_theme_text(read_bytes(file), theme))
                continue;
            report_non_colour_roles(theme, file.string());
            themes[Layers::display_name(theme)] = std::move(theme);
        }
    }

    auto chosen = themes.find(start_theme);
    if (chosen == themes.end()) {
        if (themes.empty())
            return false;
        chosen = themes.begin();
    }
    apply_theme(chosen->second);
    set_active_theme_name(chosen->first);
    return true;
}

std::string PApp::add_theme(const std::string& json_text, const std::string& origin)
{
    Layers::Theme theme;
    if (!parse_theme_text(json_text, theme))
        return {};
    report_non_colour_roles(theme, origin);
    std::string name = Layers::display_name(theme);
    auto& stored = themes[name];
    stored = std::move(theme);
    if (name == theme_name)
        apply_theme(stored);
    return name;
}

bool PApp::select_theme(const std::string& name)
{
    auto it = themes.find(name);
    if (it == themes.end())
        return false;
    apply_theme(it->second);
    set_active_theme_name(name);
    return true;
}

bool PApp::remove_theme(const std::string& name)
{
    // A copy, because callers may pass theme_name itself, which changes below.
    const std::string target = name;
    auto it = themes.find(target);
    if (it == themes.end() || themes.size() < 2)
        return false;
    if (target == theme_name) {
        auto other = themes.begin();
        if (other == it)
            ++other;
        apply_theme(other->second);
        set_active_theme_name(other->first);
    }
    // Looked up again: theme_hook may have touched the registry.
    themes.erase(target);
    return true;
}

void PApp::apply_theme(const Layers::Theme& theme)
{
    Layers::apply_theme(engine, theme);
    style_cache_->invalidate();
}

void PApp::set_active_theme_name(const std::string& name)
{
    if (name == theme_name)
        return;
    theme_name = name;
    if (theme_hook)
        theme_hook(name);
}

}  // namespace Pelora
