/*
 * Pins down the exact text that render_at produces from a source document. AnimatedSvg parses the
 * source once; each frame then applies the animated values as attribute edits and cuts the
 * animation elements out, leaving all other text as it was. Most tests use a one or two second
 * animation and a time at its half or quarter, so the expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "svg/document.h"

namespace Pelora {
namespace {

TEST(Frame, AttributeValueReplacedAndAnimationCutOut)
{
    const AnimatedSvg svg(
        R"(<svg><rect width="4"><animate attributeName="width" from="4" to="8" dur="1s"/></rect></svg>)");
    EXPECT_TRUE(svg.is_animated());
    EXPECT_EQ(svg.render_at(500), R"(<svg><rect width="6"></rect></svg>)");
    // Every frame starts from the untouched source.
    EXPECT_EQ(svg.render_at(250), R"(<svg><rect width="5"></rect></svg>)");
    // Without a repeat the last value holds after the end: 5000 ms into a 1 s animation is still
    // 8.
    EXPECT_EQ(svg.render_at(5000), R"(<svg><rect width="8"></rect></svg>)");
}

TEST(Frame, MissingAttributeInsertedRightAfterTheTagName)
{
    const AnimatedSvg svg(
        R"(<svg><circle r="2" fill="red"><animate attributeName="opacity" values="0;1" dur="1s"/></circle></svg>)");
    EXPECT_EQ(svg.render_at(250), R"(<svg><circle opacity="0.25" r="2" fill="red"></circle></svg>)");
}

// The existing y is edited where it stands, while transform, opacity and x are inserted after the
// tag name in that fixed order, whatever the order of the animation elements.
TEST(Frame, AttributesWrittenTransformFirstThenOpacityThenByName)
{
    const AnimatedSvg svg(
        R"(<svg><rect y="1"><animate attributeName="y" from="0" to="10" dur="1s"/>)"
        R"(<animate attributeName="x" from="0" to="10" dur="1s"/>)"
        R"(<animate attributeName="opacity" from="0" to="1" dur="1s"/>)"
        R"(<animateTransform type="translate" from="0 0" to="10 20" dur="1s"/></rect></svg>)");
    EXPECT_EQ(svg.render_at(500),
              R"~(<svg><rect transform="matrix(1,0,0,1,5,10)" opacity="0.5" x="5" y="5"></rect></svg>)~");
}

// The two transforms are not multiplied. At the half the scale is 2, and the translation by 5 from
// the first animation leaves no trace.
TEST(Frame, LaterAnimationOfTheSameTransformWins)
{
    const AnimatedSvg svg(R"(<svg><g><animateTransform type="translate" from="0" to="10" dur="1s"/>)"
                          R"(<animateTransform type="scale" from="1" to="3" dur="1s"/></g></svg>)");
    EXPECT_EQ(svg.render_at(500), R"~(<svg><g transform="matrix(2,0,0,2,0,0)"></g></svg>)~");
}

TEST(Frame, RotationMatrixText)
{
    // The animation replaces the static scale(9) instead of adding to it. 6.12323e-17 is the
    // cosine of 90 degrees in double precision, which is not exactly zero.
    const AnimatedSvg svg(
        R"~(<svg><g transform="scale(9)"><animateTransform type="rotate" from="0" to="180" dur="2s"/>)~"
        R"(</g></svg>)");
    EXPECT_EQ(svg.render_at(1000),
              R"~(<svg><g transform="matrix(6.12323e-17,1,-1,6.12323e-17,0,0)"></g></svg>)~");
}

TEST(Frame, NeverClosedElementIsNotRemoved)
{
    const std::string source = R"(<svg><rect><animate attributeName="x" from="0" to="4" dur="1s">)";
    const AnimatedSvg svg(source);
    ASSERT_EQ(svg.removals().size(), 1u);
    // An end of 0 marks an element that was never closed. It is listed for removal but has no
    // range to cut, so its text stays while its animation still applies.
    EXPECT_EQ(svg.elements()[static_cast<std::size_t>(svg.removals()[0])].end, 0u);
    EXPECT_EQ(svg.render_at(500), R"(<svg><rect x="2"><animate attributeName="x" from="0" to="4" dur="1s">)");
}

// An animate element without attributes creates no animation and is not cut out either, so the
// frame equals the source byte for byte.
TEST(Frame, DocumentWithoutAnimationsIsItsSource)
{
    const std::string source = R"(<svg viewBox="0 0 24 24"><path d="M0 0L24 24"/><animate/></svg>)";
    const AnimatedSvg svg(source);
    EXPECT_FALSE(svg.is_animated());
    EXPECT_TRUE(svg.animations().empty());
    EXPECT_EQ(svg.render_at(0), source);
    EXPECT_EQ(svg.render_at(1234.5), source);
    EXPECT_EQ(AnimatedSvg("").render_at(0), "");
}

TEST(Frame, EditsInsideRemovedElementsAreDropped)
{
    // The inner animate targets the outer one, which is itself cut out: nothing of it remains.
    const AnimatedSvg svg(R"(<svg><g><animate attributeName="x" from="0" to="1" dur="1s">)"
                          R"(<animate attributeName="y" from="0" to="1" dur="1s"/></animate></g></svg>)");
    EXPECT_EQ(svg.render_at(500), R"(<svg><g x="0.5"></g></svg>)");
}

// An unquoted value offers no range to replace. A new attribute goes in after the tag name instead
// and the old one stays behind it.
TEST(Frame, UnquotedAttributeGetsANewOneInsteadOfAnEditAtTheStart)
{
    const AnimatedSvg svg(
        R"(<svg><rect width=4><animate attributeName="width" from="0" to="8" dur="1s"/></rect></svg>)");
    EXPECT_EQ(svg.render_at(500), R"(<svg><rect width="4" width=4></rect></svg>)");
}

// Only the presence of x and the removal of the animate element are checked, since the text of a
// non-finite number is not fixed here.
TEST(Frame, NonFiniteValuesAreWrittenNotCrashedOn)
{
    const AnimatedSvg svg(
        R"(<svg><rect><animate attributeName="x" from="nan" to="1e999" dur="nan"/></rect></svg>)");
    const std::string frame = svg.render_at(10);
    EXPECT_NE(frame.find("<rect x=\""), std::string::npos) << frame;
    EXPECT_EQ(frame.find("animate"), std::string::npos);
}

}  // namespace
}  // namespace Pelora
