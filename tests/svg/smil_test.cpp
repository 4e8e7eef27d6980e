/*
 * Drives AnimatedSvg from source text to finished frame: each test feeds in a small document, then
 * looks at the parsed animations and removals or compares the text of render_at at a chosen
 * millisecond. The helpers build both the input and the expected frame, so a comparison covers the
 * whole document and not just the animated attribute. Expected matrices mostly go through
 * format_matrix, which leaves ScaleAndTranslateDefaults to spell the written form out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "svg/document.h"
#include "svg/geometry.h"

namespace Pelora {
namespace {

// The attributes are pasted straight after "<g", so a non-empty string must bring its own leading
// space. With an empty animation the result is the expected frame, in which the animation element
// is gone and its parent stays.
std::string group_with(const std::string& animation, const std::string& group_attributes = "")
{
    return "<svg><g" + group_attributes + ">" + animation + "</g></svg>";
}

std::string rotated(double degrees, double cx, double cy)
{
    return group_with("", " transform=\"" + format_matrix(rotation_about(degrees, cx, cy)) + "\"");
}

TEST(Smil, IndefiniteRotationSpinsAboutItsCentre)
{
    // 500 ms of 2000 ms is a quarter of the cycle, so 90 of 360 degrees. 2500 ms wraps to the same
    // place, and 4000 ms, an exact multiple, wraps to the start and not to the end.
    const AnimatedSvg svg(group_with(
        R"(<animateTransform attributeName="transform" type="rotate" values="0 12 12; 360 12 12" dur="2s" repeatCount="indefinite"/>)"));
    ASSERT_EQ(svg.animations().size(), 1u);
    const SvgAnimation& a = svg.animations()[0];
    EXPECT_EQ(a.kind, AnimationKind::Rotate);
    // Targets count elements in document order: svg is 0, g is 1.
    EXPECT_EQ(a.target, 1);
    EXPECT_EQ(a.duration_ms, 2000);
    EXPECT_TRUE(a.repeat);
    EXPECT_EQ(svg.render_at(500), rotated(90, 12, 12));
    EXPECT_EQ(svg.render_at(2500), rotated(90, 12, 12));
    EXPECT_EQ(svg.render_at(4000), rotated(0, 12, 12));
}

TEST(Smil, CountedRepeatPlaysOnceAndHolds)
{
    const AnimatedSvg svg(group_with(
        R"(<animateTransform attributeName="transform" type="rotate" values="0 12 12;360 12 12" dur="2s" repeatCount="3"/>)"));
    // A finite count does not set repeat: the end of the first run at 2000 ms is already the final
    // state, and it is still shown at 60000 ms.
    EXPECT_FALSE(svg.animations()[0].repeat);
    EXPECT_EQ(svg.render_at(1000), rotated(180, 12, 12));
    EXPECT_EQ(svg.render_at(2000), rotated(360, 12, 12));
    EXPECT_EQ(svg.render_at(60000), rotated(360, 12, 12));
}

TEST(Smil, UnsupportedAnimateStaysInTheText)
{
    const std::string source =
        R"(<svg><rect><animate attributeName="fill" from="red" to="blue" dur="1s"/></rect>)"
        R"(<circle><animate attributeName="r" from="1" to="3" dur="1s"/></circle></svg>)";
    const AnimatedSvg svg(source);
    ASSERT_EQ(svg.animations().size(), 1u);
    // Only the circle's animation is cut from the text. The one on fill has to survive unchanged,
    // while r, which the circle did not have, is added with the midpoint of 1 and 3.
    EXPECT_EQ(svg.removals().size(), 1u);
    EXPECT_EQ(
        svg.render_at(500),
        R"(<svg><rect><animate attributeName="fill" from="red" to="blue" dur="1s"/></rect><circle r="2"></circle></svg>)");
}

// A lone "to" gives no pair of values to move between, so no animation results, yet the element is
// still marked for removal.
TEST(Smil, OnlyToIsRemovedButNotAnimated)
{
    const AnimatedSvg svg(R"(<svg><rect x="1"><animate attributeName="x" to="5" dur="1s"/></rect></svg>)");
    EXPECT_TRUE(svg.animations().empty());
    EXPECT_FALSE(svg.is_animated());
    EXPECT_EQ(svg.removals().size(), 1u);
}

TEST(Smil, ValueSources)
{
    struct Case {
        const char* attributes;
        std::vector<ValueVector> values;
    };
    // In the first row five pieces give four vectors, one of them empty, so bad input does not
    // discard its neighbours. "by" is added per component: 1 2 plus 10 gives 11 2, and 5 plus 1 2
    // gives 6, so the length follows "from". "to" wins over "by", and a single value makes no
    // animation.
    const Case cases[] = {
        {R"(values="1;2 3; ;x;4")", {{1}, {2, 3}, {}, {4}}},
        {R"(values="" from="1" to="2")", {{1}, {2}}},
        {R"(from="1 2" by="10")", {{1, 2}, {11, 2}}},
        {R"(from="5" by="1 2")", {{5}, {6}}},
        {R"(from="1" to="2" by="9")", {{1}, {2}}},
        {R"(values="3")", {}},
        {R"(by="3")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const AnimatedSvg svg(std::string(R"(<svg><rect><animate attributeName="x" dur="1s" )") +
                              c.attributes + "/></rect></svg>");
        if (c.values.empty()) {
            EXPECT_TRUE(svg.animations().empty());
        } else {
            ASSERT_EQ(svg.animations().size(), 1u);
            EXPECT_EQ(svg.animations()[0].values, c.values);
        }
    }
}

// Three values need three key times. Two or none are replaced by even steps, here 0, 1/2 and 2/2.
TEST(Smil, KeyTimesFallBackToEvenSpacing)
{
    const auto keys = [](const char* key_times) {
        const AnimatedSvg svg(
            std::string(R"(<svg><rect><animate attributeName="x" values="0;5;10" dur="1s" )") + key_times +
            "/></rect></svg>");
        // The vector is returned as a copy, which matters because svg ends with the lambda.
        return svg.animations().at(0).key_times;
    };
    EXPECT_EQ(keys(R"(keyTimes="0;1")"), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(keys(""), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(keys(R"(keyTimes="0; 0.2 ;1")"), (std::vector<double>{0, 0.2, 1}));
}

TEST(Smil, KeySplinesOnlyWithSplineMode)
{
    // Three values make two segments and so two curves. The second spline has only three numbers
    // and must become the default curve instead of shifting or dropping entries.
    const char* splines = R"(keySplines="0.5 0 0.5 1; 1 2 3" values="0;5;10")";
    const AnimatedSvg spline(
        std::string(R"(<svg><rect><animate attributeName="x" dur="1s" calcMode="spline" )") + splines +
        "/></rect></svg>");
    ASSERT_EQ(spline.animations()[0].curves.size(), 2u);
    EXPECT_EQ(spline.animations()[0].curves[0], (TimingCurve{0.5, 0, 0.5, 1, true}));
    EXPECT_EQ(spline.animations()[0].curves[1], TimingCurve{});
    const AnimatedSvg linear(
        std::string(R"(<svg><rect><animate attributeName="x" dur="1s" calcMode="linear" )") + splines +
        "/></rect></svg>");
    EXPECT_TRUE(linear.animations()[0].curves.empty());
}

// The raw string needs the ~ delimiter because its text contains a parenthesis followed by a
// quote, which would end a plain one.
TEST(Smil, AdditiveSumComposesTheOwnTransformFirst)
{
    const AnimatedSvg svg(
        group_with(R"(<animateTransform type="rotate" from="0" to="90" dur="1s" additive="sum"/>)",
                   R"~( transform="translate(10, 0)")~"));
    // The element's own transform is the left factor, and matrix products do not commute, so
    // swapping the two would change the frame. Half of 90 degrees is 45, about the origin since no
    // centre is given.
    const Affine expected = translation(10, 0) * rotation_about(45, 0, 0);
    EXPECT_EQ(svg.render_at(500), group_with("", " transform=\"" + format_matrix(expected) + "\""));
}

// Without a duration there is nothing to play through, so even time 0 shows the end value.
TEST(Smil, MissingDurationShowsTheLastValueAtOnce)
{
    const AnimatedSvg svg(R"(<svg><rect><animate attributeName="height" from="1" to="7"/></rect></svg>)");
    EXPECT_EQ(svg.render_at(0), R"(<svg><rect height="7"></rect></svg>)");
}

TEST(Smil, KindsFromTypeAndAttributeName)
{
    // Gives the kind as a number, with -1 for a document that yields no animation.
    const auto kind_of = [](const std::string& element) {
        const AnimatedSvg svg("<svg><g>" + element + "</g></svg>");
        return svg.animations().empty() ? -1 : static_cast<int>(svg.animations()[0].kind);
    };
    // These are the numeric values of AnimationKind, so reordering that enum breaks the rows. Kind
    // 0 is still an animation, unlike -1, and the capital A in the last row shows that tag names
    // are matched by case.
    EXPECT_EQ(kind_of(R"(<animateTransform type="scale" from="1" to="2"/>)"), 2);
    EXPECT_EQ(kind_of(R"(<animateTransform type="translate" from="1" to="2"/>)"), 1);
    EXPECT_EQ(kind_of(R"(<animateTransform type="skewX" from="1" to="2"/>)"), 0);
    EXPECT_EQ(kind_of(R"(<animateTransform attributeName="opacity" from="1" to="2"/>)"), 0);
    EXPECT_EQ(kind_of(R"(<animate attributeName="transform" type="scale" from="1" to="2"/>)"), 2);
    EXPECT_EQ(kind_of(R"(<animate attributeName="opacity" from="1" to="2"/>)"), 5);
    EXPECT_EQ(kind_of(R"(<animate attributeName="stroke-dashoffset" from="1" to="2"/>)"), 6);
    EXPECT_EQ(kind_of(R"(<animate attributeName="d" from="1" to="2"/>)"), -1);
    EXPECT_EQ(kind_of(R"(<Animate attributeName="x" from="1" to="2"/>)"), -1);
    // At top level there is no parent to animate.
    EXPECT_TRUE(AnimatedSvg(R"(<animate attributeName="x" from="1" to="2"/>)").animations().empty());
}

// Equal start and end values make the result independent of progress. One scale number serves both
// axes, while a missing second translate number counts as 0.
TEST(Smil, ScaleAndTranslateDefaults)
{
    const AnimatedSvg scale(group_with(R"(<animateTransform type="scale" from="2" to="2"/>)"));
    EXPECT_EQ(scale.render_at(0), group_with("", R"~( transform="matrix(2,0,0,2,0,0)")~"));
    const AnimatedSvg translate(group_with(R"(<animateTransform type="translate" from="3" to="3"/>)"));
    EXPECT_EQ(translate.render_at(0), group_with("", R"~( transform="matrix(1,0,0,1,3,0)")~"));
}

}  // namespace
}  // namespace Pelora
