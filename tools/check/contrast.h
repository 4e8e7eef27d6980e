#pragma once

// Contrast of text against what it is painted on.

#include <optional>
#include <string_view>

namespace Pelora::Check {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;  // 0..1
};

// A colour text of the style system ("#aarrggbb", also "#rrggbb" and "#rgb"); nothing otherwise.
std::optional<Rgba> parse_color(std::string_view text);

// `top` painted over an opaque `bottom`.
Rgba over(const Rgba& top, const Rgba& bottom);

// The contrast ratio of two opaque colours, from 1 to 21.
double contrast_ratio(const Rgba& a, const Rgba& b);

}  // namespace Pelora::Check
