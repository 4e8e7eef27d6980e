// Every shipped theme must be complete and keep body text readable on every surface it colours.

#include "shipped_assets.h"

#include "layers/style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using assets_test::ShippedTheme;

// WCAG 2 minimum for body text.
constexpr double min_ratio = 4.5;

// These roles must hold a plain #rrggbb colour. Other palette roles are checked only for presence
// and kind of value.
const std::vector<std::string> colour_roles = {
    "Foreground", "Gradient.Start Color", "Gradient.End Color", "Primary", "Secondary", "Tertiary"};
// Surfaces that the styles paint behind text drawn in the foreground colour.
const std::vector<std::string> surface_roles = {"Primary", "Secondary", "Tertiary", "Gradient.Start Color",
                                                "Gradient.End Color"};

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0..255
};

// Accepts exactly "#" and six hex digits. On any other text it returns false and leaves `out` as
// it was.
bool parse_rgb(const std::string& text, Rgb& out)
{
    static const std::regex hex6("#[0-9a-fA-F]{6}");
    if (!std::regex_match(text, hex6))
        return false;
    // Channel i starts at character 1 + 2i, so "#ff8000" gives 255, 128 and 0. The match above
    // guarantees that std::stoi gets two hex digits.
    const auto channel = [&](int i) { return double(std::stoi(text.substr(1 + 2 * i, 2), nullptr, 16)); };
    out = {channel(0), channel(1), channel(2)};
    return true;
}

// Relative luminance from 0 for black to 1 for white. Channels are made linear before weighting,
// because sRGB values are not proportional to light: grey 118 comes out near 0.18, not 0.46.
double luminance(const Rgb& c)
{
    const auto linear = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The order of the arguments does not matter, as the lighter colour goes on top. Black and white
// give 1.05 / 0.05 = 21, and equal colours give 1.
double contrast(const Rgb& a, const Rgb& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a label shows when its text colour is drawn at `alpha` over `background`.
Rgb over(const Rgb& fg, const Rgb& background, double alpha)
{
    // Each channel is mixed separately: at alpha 0.6, 255 over 0 becomes 153.
    return {alpha * fg.r + (1 - alpha) * background.r, alpha * fg.g + (1 - alpha) * background.g,
            alpha * fg.b + (1 - alpha) * background.b};
}

Rgb role_colour(const ShippedTheme& shipped, const std::string& role)
{
    // Text that does not parse leaves the initial black; the palette test is the one that reports
    // its form.
    Rgb colour;
    parse_rgb(Layers::role_text(shipped.theme, role), colour);
    return colour;
}

// Secondary text is the foreground drawn at the opacity of the Caption widget layer.
double muted_opacity()
{
    // The engine owns the layer, so `loaded` has to live until the style has been computed.
    const auto loaded = assets_test::load_shipped_styles();
    const auto* caption = loaded.engine->find_layer("Pelora/Caption");
    // Without a Caption layer this answers 1.0, which the readability test rejects before it
    // measures anything.
    return caption ? Layers::compute_style(caption, {}).opacity : 1.0;
}

TEST(ShippedThemes, ThereAreAtLeastThreeIncludingTheDefaultDarkTheme)
{
    const auto themes = assets_test::load_shipped_themes();
    ASSERT_GE(themes.size(), 3u);
    std::set<std::string> types;
    bool has_default = false;
    for (const auto& shipped : themes) {
        types.insert(shipped.theme.type);
        if (Layers::display_name(shipped.theme) == "Dark (quelbarworksllc)")
            has_default = shipped.theme.type == "dark";
    }
    EXPECT_TRUE(has_default) << "the default theme Dark (quelbarworksllc) must ship as a dark theme";
    EXPECT_TRUE(types.count("light")) << "a light theme must ship";
}

TEST(ShippedThemes, EachHasMetadataAndACompletePalette)
{
    // Lower-case version 4 form: the third group starts with 4 and the fourth with 8, 9, a or b.
    static const std::regex uuid_form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> uuids, display_names;
    for (const auto& shipped : assets_test::load_shipped_themes()) {
        SCOPED_TRACE(shipped.file);
        const auto& theme = shipped.theme;
        EXPECT_FALSE(theme.name.empty());
        EXPECT_EQ(theme.publisher, "quelbarworksllc");
        EXPECT_TRUE(std::regex_match(theme.uuid, uuid_form)) << theme.uuid;
        EXPECT_TRUE(theme.type == "dark" || theme.type == "light") << theme.type;
        // Both sets live outside the loop, so insert fails as soon as two files share a uuid or a
        // display name.
        EXPECT_TRUE(uuids.insert(theme.uuid).second) << "uuid used twice: " << theme.uuid;
        EXPECT_TRUE(display_names.insert(Layers::display_name(theme)).second);

        // Every role given explicitly: none may fall back to the built-in palette.
        for (const auto& [role, fallback] : Layers::default_palette()) {
            const auto value = Layers::role_value(theme, role);
            ASSERT_TRUE(value.has_value()) << "missing role " << role;
            // The fallback serves only as a sample of the right variant alternative; its value is
            // not compared.
            EXPECT_EQ(value->index(), fallback.index()) << role << " has the wrong kind of value";
        }
        for (const auto& role : colour_roles) {
            Rgb ignored;
            EXPECT_TRUE(parse_rgb(Layers::role_text(theme, role), ignored)) << role << " must be #rrggbb";
        }
    }
}

TEST(ShippedThemes, BodyTextIsReadableOnEverySurface)
{
    const double muted = muted_opacity();
    // At an opacity of 1 the muted check below would merely repeat the full-strength one.
    ASSERT_LT(muted, 1.0) << "the Caption layer is expected to mute text by opacity";
    for (const auto& shipped : assets_test::load_shipped_themes()) {
        const Rgb fg = role_colour(shipped, "Foreground");
        for (const auto& surface : surface_roles) {
            SCOPED_TRACE(shipped.file + ": Foreground on " + surface);
            const Rgb bg = role_colour(shipped, surface);
            EXPECT_GE(contrast(fg, bg), min_ratio);
            // The contrast formula needs opaque colours, so the muted text is blended with its own
            // surface first.
            EXPECT_GE(contrast(over(fg, bg, muted), bg), min_ratio) << "muted text";
        }
    }
}

TEST(ShippedThemes, TypeMatchesWhichSideTheForegroundIsOn)
{
    for (const auto& shipped : assets_test::load_shipped_themes()) {
        SCOPED_TRACE(shipped.file);
        const double fg = luminance(role_colour(shipped, "Foreground"));
        const double surface = luminance(role_colour(shipped, "Secondary"));
        // Compares two booleans, so it works both ways: a dark theme needs a foreground lighter
        // than Secondary, and a light theme must not have one.
        EXPECT_EQ(shipped.theme.type == "dark", fg > surface);
    }
}

TEST(ContrastRatio, MatchesKnownValues)
{
    struct Case {
        Rgb a, b;
        double ratio;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},
        {{255, 255, 255}, {255, 255, 255}, 1.0},
        {{118, 118, 118}, {255, 255, 255}, 4.54},  // the lightest grey that passes on white
        {{0, 0, 255}, {255, 255, 255}, 8.59},
    };
    // The table is rounded to two decimals, hence the tolerance. For grey 118 the ratio is 1.05 /
    // 0.231, about 4.54.
    for (const auto& c : cases)
        EXPECT_NEAR(contrast(c.a, c.b), c.ratio, 0.01);
}

}  // namespace
