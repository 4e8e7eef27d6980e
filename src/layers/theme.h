#pragma once

#include "layers/tree.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Layers {

class Engine;
struct JsonOutline;

struct Theme {
    std::string name;
    std::string publisher;
    std::string uuid;
    std::string type;
    std::map<std::string, AttributeValue> palette;
};

// The eight palette roles with their built-in values, in activation order.
const std::vector<std::pair<std::string, AttributeValue>>& default_palette();

// True and `theme` filled when `json` is a document with at least one top-level member; false for
// invalid JSON, null, an empty object or an empty array. Never throws.
bool parse_theme_file(const std::string& json, Theme& theme);

// Theme files are a few kilobytes; anything beyond this is refused unread, with one line on
// standard error, so a stray huge file cannot hold up start-up or fill memory.
constexpr std::uintmax_t theme_file_limit = 8u << 20;

// Writes the line that says `path` was skipped for its size.
void report_oversized_theme(const std::string& path);

// How deep a theme document is read: the top level, the theme body and the containers among its
// members ("_meta", "Gradient").
constexpr int theme_outline_depth = 3;

// A theme from its name and body; member order of the body decides overrides.
Theme parse_theme(const std::string& name, const JsonOutline& body);

// "name (publisher)", else "name (uuid)", else "name".
std::string display_name(const Theme& theme);

// The role's palette value when it is a text, else empty.
std::string role_text(const Theme& theme, const std::string& role);
std::optional<AttributeValue> role_value(const Theme& theme, const std::string& role);

// Writes the palette (or the default of each missing role) into the layer "Theme", if any.
void apply_theme(Engine& engine, const Theme& theme);

}  // namespace Layers
