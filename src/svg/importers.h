// The two sources of animations inside an SVG text: SMIL elements and CSS keyframes.
#pragma once

#include <cstddef>

#include "svg/document.h"

namespace Pelora {

// animate and animateTransform elements become animations of their parent element.
void import_smil(SvgDocument& document);

// @keyframes and the rules that attach them to elements by id, class or tag.
void import_css(SvgDocument& document);

// Hostile input (thousands of rules on thousands of elements, huge value lists) must not make a
// document, or the work of each of its frames, grow without bound: each animation weighs a fixed
// share plus its numbers, and once the total would pass this budget further animations are left
// out. Real icons use a tiny fraction of it.
inline constexpr std::size_t max_animation_weight = std::size_t{1} << 20;

std::size_t animation_weight(const SvgAnimation& animation);

// Appends the animation unless it would exceed the budget; tells whether it did.
bool add_animation(SvgDocument& document, SvgAnimation animation);

}  // namespace Pelora
