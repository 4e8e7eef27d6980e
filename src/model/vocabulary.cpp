#include "model/vocabulary.h"

#include <array>

namespace Pelora::Vocabulary {
namespace {

// Read by the view's layout code: a direction starting with "Row" runs along a row, one ending in
// "-Reverse" runs backwards; alignments and justifications other than these centre.
constexpr std::array<std::string_view, 4> directions{"Column", "Row", "Column-Reverse", "Row-Reverse"};
constexpr std::array<std::string_view, 4> alignments{"Start", "Center", "End", "Stretch"};
constexpr std::array<std::string_view, 3> justifications{"Start", "Center", "End"};
constexpr std::array<std::string_view, 3> scrolls{"Vertical", "Horizontal", "Both"};
// Read by the floating panels and the modal overlay of the view.
constexpr std::array<std::string_view, 5> overlays{"Modal", "SideSheet", "PinnedBottom", "BottomSheet",
                                                   "ModalSheet"};
// Read by the icon, image and video widgets.
constexpr std::array<std::string_view, 3> fits{"Contain", "Cover", "Aspect"};

constexpr std::array<KeywordSet, 6> keyword_sets{{
    {"Layout.Direction", directions},
    {"Layout.Align", alignments},
    {"Layout.Justify", justifications},
    {"Layout.Scroll", scrolls},
    {"Overlay", overlays},
    {"Fit", fits},
}};

// Window commands of buttons and the drag and resize areas of the window frame.
constexpr std::array<std::string_view, 5> intent_words{"window:drag", "window:resize", "window:minimize",
                                                       "window:maximize", "window:close"};
constexpr std::array<std::string_view, 1> intent_starts{list_intent};

constexpr std::array<std::string_view, 5> bind_words{Bind::theme_list, Bind::active_theme_name,
                                                     Bind::active_theme_publisher, Bind::theme_name,
                                                     Bind::theme_publisher};
constexpr std::array<std::string_view, 10> bind_starts{
    Bind::list,   Bind::state,  Bind::field, Bind::href,        Bind::max_width,
    Bind::aspect, Bind::indent, Bind::grow,  Bind::placeholder, Bind::opacity};

}  // namespace

std::span<const KeywordSet> keyword_attributes()
{
    return keyword_sets;
}
std::span<const std::string_view> intents()
{
    return intent_words;
}
std::span<const std::string_view> intent_prefixes()
{
    return intent_starts;
}
std::span<const std::string_view> binds()
{
    return bind_words;
}
std::span<const std::string_view> bind_prefixes()
{
    return bind_starts;
}

}  // namespace Pelora::Vocabulary
