#pragma once

// The words of the style language's text values that the runtime gives a meaning to: layout
// keywords, overlays, fits, intents and bind entries. The evaluation reads binds and list intents
// through these names, the view compares against the same texts, and the style checker warns
// about any other. Attribute names come from the computed
// style (Layers::style_attribute_names) and node kinds from node_kind_layer_name.

#include <span>
#include <string_view>

namespace Pelora::Vocabulary {

// The text attributes whose whole value is one keyword, with the keywords each accepts.
struct KeywordSet {
    std::string_view attribute;
    std::span<const std::string_view> keywords;
};
std::span<const KeywordSet> keyword_attributes();

// Bind entries the evaluation acts on: whole entries, and prefixes followed by a name.
namespace Bind {
inline constexpr std::string_view theme_list = "ThemeList";
inline constexpr std::string_view active_theme_name = "ActiveThemeName";
inline constexpr std::string_view active_theme_publisher = "ActiveThemePublisher";
inline constexpr std::string_view theme_name = "ThemeName";
inline constexpr std::string_view theme_publisher = "ThemePublisher";
inline constexpr std::string_view list = "List:";
inline constexpr std::string_view state = "State:";
inline constexpr std::string_view field = "Field:";
inline constexpr std::string_view href = "Href:";
inline constexpr std::string_view max_width = "MaxWidth:";
inline constexpr std::string_view aspect = "Aspect:";
inline constexpr std::string_view indent = "Indent:";
inline constexpr std::string_view grow = "Grow:";
inline constexpr std::string_view placeholder = "Placeholder:";
inline constexpr std::string_view opacity = "Opacity:";
}  // namespace Bind

// A button bound to a field of a list ("list:field" inside a list, "list:field:list" outside).
inline constexpr std::string_view list_intent = "list:";

// Intents: exact commands, and prefixes followed by a free part.
std::span<const std::string_view> intents();
std::span<const std::string_view> intent_prefixes();

// Bind entries (a Bind is a ";"-separated list): exact entries, and prefixes followed by a name.
std::span<const std::string_view> binds();
std::span<const std::string_view> bind_prefixes();

// The layer whose attributes the active theme's palette overwrites.
inline constexpr std::string_view theme_layer = "Theme";

}  // namespace Pelora::Vocabulary
