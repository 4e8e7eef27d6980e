/*
 * Turns colour text into channels from 0 to 1 and measures how far two colours differ in
 * brightness. A translucent colour has to go through over() first, because contrast_ratio()
 * compares luminance, which ignores alpha. Text that is not a colour ends as an empty optional.
 */
#include "check/contrast.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace Pelora::Check {
namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const Rgba& c)
{
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

}  // namespace

std::optional<Rgba> parse_color(std::string_view text)
{
    if (text.empty() || text[0] != '#')
        return std::nullopt;
    text.remove_prefix(1);
    std::string digits;
    if (text.size() == 3) {
        // Each digit is doubled, so "#fa0" reads as "ffaa00".
        for (char c : text)
            digits += std::string(2, c);
    } else if (text.size() == 6 || text.size() == 8) {
        digits.assign(text);
    } else {
        return std::nullopt;
    }
    // The order is alpha, red, green, blue; alpha starts at 255 so that six digits give an opaque
    // colour.
    int channels[4] = {255, 0, 0, 0};
    const std::size_t count = digits.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const int high = hex_digit(digits[2 * i]);
        const int low = hex_digit(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Pairs are aligned to the end: six digits make count 3 and fill 1 to 3, leaving alpha
        // alone.
        channels[4 - count + i] = high * 16 + low;
    }
    return Rgba{channels[1] / 255.0, channels[2] / 255.0, channels[3] / 255.0, channels[0] / 255.0};
}

Rgba over(const Rgba& top, const Rgba& bottom)
{
    auto mix = [&](double t, double b) { return t * top.a + b * (1 - top.a); };
    return Rgba{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 1};
}

double contrast_ratio(const Rgba& a, const Rgba& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    const double light = la > lb ? la : lb;
    const double dark = la > lb ? lb : la;
    // Adding 0.05 keeps the divisor above zero; white on black gives 1.05 / 0.05 = 21.
    return (light + 0.05) / (dark + 0.05);
}

}  // namespace Pelora::Check
