/*
 * Checks how style text inside an SVG turns into animations and how those reach the rendered
 * frames. Each test parses a small document into AnimatedSvg, then inspects its animation list,
 * samples an animation at a progress from 0 to 1, or compares the text of render_at for a time in
 * milliseconds. Most documents come from with_style, and the expected element numbers depend on
 * the layout it produces. Matrices are compared as six numbers with a tolerance, while frames are
 * mostly compared as exact text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "svg/document.h"
#include "svg/geometry.h"
#include "svg/numbers.h"

namespace Pelora {
namespace {

// Elements are numbered from 0 in document order, so svg is 0, the style element is 1 and the
// first element of body is 2. Adding an element before body would shift every target number
// expected below.
std::string with_style(const std::string& css, const std::string& body)
{
    return "<svg><style>" + css + "</style>" + body + "</svg>";
}

// The order a to f is the order in which matrix(...) lists its numbers and in which a Matrix
// animation stores its values.
ValueVector six(const Affine& m)
{
    return {m.a, m.b, m.c, m.d, m.e, m.f};
}

void expect_values_near(const ValueVector& actual, const ValueVector& expected)
{
    // The fatal check leaves this helper before the loop could index past a shorter vector. It
    // ends only the helper, so the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

const char* spin = "@keyframes spin { from { transform: rotate(0deg); } to { transform: rotate(360deg); } }";

// Matrices are blended number by number. Rotations by 0 and 360 degrees are the same matrix, so
// every blend between them is the identity, halfway included.
TEST(Css, SpinnerClassGetsARepeatingMatrixThatDoesNotVisiblyTurn)
{
    // The class attribute is matched word by word: "a spinner" and "spinner b" both match, while
    // "spin" is a different word and its element gets nothing.
    const AnimatedSvg svg(with_style(std::string(spin) + " .spinner { animation: spin 1s linear infinite; }",
                                     R"(<g class="a spinner"/><g class="spinner b"/><g class="spin"/>)"));
    ASSERT_EQ(svg.animations().size(), 2u);
    for (const auto& a : svg.animations()) {
        EXPECT_EQ(a.kind, AnimationKind::Matrix);
        EXPECT_TRUE(a.repeat);
        EXPECT_EQ(a.duration_ms, 1000);
        expect_values_near(sample_values(a, 0.5), six(Affine{}));
    }
    EXPECT_EQ(svg.animations()[0].target, 2);
    EXPECT_EQ(svg.animations()[1].target, 3);
    EXPECT_TRUE(svg.is_animated());
    // The style element is gone from the frames.
    EXPECT_EQ(svg.render_at(0).find("style"), std::string::npos);
}

// From 0 to 180 degrees the diagonal goes from 1 to -1. At 250 ms, halfway through the first
// segment, the blend is (1 + -1) / 2 = 0, so all six numbers vanish and the shape collapses to a
// point.
TEST(Css, ThreeStopsCollapseAtTheQuarter)
{
    const AnimatedSvg svg(with_style("@keyframes turn { 0% { transform: rotate(0deg) } 50% { transform: "
                                     "rotate(180deg) } 100% { transform: "
                                     "rotate(360deg) } } #a { animation: turn 1s infinite }",
                                     R"(<path id="a" d="M0 0"/>)"));
    ASSERT_EQ(svg.animations().size(), 1u);
    const SvgAnimation& a = svg.animations()[0];
    EXPECT_EQ(a.key_times, (std::vector<double>{0, 0.5, 1}));
    expect_values_near(sample_values(a, progress_at(a, 500)), six(rotation_about(180, 0, 0)));
    const ValueVector quarter = sample_values(a, progress_at(a, 250));
    for (const double v : quarter)
        EXPECT_NEAR(v, 0, 1e-9);
    EXPECT_EQ(svg.render_at(500), "<svg><path transform=\"" + format_matrix(rotation_about(180, 0, 0)) +
                                      "\" id=\"a\" d=\"M0 0\"/></svg>");
}

// A longhand duration beats the shorthand even when the shorthand comes later. In the shorthand
// the first time counts as the duration, so the 0.5s after 1s does not change it, and 1000 ms is
// the default when no time is given.
TEST(Css, DurationFromTheShorthandOrTheLonghand)
{
    const auto duration = [](const std::string& declarations) {
        const AnimatedSvg svg(with_style(std::string(spin) + " rect { " + declarations + " }", "<rect/>"));
        return svg.animations().at(0).duration_ms;
    };
    EXPECT_EQ(duration("animation-duration: 2s; animation: spin 1s infinite"), 2000);
    EXPECT_EQ(duration("animation: spin 1s linear 0.5s"), 1000);
    EXPECT_EQ(duration("animation: spin"), 1000);
    EXPECT_EQ(duration("animation: spin 250ms"), 250);
    EXPECT_EQ(duration("-webkit-animation: 3s spin"), 3000);
    EXPECT_EQ(duration("animation-name: spin; animation-duration: 4s"), 4000);
    EXPECT_EQ(duration("animation: spin 1e3s"), 1000);  // not a time value: the default stays
}

// An iteration count of 3 is not played three times; it gives the same non-repeating animation as
// having no count.
TEST(Css, RepeatOnlyWhenInfinite)
{
    const auto repeats = [](const std::string& declarations) {
        const AnimatedSvg svg(with_style(std::string(spin) + " rect { " + declarations + " }", "<rect/>"));
        return svg.animations().at(0).repeat;
    };
    EXPECT_TRUE(repeats("animation: spin 1s infinite"));
    EXPECT_TRUE(repeats("animation-name: spin; animation-iteration-count: infinite"));
    EXPECT_FALSE(repeats("animation-name: spin; animation-iteration-count: 3"));
    EXPECT_FALSE(repeats("animation: spin 1s 3"));
}

TEST(Css, SelectorsAreSimpleOnly)
{
    // After svg (0) and style (1), the g is 2, the rect with class c is 3 and the plain rect is 4.
    const char* body = R"(<g id="x" class="c"><rect class="c"/></g><rect/>)";
    const auto targets = [&](const std::string& selector) {
        const AnimatedSvg svg(
            with_style(std::string(spin) + " " + selector + " { animation: spin 1s }", body));
        std::vector<std::int32_t> out;
        for (const auto& a : svg.animations())
            out.push_back(a.target);
        return out;
    };
    EXPECT_EQ(targets("#x"), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(targets(".c"), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(targets("rect"), (std::vector<std::int32_t>{3, 4}));
    // A selector that is more than one #id, .class or tag name drops its whole rule. Even the list
    // "g, rect" matches neither of its parts.
    EXPECT_TRUE(targets("g rect").empty());
    EXPECT_TRUE(targets("g>rect").empty());
    EXPECT_TRUE(targets("g, rect").empty());
    EXPECT_TRUE(targets("rect:hover").empty());
    EXPECT_TRUE(targets("rect.c").empty());
    EXPECT_TRUE(targets("*").empty());
    EXPECT_TRUE(targets("#").empty());
    // Tag names are compared with case, so Rect does not find rect.
    EXPECT_TRUE(targets("Rect").empty());
    // Comments stay in the text, so one in front of a rule becomes part of its selector.
    EXPECT_TRUE(targets("/* note */ rect").empty());
    EXPECT_EQ(targets("/**/rect"), std::vector<std::int32_t>{});
}

// With only animation-name given, the defaults apply: one second and no repeat. So 250 ms shows a
// quarter of the fade, and 9000 ms, long past the end, still shows the final 1.
TEST(Css, OpacityKeyframesPlayOnceAndHold)
{
    const AnimatedSvg svg(with_style(
        "@keyframes fade { from { opacity: 0 } to { opacity: 1 } } circle { animation-name: fade }",
        "<circle/>"));
    ASSERT_EQ(svg.animations().size(), 1u);
    const SvgAnimation& a = svg.animations()[0];
    EXPECT_EQ(a.kind, AnimationKind::Opacity);
    EXPECT_EQ(a.duration_ms, 1000);
    EXPECT_FALSE(a.repeat);
    EXPECT_EQ(svg.render_at(250), R"(<svg><circle opacity="0.25"/></svg>)");
    EXPECT_EQ(svg.render_at(9000), R"(<svg><circle opacity="1"/></svg>)");
}

// A transform without keyframes is also stored as an animation, but with enabled off. It is
// written into every frame while is_animated stays false, so the time passed to render_at makes no
// difference.
TEST(Css, StaticTransformAboutItsOrigin)
{
    const AnimatedSvg svg(
        with_style("#r { transform: rotate(45deg); transform-origin: 12px 12px }", R"(<rect id="r"/>)"));
    ASSERT_EQ(svg.animations().size(), 1u);
    EXPECT_FALSE(svg.animations()[0].enabled);
    EXPECT_FALSE(svg.is_animated());
    expect_values_near(sample_values(svg.animations()[0], 0), six(rotation_about(45, 12, 12)));
    EXPECT_EQ(svg.render_at(700),
              "<svg><rect transform=\"" + format_matrix(rotation_about(45, 12, 12)) + "\" id=\"r\"/></svg>");
}

// 1000 ms of a 2 s run is half the distance, and half of a path 100 long is 50, which appears as
// the x translation of the matrix.
TEST(Css, MotionAlongAStraightPath)
{
    const AnimatedSvg svg(
        with_style("@keyframes go { 0% { offset-distance: 0% } 100% { offset-distance: 100% } } "
                   "#dot { offset-path: path('M0 0 L100 0'); animation: go 2s infinite }",
                   R"(<circle id="dot" r="2"/>)"));
    ASSERT_EQ(svg.animations().size(), 1u);
    EXPECT_EQ(svg.animations()[0].kind, AnimationKind::MotionPath);
    EXPECT_EQ(svg.render_at(1000),
              R"~(<svg><circle transform="matrix(1,0,0,1,50,0)" id="dot" r="2"/></svg>)~");
}

// There is one curve per segment, so three stops give two curves. The curve is taken from the stop
// that starts the segment, and "ease" leaves its curve disabled, which makes that segment linear.
TEST(Css, KeyframeCurvesEaseTheirOwnSegment)
{
    const AnimatedSvg svg(
        with_style("@keyframes f { 0% { opacity: 0; animation-timing-function: cubic-bezier(1, 0, 1, 0) } "
                   "50% { opacity: 0.5; animation-timing-function: ease } 100% { opacity: 1 } } rect { "
                   "animation: f 1s }",
                   "<rect/>"));
    const SvgAnimation& a = svg.animations().at(0);
    ASSERT_EQ(a.curves.size(), 2u);
    EXPECT_TRUE(a.curves[0].enabled);
    EXPECT_FALSE(a.curves[1].enabled);
    // Progress 0.25 is the middle of the first segment, where a linear blend would give 0.25. This
    // curve stays near 0 until close to its end, hence the bound of 0.1.
    EXPECT_LT(sample_values(a, 0.25)[0], 0.1);
    EXPECT_DOUBLE_EQ(sample_values(a, 0.75)[0], 0.75);
}

TEST(Css, KeyframesDetails)
{
    // Several offsets per block, later blocks of a name replace earlier ones, unsorted offsets.
    const AnimatedSvg svg(with_style("@keyframes f { to { opacity: 9 } } @-webkit-keyframes f { 100% { "
                                     "opacity: 1 } 0%, 20% { opacity: 0 } } "
                                     "rect { animation: f 1s }",
                                     "<rect/>"));
    const SvgAnimation& a = svg.animations().at(0);
    // The -webkit- block shares the name f and comes later, so the stop with opacity 9 is gone.
    // The list "0%, 20%" yields two stops with the same value, and the stops are sorted although
    // 100% was written first.
    EXPECT_EQ(a.key_times, (std::vector<double>{0, 0.2, 1}));
    EXPECT_EQ(a.values, (std::vector<ValueVector>{{0}, {0}, {1}}));
    // An unclosed keyframes block stops the removal there; rules before it still work.
    const AnimatedSvg broken(
        with_style(std::string(spin) + " rect { animation: spin 1s } @keyframes x { from {", "<rect/>"));
    EXPECT_EQ(broken.animations().size(), 1u);
}

TEST(Css, NoStyleTextNoAnimations)
{
    const AnimatedSvg svg("<svg><style>  \n </style><rect/></svg>");
    EXPECT_TRUE(svg.animations().empty());
    // The style element is cut out even when it holds only whitespace; its number is 1, right
    // after svg.
    EXPECT_EQ(svg.removals(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(svg.render_at(0), "<svg><rect/></svg>");
}

// The keyframes sit in the first style element and the rule using them in the second, so the texts
// must be read together. At time 0 the rotation is the identity, yet the attribute is still
// written.
TEST(Css, CdataStyleAndSeveralStyleElements)
{
    const AnimatedSvg svg("<svg><style><![CDATA[" + std::string(spin) +
                          "]]></style><rect/>"
                          "<style>rect { animation: spin 2s }</style></svg>");
    ASSERT_EQ(svg.animations().size(), 1u);
    EXPECT_EQ(svg.animations()[0].duration_ms, 2000);
    EXPECT_EQ(svg.render_at(0), "<svg><rect transform=\"matrix(1,0,0,1,0,0)\"/></svg>");
}

}  // namespace
}  // namespace Pelora
