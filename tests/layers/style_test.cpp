/*
 * Checks how a layer's attributes become a flat ComputedStyle, how that style is scaled for
 * mobile, how colors and numbers are printed, and how SharedStyle handles share records. Most
 * tests load style text into an Engine, resolve its links and pass the found layer with a list of
 * active state names to compute_style. The result is a plain value, so a test can change the tree,
 * compute again and compare. scale_for_mobile edits such a value in place and takes the same layer
 * and states again, because it has to know which values were set for the Mobile state.
 */
#include "layers/engine.h"
#include "layers/shared_style.h"
#include "layers/style.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Layers;

// Loads `text` into the engine, resolves links and returns the named layer. Standard output is
// captured so that whatever loading prints shows up in the failure message. A missing layer fails
// the test but returns the root, so the caller still gets a valid reference. The layer belongs to
// the engine and must not be used after it.
const LLayer& load(Engine& engine, const std::string& text, const char* layer)
{
    testing::internal::CaptureStdout();
    const bool loaded = engine.load_text("style.lyr", text, "");
    engine.resolve_links();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded) << output;
    const LLayer* found = engine.find_layer(layer);
    EXPECT_NE(found, nullptr);
    return found ? *found : engine.root();
}

TEST(LayersStyle, DefaultsWithoutLayerOrAttributes)
{
    const ComputedStyle defaults = compute_style(nullptr, {});
    EXPECT_EQ(defaults, ComputedStyle{});
    EXPECT_EQ(defaults.opacity, 1);
    // -1 marks a shrink that was not given. It differs from 0, which a present but unusable value
    // yields.
    EXPECT_EQ(defaults.shrink, -1);
    EXPECT_TRUE(defaults.visible);
    EXPECT_TRUE(defaults.wrap);
    EXPECT_FALSE(defaults.collapsed);
    EXPECT_EQ(defaults.fill, "");
    Engine engine;
    // An active state adds nothing to a layer that declares no attributes.
    EXPECT_EQ(compute_style(&load(engine, "Empty\n", "Empty"), {"Checked"}), ComputedStyle{});
}

TEST(LayersStyle, EveryAttributeReachesItsField)
{
    Engine engine;
    const std::string text =
        Engine::read_file(std::string(PELORA_FIXTURES) + "/layers/style/every_attribute.lyr");
    const ComputedStyle s = compute_style(&load(engine, text, "Every"), {});
    EXPECT_EQ(s.fill, "#ff102030");
    EXPECT_FALSE(s.fill_gradient);
    EXPECT_EQ(s.border_fill, "#ff405060");
    EXPECT_FALSE(s.border_gradient);
    EXPECT_EQ(s.border_thickness, 22);
    EXPECT_EQ(s.radius_top_left, 1);
    EXPECT_EQ(s.radius_top_right, 2);
    EXPECT_EQ(s.radius_bottom_left, 1);
    EXPECT_EQ(s.radius_bottom_right, 3);
    EXPECT_EQ(s.text_color, "#ffffffff");
    // Comparing four sides as one vector pins the order left, top, right, bottom and prints all
    // four on a failure.
    EXPECT_EQ((std::vector<double>{s.margin_left, s.margin_top, s.margin_right, s.margin_bottom}),
              (std::vector<double>{4, 5, 6, 7}));
    EXPECT_EQ((std::vector<double>{s.padding_left, s.padding_top, s.padding_right, s.padding_bottom}),
              (std::vector<double>{8, 8, 8, 9}));
    EXPECT_EQ(s.font_family, "Sans");
    // The plain numbers from here on, and the border thickness above, differ from one another (10
    // to 22), so two swapped fields cannot go unnoticed.
    EXPECT_EQ(s.font_size, 10);
    EXPECT_EQ(s.font_weight, 11);
    EXPECT_EQ(s.direction, "row");
    EXPECT_EQ(s.align, "center");
    EXPECT_EQ(s.justify, "end");
    EXPECT_EQ(s.scroll, "vertical");
    EXPECT_EQ(s.spacing, 12);
    EXPECT_EQ(s.grow, 13);
    EXPECT_EQ(s.shrink, 14);
    EXPECT_EQ(s.width, 15);
    EXPECT_EQ(s.height, 16);
    EXPECT_EQ(s.max_width, 17);
    EXPECT_EQ(s.viewport_height, 18);
    EXPECT_EQ(s.aspect_ratio, 1.5);
    EXPECT_EQ(s.opacity, 0.5);
    EXPECT_FALSE(s.visible);
    EXPECT_TRUE(s.collapsed);
    EXPECT_EQ(s.offset_x, 19);
    EXPECT_EQ(s.offset_y, 20);
    EXPECT_EQ(s.rotation, 21);
    EXPECT_EQ(s.intent, "open");
    EXPECT_EQ(s.overlay, "top");
    EXPECT_TRUE(s.secret);
    EXPECT_TRUE(s.multiline);
    EXPECT_TRUE(s.read_only);
    EXPECT_FALSE(s.wrap);
    EXPECT_EQ(s.fit, "cover");
    EXPECT_TRUE(s.autoplay);
    EXPECT_TRUE(s.loop);
    EXPECT_TRUE(s.muted);
    EXPECT_TRUE(s.controls);
    EXPECT_EQ(s.text, "Hello");
    EXPECT_EQ(s.placeholder, "Type");
    EXPECT_EQ(s.source, "a.png");
    EXPECT_EQ(s.resolved_source, "a.png");
    EXPECT_EQ(s.data, "d");
    EXPECT_EQ(s.href, "https://example.invalid");
    EXPECT_EQ(s.tag, "t");
    EXPECT_EQ(s.anchor, "x");
    EXPECT_EQ(s.bind, "List:items");
    EXPECT_EQ(s.code_background, "");
}

TEST(LayersStyle, FlagsNumbersAndTextsByKind)
{
    Engine engine;
    const LLayer& layer =
        load(engine,
             "L:\n  Visible: false\n  Wrap: \"no\"\n  Secret: 1 @Off: 0\n  Opacity: \"half\"\n"
             "  Layout.Shrink: true\n  Text: 5\n  Collapsed: Nan Source\n  Nan Source: 1\n",
             "L");
    const ComputedStyle s = compute_style(&layer, {});
    EXPECT_TRUE(s.visible);  // a literal false is a flag, which no reader answers
    // The text "no" does not read as false.
    EXPECT_TRUE(s.wrap);
    EXPECT_TRUE(s.secret);
    EXPECT_EQ(s.opacity, 0);  // present but not a number
    // A flag where a number is expected gives 0, not the default of -1 for an absent attribute.
    EXPECT_EQ(s.shrink, 0);
    // A number is not turned into text: 5 gives an empty string, not "5".
    EXPECT_EQ(s.text, "");
    EXPECT_TRUE(s.collapsed);  // through a link
    // With Off active, its value 0 replaces the plain 1 and clears the flag.
    EXPECT_FALSE(compute_style(&layer, {"Off"}).secret);
    // The engine's tree can hold a NaN, which counts as true.
    const_cast<LLayer&>(layer).find_attribute("Secret")->set_value(std::nan(""));
    EXPECT_TRUE(compute_style(&layer, {}).secret);
}

TEST(LayersStyle, FillsAndGradients)
{
    Engine engine;
    // The returned layer is not needed here. The name "G" just lets load confirm that the text
    // produced layers.
    load(engine,
         "G:\n  Fill: #000\n  Fill.Start: 0\n  Fill.End: 1\n  Fill.Start Color: #112233\n  Fill.End Color: "
         "#445566\n"
         "NoEnd:\n  Fill: #000\n  Fill.Start: 0.25\n  Fill.Start Color: #112233\n  Fill.End Color: #445566\n"
         "Half:\n  Fill: #abc\n  Fill.Start Color: #112233\n"
         "States:\n  Fill.Start Color: #111 @On: #222\n  Fill.End Color: 5 @On: #333\n  Fill: #999\n"
         "Bordered:\n  Border:\n    Fill.Start Color: #111\n    Fill.End Color: #222\n    Fill.End: 0.5\n  "
         "Border:\n"
         "    Thickness: 9\n",
         "G");
    auto style = [&](const char* name, std::vector<std::string> states = {}) {
        return compute_style(engine.find_layer(name), states);
    };
    // A gradient is written as offset:color pairs, start first, with the colors expanded to eight
    // digits. It takes precedence over the plain Fill.
    EXPECT_EQ(style("G").fill, "0:#ff112233,1:#ff445566");
    EXPECT_TRUE(style("G").fill_gradient);
    // The two colors decide whether there is a gradient. The missing Fill.End counts as offset 0,
    // even though that lies before the start at 0.25.
    EXPECT_EQ(style("NoEnd").fill, "0.25:#ff112233,0:#ff445566");
    // With one color alone there is no gradient, so the plain fill #abc is used and expanded to
    // #ffaabbcc.
    EXPECT_EQ(style("Half").fill, "#ffaabbcc");
    EXPECT_FALSE(style("Half").fill_gradient);
    // Without a state the end color is the number 5, which is no color text, so the plain fill
    // wins.
    EXPECT_EQ(style("States").fill, "#ff999999");
    // On supplies both colors, which makes a gradient. Neither offset is declared, so both print
    // as 0.
    EXPECT_EQ(style("States", {"On"}).fill, "0:#ff222222,0:#ff333333");
    // A second Border declaration extends the same child layer.
    EXPECT_EQ(style("Bordered").border_fill, "0:#ff111111,0.5:#ff222222");
    EXPECT_TRUE(style("Bordered").border_gradient);
    EXPECT_EQ(style("Bordered").border_thickness, 9);
}

// The tree is built by hand because style text would merge two Border declarations into one child
// layer.
TEST(LayersStyle, OnlyTheFirstBorderChildCounts)
{
    LLayer layer("L");
    auto border = [&](double thickness) {
        // add_child takes ownership and hands back a pointer to the stored object, which the cast
        // turns back into its real type.
        auto* child = static_cast<LLayer*>(layer.add_child(std::make_unique<LLayer>("Border")));
        auto* attribute =
            static_cast<LAttribute*>(child->add_child(std::make_unique<LAttribute>("Thickness")));
        attribute->set_value(thickness);
    };
    border(3);
    border(5);
    // The first Border wins here, while find_attribute takes the last attribute of a name.
    EXPECT_EQ(compute_style(&layer, {}).border_thickness, 3);
}

TEST(LayersStyle, StyleFollowsStatesInheritanceAndLaterChanges)
{
    Engine engine;
    // L inherits Fill from Base, and that Fill links to Theme/Primary, so the color passes through
    // two steps. Under Checked a literal replaces the link.
    const LLayer& layer = load(
        engine,
        "Theme:\n  Primary: #111\nBase:\n  Fill: Theme/Primary @Checked: #222\nL << Base:\n  Size.Width: 3\n",
        "L");
    EXPECT_EQ(compute_style(&layer, {}).fill, "#ff111111");
    EXPECT_EQ(compute_style(&layer, {"Checked"}).fill, "#ff222222");
    // The change is made at the link's far end. The next computation has to pick it up, so a
    // result kept from an earlier call must not be reused unchecked.
    engine.find_layer("Theme")->find_attribute("Primary")->set_value(std::string("#ff333333"));
    EXPECT_EQ(compute_style(&layer, {}).fill, "#ff333333");
    // An attribute added after a first computation is seen by the next one.
    engine.load_text("more.lyr", "L:\n  Size.Height: 7\n", "");
    EXPECT_EQ(compute_style(&layer, {}).height, 7);
    // The second text extended L and did not replace it, so the width from the first text is still
    // there.
    EXPECT_EQ(compute_style(&layer, {}).width, 3);
}

TEST(LayersStyle, MobileScalingLeavesExplicitMobileValues)
{
    Engine engine;
    load(engine,
         "Plain:\n  Margins.Left: 10\n  Font.Size: 10\n  Size.Width: 10\n  Border:\n    Thickness: 2\n"
         "Explicit:\n  Margins.Left: 10 @Mobile: 6\n  Padding.Top: 4 @Mobile & Checked: 4\n"
         "Icon:\n  Size.Width: 10\n  Thickness: 5\n  Corner Radii.Top Left: 0\n",
         "Plain");
    // Computes a style and scales it with the same layer and states. Passing different ones would
    // make the search for explicit Mobile values disagree with the style being scaled.
    auto scaled = [&](const char* name, std::vector<std::string> states, bool icon) {
        const LLayer* layer = engine.find_layer(name);
        ComputedStyle style = compute_style(layer, states);
        // The factors are 1.5 for an icon's size, 1.25 for the font and 0.8 for other lengths: an
        // icon width of 10 becomes 15, a font size of 10 becomes 12.5 and a margin of 10 becomes
        // 8.
        scale_for_mobile(style, layer, states, icon, 1.5, 1.25, 0.8);
        return style;
    };
    const ComputedStyle plain = scaled("Plain", {"Mobile", "Checked"}, false);
    EXPECT_DOUBLE_EQ(plain.margin_left, 8);
    EXPECT_DOUBLE_EQ(plain.font_size, 12.5);
    EXPECT_DOUBLE_EQ(plain.width, 8);
    EXPECT_DOUBLE_EQ(plain.border_thickness, 1.6);
    const ComputedStyle explicit_mobile = scaled("Explicit", {"Mobile", "Checked"}, false);
    // The Mobile value 6 differs from the plain 10, so it is kept. Scaling it would have given
    // 4.8.
    EXPECT_DOUBLE_EQ(explicit_mobile.margin_left, 6);
    // A Mobile state value equal to the plain one cannot be told apart from it, so it scales.
    EXPECT_DOUBLE_EQ(explicit_mobile.padding_top, 3.2);
    const ComputedStyle icon = scaled("Icon", {"Mobile"}, true);
    EXPECT_DOUBLE_EQ(icon.width, 15);
    EXPECT_DOUBLE_EQ(icon.border_thickness, 0);  // the layer's own Thickness is not a computed field
    // Without Mobile among the states, scaling changes nothing, whatever the factors.
    EXPECT_EQ(scaled("Plain", {"Checked"}, false), compute_style(engine.find_layer("Plain"), {"Checked"}));
    ComputedStyle untouched = compute_style(engine.find_layer("Plain"), {"Mobile"});
    const ComputedStyle before = untouched;
    scale_for_mobile(untouched, engine.find_layer("Plain"), {"Mobile"}, false, 1, 1, 1);
    EXPECT_EQ(untouched, before);
}

TEST(LayersStyle, FormatColorAndNumber)
{
    // Alpha comes first, and each channel takes two lowercase hex digits, so 0x0a prints as "0a".
    EXPECT_EQ(format_color(Color{0xff, 0x12, 0x34, 0x56}), "#ff123456");
    EXPECT_EQ(format_color(Color{0, 0, 0, 0}), "#00000000");
    EXPECT_EQ(format_color(Color{0x0a, 0xbc, 0xde, 0xf0}), "#0abcdef0");
    // Numbers are rounded to six decimals and lose trailing zeros after the point, without an
    // exponent: 1e-7 becomes "0", while 100 keeps its zeros.
    const std::pair<double, const char*> numbers[] = {
        {0.5, "0.5"},
        {1, "1"},
        {0, "0"},
        {-2.25, "-2.25"},
        {100, "100"},
        {1e-7, "0"},
        {0.1234567, "0.123457"},
    };
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(format_number(value), text) << value;
}

// Copies share one record; a write never shows through another handle.
TEST(LayersStyle, SharedStyleCopiesOnWrite)
{
    const SharedStyle defaults;
    EXPECT_EQ(defaults.get(), ComputedStyle());
    EXPECT_EQ(defaults->shrink, -1);

    ComputedStyle red;
    red.fill = "#ffff0000";
    SharedStyle a(red);
    SharedStyle b = a;
    EXPECT_TRUE(a.shares_record_with(b));
    EXPECT_EQ(b->fill, "#ffff0000");

    // The record is still shared with `a` at this point, so edit gives `b` its own copy before the
    // write.
    b.edit().fill = "#ff00ff00";
    EXPECT_FALSE(a.shares_record_with(b));
    EXPECT_EQ(a->fill, "#ffff0000");
    EXPECT_EQ(b->fill, "#ff00ff00");

    // The only holder writes in place.
    const ComputedStyle* before = &b.get();
    b.edit().opacity = 0.5;
    // The same address shows that no new record was made, as `b` was already the sole holder.
    EXPECT_EQ(&b.get(), before);
    EXPECT_EQ(b->opacity, 0.5);

    // Writing to a default handle leaves the defaults alone.
    SharedStyle fresh;
    fresh.edit().width = 4;
    EXPECT_EQ(SharedStyle()->width, 0);
    EXPECT_EQ(fresh->width, 4);

    // A moved-from handle reads as the defaults.
    SharedStyle moved = std::move(a);
    EXPECT_EQ(moved->fill, "#ffff0000");
    EXPECT_EQ(a.get(), ComputedStyle());  // NOLINT(bugprone-use-after-move): the state is defined

    // Equality compares fields, not records.
    EXPECT_EQ(SharedStyle(red), moved);
    EXPECT_FALSE(SharedStyle(red) == b);
}

}  // namespace
