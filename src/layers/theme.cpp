/*
 * Turns a theme's JSON into a Theme record and writes its palette into the engine's layer "Theme".
 * Parsing goes from the whole document to one chosen entry, whose members are then sorted into
 * metadata, gradient parts and plain palette roles. Applying runs the other way: it walks the
 * built-in roles rather than the theme's palette, so extra keys of a theme stay readable through
 * the role lookups but do not reach the layer. The built-in palette also supplies the value of a
 * role that the theme leaves out.
 */
#include "layers/theme.h"

#include "layers/engine.h"
#include "layers/json_outline.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Layers {
namespace {

using Json = JsonOutline;

// The longest leading decimal number of a text ("0.25:#fff" -> 0.25); 0 without one.
double leading_number(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    // from_chars accepts a leading minus but no plus, so a plus is dropped and a minus is put back
    // in front of the digits: "+0.5" is parsed as "0.5".
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            number += '-';
        ++i;
    }
    double value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // Only plain decimal forms count; from_chars would also take "inf" and "nan".
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.'))
        return 0;
    number.append(first, last);
    // Parsing stops at the first character that does not fit, so trailing text does no harm. A
    // number beyond the range of double, such as "1e999", sets ec and ends as 0.
    const auto result =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

// Null, arrays and objects become a default-constructed value. The key still enters the palette,
// so apply_theme writes that value and not the built-in one.
AttributeValue convert(const Json& value)
{
    switch (value.kind) {
    case Json::Kind::String:
        return value.text;
    case Json::Kind::Boolean:
        return value.boolean;
    case Json::Kind::Integer:
    case Json::Kind::Unsigned:
    case Json::Kind::Float:
        return value.number;
    default:
        return AttributeValue{};
    }
}

// Splits ["0:#111","1:#222"] into Start 0 with "#111" and End 1 with "#222". All checks come
// before the first write, so a false result leaves the palette untouched and the caller can store
// the member in another way.
bool unpack_gradient(const Json& value, Theme& theme)
{
    if (!value.is_array() || value.elements.size() != 2 || !value.elements[0].is_string() ||
        !value.elements[1].is_string())
        return false;
    const std::string& start = value.elements[0].text;
    const std::string& end = value.elements[1].text;
    const std::size_t start_colon = start.find(':');
    const std::size_t end_colon = end.find(':');
    if (start_colon == std::string::npos || end_colon == std::string::npos)
        return false;
    theme.palette["Gradient.Start"] = leading_number(start.substr(0, start_colon));
    theme.palette["Gradient.Start Color"] = start.substr(start_colon + 1);
    theme.palette["Gradient.End"] = leading_number(end.substr(0, end_colon));
    theme.palette["Gradient.End Color"] = end.substr(end_colon + 1);
    return true;
}

// A missing member, or one that is not a string, leaves the field as it was.
void read_meta(const Json& meta, Theme& theme)
{
    if (!meta.is_object())
        return;
    auto copy = [&](const char* key, std::string& into) {
        const Json* member = meta.find(key);
        if (member && member->is_string())
            into = member->text;
    };
    copy("publisher", theme.publisher);
    copy("uuid", theme.uuid);
    copy("type", theme.type);
}

}  // namespace

// Built once, on the first call. It is a list of pairs rather than a map because its order is the
// order in which apply_theme writes the roles.
const std::vector<std::pair<std::string, AttributeValue>>& default_palette()
{
    static const std::vector<std::pair<std::string, AttributeValue>> palette{
        {"Foreground", std::string("#e3e3e3")},
        {"Gradient.Start", 0.0},
        {"Gradient.Start Color", std::string("#3a3c42")},
        {"Gradient.End", 1.0},
        {"Gradient.End Color", std::string("#42454d")},
        {"Primary", std::string("#36393f")},
        {"Secondary", std::string("#2f3136")},
        {"Tertiary", std::string("#25272b")},
    };
    return palette;
}

// Assignments follow the member order, so a "Gradient.Start" after "Gradient" overrides the
// unpacked one, and the reverse. A body that is not an object gives a theme with a name and an
// empty palette.
Theme parse_theme(const std::string& name, const Json& body)
{
    Theme theme;
    theme.name = name;
    if (!body.is_object())
        return theme;
    for (const auto& [key, value] : body.members) {
        if (key == "_meta") {
            read_meta(value, theme);
        } else if (key == "Gradient" && unpack_gradient(value, theme)) {
            // The four gradient roles are already written here. A "Gradient" that did not unpack
            // falls through and is stored under its own key.
            continue;
        } else {
            theme.palette[key] = convert(value);
        }
    }
    return theme;
}

// On false the caller's theme keeps its old content.
bool parse_theme_file(const std::string& json, Theme& theme)
{
    const std::optional<Json> document = read_json_outline(json, theme_outline_depth);
    if (!document || document->kind == Json::Kind::Null)
        return false;
    if (document->is_object()) {
        if (document->members.empty())
            return false;
        // Just the first top-level member is read, and its key becomes the theme's name.
        const auto& [name, body] = document->members.front();
        theme = parse_theme(name, body);
        return true;
    }
    if (document->is_array()) {
        if (document->elements.empty())
            return false;
        // Array elements have no key, so the first one is named after its index.
        theme = parse_theme("0", document->elements.front());
        return true;
    }
    // A bare string, number or boolean still succeeds, and the theme is reset to an empty one.
    theme = Theme{};
    return true;
}

void report_oversized_theme(const std::string& path)
{
    // The shift turns bytes into MB: 8388608 >> 20 is 8.
    const std::string line = "themes: " + path + ": the file is larger than " +
                             std::to_string(theme_file_limit >> 20) + " MB; skipped.\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string display_name(const Theme& theme)
{
    if (!theme.publisher.empty())
        return theme.name + " (" + theme.publisher + ")";
    if (!theme.uuid.empty())
        return theme.name + " (" + theme.uuid + ")";
    return theme.name;
}

// A role holding a number or boolean looks the same as a missing one here; role_value tells them
// apart.
std::string role_text(const Theme& theme, const std::string& role)
{
    const auto it = theme.palette.find(role);
    if (it == theme.palette.end())
        return {};
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? *text : std::string();
}

std::optional<AttributeValue> role_value(const Theme& theme, const std::string& role)
{
    const auto it = theme.palette.find(role);
    if (it == theme.palette.end())
        return std::nullopt;
    return it->second;
}

void apply_theme(Engine& engine, const Theme& theme)
{
    LLayer* layer = engine.find_layer("Theme");
    if (!layer)
        return;
    // Roles missing from the theme are written too, so nothing of a previously applied theme
    // lingers. A role without an attribute in the layer is skipped, not created.
    for (const auto& [role, fallback] : default_palette()) {
        LAttribute* attribute = layer->find_attribute(role);
        if (!attribute)
            continue;
        const auto it = theme.palette.find(role);
        // Besides storing the value, this ends a link the attribute may have and informs
        // listeners; an equal value on an unlinked attribute does nothing.
        attribute->set_value(it != theme.palette.end() ? it->second : fallback);
    }
}

}  // namespace Layers
