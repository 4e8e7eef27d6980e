/*
 * Checks how theme JSON becomes a Theme with a name, metadata and a palette of roles, and how that
 * theme is written into an engine. A whole document goes through parse_theme_file, while
 * parse_theme takes a name and a body already read by read_json_outline. apply_theme then
 * overwrites attributes that the engine's Theme layer declares, using the default palette for
 * roles the theme lacks. Other layers get the new colors through their links to that layer.
 */
#include "layers/engine.h"
#include "layers/json_outline.h"
#include "layers/resolve.h"
#include "layers/theme.h"

#include <gtest/gtest.h>

namespace {

using namespace Layers;

// Parses a document that is expected to be good. On failure the test is marked as failed and a
// default Theme is returned, so the caller's checks still run.
Theme parsed(const std::string& json)
{
    Theme theme;
    EXPECT_TRUE(parse_theme_file(json, theme)) << json;
    return theme;
}

// Builds the string explicitly, since a bare character pointer can also convert to bool.
AttributeValue text(const char* value)
{
    return std::string(value);
}

TEST(LayersTheme, FileFixture)
{
    const Theme theme = parsed(Engine::read_file(std::string(PELORA_FIXTURES) + "/layers/themes/dark.json"));
    EXPECT_EQ(theme.name, "Dark");
    EXPECT_EQ(theme.publisher, "quelbarworksllc");
    EXPECT_EQ(theme.uuid, "7d1c");
    EXPECT_EQ(theme.type, "dark");
    EXPECT_EQ(display_name(theme), "Dark (quelbarworksllc)");
    const std::map<std::string, AttributeValue> expected{
        {"Foreground", text("#ffe3e3e3")},
        {"Gradient.Start", 0.0},
        {"Gradient.Start Color", text("#ff101010")},
        {"Gradient.End", 1.0},
        {"Gradient.End Color", text("#ff202020")},
        {"Primary", text("#ff36393f")},
        {"Secondary", text("#ff2f3136")},
        {"Accent", text("#ff5865f2")},
        {"Rounded", true},
        {"Scale", 2.0},
    };
    EXPECT_EQ(theme.palette, expected);
    EXPECT_EQ(role_text(theme, "Secondary"), "#ff2f3136");
    // role_text gives an empty string both for a role that is not text and for a missing one.
    // role_value tells the two apart, with nullopt for the missing role.
    EXPECT_EQ(role_text(theme, "Scale"), "");
    EXPECT_EQ(role_text(theme, "Missing"), "");
    EXPECT_EQ(role_value(theme, "Scale"), AttributeValue(2.0));
    EXPECT_EQ(role_value(theme, "Missing"), std::nullopt);
}

TEST(LayersTheme, DocumentShapes)
{
    Theme theme;
    theme.name = "untouched";
    // Besides broken JSON, the rejected inputs include null, an empty object, an empty array, a
    // trailing comma and a byte that is not valid UTF-8. A rejected document must leave the
    // caller's theme as it was.
    const char* rejected[] = {"", "{", "not json", "null", "{}", "[]", "{\"a\": 1,}", "\"\xff\""};
    for (const char* json : rejected) {
        EXPECT_FALSE(parse_theme_file(json, theme)) << json;
        EXPECT_EQ(theme.name, "untouched");
    }
    // In an array the first element is the theme, and its index serves as the name.
    EXPECT_EQ(parsed("[{\"Primary\": \"#1\"}, {}]").name, "0");
    EXPECT_EQ(parsed("[{\"Primary\": \"#1\"}]").palette.at("Primary"), text("#1"));
    // A bare number is accepted, unlike null, and gives a theme with no name and no roles.
    const Theme scalar = parsed("42");
    EXPECT_EQ(scalar.name, "");
    EXPECT_TRUE(scalar.palette.empty());
    // The first key still names the theme when its body is not an object. Only the palette stays
    // empty.
    const Theme body_not_object = parsed("{\"Name\": [1, 2]}");
    EXPECT_EQ(body_not_object.name, "Name");
    EXPECT_TRUE(body_not_object.palette.empty());
}

TEST(LayersTheme, MembersConvertByKind)
{
    // Integers become doubles, so the largest 64-bit value is rounded to 2^64. Null, objects and
    // arrays keep their key with an empty value, and _meta stays out of the palette even when it
    // is not an object.
    const Theme theme = parsed(R"({"T": {"s": "x", "b": false, "i": 1, "u": 18446744073709551615, "f": 0.5,
        "n": null, "o": {"a": 1}, "a": [1], "big": 1e308, "_meta": "not an object"}})");
    const std::map<std::string, AttributeValue> expected{
        {"s", text("x")},
        {"b", false},
        {"i", 1.0},
        {"u", 18446744073709551615.0},
        {"f", 0.5},
        {"n", AttributeValue{}},
        {"o", AttributeValue{}},
        {"a", AttributeValue{}},
        {"big", 1e308},
    };
    EXPECT_EQ(theme.palette, expected);
    EXPECT_EQ(theme.publisher, "");
    EXPECT_EQ(parsed(R"({"T": {"_meta": {"publisher": 5, "uuid": "u"}}})").publisher, "");
    // With no usable publisher text, the uuid goes in the parentheses. With neither, the name
    // stands alone.
    EXPECT_EQ(display_name(parsed(R"({"T": {"_meta": {"publisher": 5, "uuid": "u"}}})")), "T (u)");
    EXPECT_EQ(display_name(parsed(R"({"T": {}})")), "T");
}

TEST(LayersTheme, GradientUnpackingAndOverrideOrder)
{
    // Three entries are not unpacked, so Gradient is treated like any other array and keeps an
    // empty value.
    const Theme three = parsed(R"({"T": {"Gradient": ["0:#1", "1:#2", "2:#3"]}})");
    EXPECT_EQ(three.palette, (std::map<std::string, AttributeValue>{{"Gradient", AttributeValue{}}}));
    // One entry without a colon stops the unpacking as a whole. The good first entry leaves no
    // Gradient.Start behind.
    const Theme no_colon = parsed(R"({"T": {"Gradient": ["0:#1", "#2"]}})");
    EXPECT_EQ(no_colon.palette.count("Gradient.Start"), 0u);
    EXPECT_EQ(no_colon.palette.at("Gradient"), AttributeValue{});
    // Members take effect in document order, so a separate end color after the gradient replaces
    // the unpacked one.
    const Theme later_wins =
        parsed(R"({"T": {"Gradient": ["0.25:#1", "x:#2"], "Gradient.End Color": "#9"}})");
    EXPECT_EQ(later_wins.palette.at("Gradient.Start"), AttributeValue(0.25));
    EXPECT_EQ(later_wins.palette.at("Gradient.End"), AttributeValue(0.0));  // no leading number
    EXPECT_EQ(later_wins.palette.at("Gradient.End Color"), text("#9"));
    // Here the gradient comes last and wins. Entries split at the first colon and the leading
    // number is read: "7px:a:b" gives offset 7 and color "a:b", and "1e1" gives 10.
    const Theme unpacked_wins =
        parsed(R"({"T": {"Gradient.End Color": "#9", "Gradient": ["1e1:#1", "7px:a:b"]}})");
    EXPECT_EQ(unpacked_wins.palette.at("Gradient.End Color"), text("a:b"));
    EXPECT_EQ(unpacked_wins.palette.at("Gradient.Start"), AttributeValue(10.0));
    EXPECT_EQ(unpacked_wins.palette.at("Gradient.End"), AttributeValue(7.0));
    // After unpacking, the four separate roles replace the Gradient key itself.
    EXPECT_EQ(unpacked_wins.palette.count("Gradient"), 0u);
}

TEST(LayersTheme, ParseThemeTakesAnyValue)
{
    const auto body =
        read_json_outline(R"({"Primary": "#1", "_meta": {"type": "light"}})", theme_outline_depth);
    // Stops the test before the dereference below if the JSON could not be read.
    ASSERT_TRUE(body);
    const Theme theme = parse_theme("Light", *body);
    EXPECT_EQ(theme.name, "Light");
    EXPECT_EQ(theme.type, "light");
    EXPECT_EQ(theme.palette.size(), 1u);
    EXPECT_TRUE(parse_theme("X", *read_json_outline("3", theme_outline_depth)).palette.empty());
}

TEST(LayersTheme, DefaultPaletteOrder)
{
    std::vector<std::string> roles;
    for (const auto& [role, value] : default_palette())
        roles.push_back(role);
    EXPECT_EQ(roles, (std::vector<std::string>{"Foreground", "Gradient.Start", "Gradient.Start Color",
                                               "Gradient.End", "Gradient.End Color", "Primary", "Secondary",
                                               "Tertiary"}));
    // These indexes rely on the order checked above: 7 is Tertiary and 3 is Gradient.End.
    EXPECT_EQ(default_palette()[7].second, text("#25272b"));
    EXPECT_EQ(default_palette()[3].second, AttributeValue(1.0));
}

TEST(LayersTheme, ActivationWritesDeclaredRolesAndDefaults)
{
    Engine engine;
    testing::internal::CaptureStdout();
    // Theme declares Primary as a link, two roles the theme below lacks, and Accent, which is
    // outside the default palette. Secondary is left undeclared.
    engine.load_text(
        "theme.lyr",
        "Theme:\n  Foreground: #000\n  Primary: Other\n  Tertiary: #000\n  Gradient.End: 5\n  Accent: #000\n"
        "Other: #123\nButton:\n  Fill: Theme/Primary\n",
        "");
    engine.resolve_links();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const Theme theme = parsed(R"({"T": {"Foreground": "#fff", "Primary": "#abc", "Accent": "#def"}})");
    apply_theme(engine, theme);
    const LLayer* layer = engine.find_layer("Theme");
    // Theme text is stored as written, so "#fff" stays short, while colors from style text are
    // expanded to eight digits.
    EXPECT_EQ(layer->find_attribute("Foreground")->value(), text("#fff"));
    EXPECT_EQ(layer->find_attribute("Primary")->value(), text("#abc"));
    EXPECT_FALSE(layer->find_attribute("Primary")->link_path());  // the link was replaced
    // The parsed theme has no Tertiary, so the default color replaces the declared #000.
    EXPECT_EQ(layer->find_attribute("Tertiary")->value(), text("#25272b"));
    EXPECT_EQ(layer->find_attribute("Gradient.End")->value(), AttributeValue(1.0));
    EXPECT_EQ(layer->find_attribute("Accent")->value(), text("#ff000000"));  // not a palette role
    // A role that the Theme layer does not declare is not added, although the defaults contain
    // one.
    EXPECT_EQ(layer->find_attribute("Secondary"), nullptr);
    // Button's link still reaches Primary, because activation changed that attribute's value and
    // did not replace the attribute.
    EXPECT_EQ(text_under(*engine.find_layer("Button")->find_attribute("Fill"), {}), "#abc");
}

TEST(LayersTheme, ActivationWithoutThemeLayerChangesNothing)
{
    Engine engine;
    testing::internal::CaptureStdout();
    engine.load_text("x.lyr", "Primary: #000\nOther:\n  Primary: #000\n", "");
    testing::internal::GetCapturedStdout();
    apply_theme(engine, parsed(R"({"T": {"Primary": "#fff"}})"));
    // A matching role name is not enough: neither the root nor another layer is touched when there
    // is no Theme layer.
    EXPECT_EQ(engine.root().find_attribute("Primary")->value(), text("#ff000000"));
    EXPECT_EQ(engine.find_layer("Other")->find_attribute("Primary")->value(), text("#ff000000"));
}

}  // namespace
