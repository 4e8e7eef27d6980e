#pragma once

// The words of the style language's text values that the runtime gives a meaning to: layout
// keywords, overlays, fits, intents and bind entries. The evaluation and the view compare against
// these texts; the style checker warns about any other. Attribute names come from the computed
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

// Intents: exact commands, and prefixes followed by a free part.
std::span<const std::string_view> intents();
std::span<const std::string_view> intent_prefixes();

// Bind entries (a Bind is a ";"-separated list): exact entries, and prefixes followed by a name.
std::span<const std::string_view> binds();
std::span<const std::string_view> bind_prefixes();

// The layer whose attributes the active theme's palette overwrites.
inline constexpr std::string_view theme_layer = "Theme";

}  // namespace Pelora::Vocabulary
