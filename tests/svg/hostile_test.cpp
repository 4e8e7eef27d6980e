// Inputs far beyond any real icon: they must finish, and what fits the bounds must still work.
#include <gtest/gtest.h>

#include <string>

#include "svg/document.h"
#include "svg/importers.h"

namespace Pelora {
namespace {

// The count must not be negative, because the cast would turn it into a huge size to reserve.
std::string repeat(const std::string& piece, int count)
{
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(Hostile, TenMegabyteMotionPath)
{
    // Each piece is 13 characters, about 10 MB in all. At 16 samples per curve this would be 12.8
    // million points.
    const std::string path = "M0 0" + repeat(" c1 1 2 2 3 3", 800'000);
    const AnimatedSvg svg(
        "<svg><style>@keyframes p { from { offset-distance: 0% } to { offset-distance: 100% } }"
        " #m { offset-path: path('" +
        path +
        "'); animation: p 1s infinite }</style>"
        "<circle id=\"m\"/></svg>");
    // Far more points than the budget allows: the motion is left out, the document still renders.
    EXPECT_TRUE(svg.animations().empty());
    // Dropping the motion does not keep the style element, which is cut out as usual.
    EXPECT_EQ(svg.render_at(500), "<svg><circle id=\"m\"/></svg>");
}

TEST(Hostile, LongMotionPathWithinTheBudgetWorks)
{
    const std::string path = "M0 0" + repeat(" l1 0", 100'000);
    const AnimatedSvg svg(
        "<svg><style>@keyframes p { from { offset-distance: 0% } to { offset-distance: 100% } }"
        " #m { offset-path: path(\"" +
        path +
        "\"); animation: p 1s infinite }</style>"
        "<circle id=\"m\"/></svg>");
    ASSERT_EQ(svg.animations().size(), 1u);
    // The path is 100,000 steps of length 1, so a quarter of the second lands at x 25000.
    EXPECT_EQ(svg.render_at(250), "<svg><circle transform=\"matrix(1,0,0,1,25000,0)\" id=\"m\"/></svg>");
}

TEST(Hostile, ThousandsOfAnimationsOnOneElement)
{
    const std::string animations =
        repeat(R"(<animate attributeName="x" from="0" to="10" dur="1s" additive="sum"/>)"
               R"(<animateTransform type="rotate" from="0" to="90" dur="1s" additive="sum"/>)",
               5000);
    const AnimatedSvg svg("<svg><rect transform=\"" + repeat("translate(1 1) ", 20'000) + "\">" + animations +
                          "</rect></svg>");
    // Two animations per piece, 5000 times; none may be dropped for sharing its target and
    // attribute.
    EXPECT_EQ(svg.animations().size(), 10'000u);
    const std::string frame = svg.render_at(500);
    // The new x goes in front of the existing transform, so it opens the tag. Its value starts
    // with 5, the half of 0 to 10; adding up all 5000 animations would give 25000.
    EXPECT_EQ(frame.substr(0, 15), "<svg><rect x=\"5");
    EXPECT_NE(frame.find("transform=\"matrix("), std::string::npos);
    EXPECT_EQ(frame.find("animate"), std::string::npos);
}

// 4000 rules on 4000 elements are 16 million matches, each asking for an animation and a static
// transform. The total weight has to stay bounded, while the lower bound on the count makes sure
// that the limit does not simply empty the list.
TEST(Hostile, RulesTimesElementsStayWithinTheBudget)
{
    const std::string css = "@keyframes s { from { transform: rotate(0) } to { transform: rotate(90) } }" +
                            repeat(" rect { animation: s 1s; transform: scale(2) }", 4000);
    const AnimatedSvg svg("<svg><style>" + css + "</style>" + repeat("<rect/>", 4000) + "</svg>");
    std::size_t weight = 0;
    for (const auto& animation : svg.animations())
        weight += animation_weight(animation);
    EXPECT_LE(weight, max_animation_weight);
    EXPECT_GT(svg.animations().size(), 10'000u);
    const std::string frame = svg.render_at(500);
    EXPECT_EQ(frame.find("<rect/>"), std::string::npos);  // the first rules' animations reach every rect
}

TEST(Hostile, BraceAndKeyframesFloods)
{
    // No block is ever closed, so there is neither a usable animation nor a rule for the rect.
    const AnimatedSvg unclosed("<svg><style>" + repeat("@keyframes a{", 100'000) + "</style><rect/></svg>");
    EXPECT_TRUE(unclosed.animations().empty());
    // 400,000 braces open and only 50,000 close, which tests deep nesting that never ends.
    const AnimatedSvg braces("<svg><style>" + repeat("a{b{", 200'000) + repeat("}", 50'000) +
                             "</style></svg>");
    EXPECT_TRUE(braces.animations().empty());
    // The same name is defined 50,000 times but the single rule refers to it once, so one
    // animation results.
    const AnimatedSvg blocks("<svg><style>" + repeat("@keyframes a{from{opacity:0}to{opacity:1}}", 50'000) +
                             "rect{animation:a 1s}</style><rect/></svg>");
    EXPECT_EQ(blocks.animations().size(), 1u);
}

TEST(Hostile, ScannerFloods)
{
    // Elements that are never closed still count, and the nesting here is half a million deep.
    EXPECT_EQ(AnimatedSvg(repeat("<g>", 500'000)).elements().size(), 500'000u);
    EXPECT_EQ(AnimatedSvg("<a " + repeat("b='1' ", 200'000) + ">").elements()[0].attributes.size(), 200'000u);
    // Unclosed comments contain no elements; looking for the end anew at each opening would be
    // quadratic.
    EXPECT_TRUE(AnimatedSvg(repeat("<!--", 200'000)).elements().empty());
    // A tag that breaks off inside an attribute value is not recorded as an element.
    EXPECT_TRUE(AnimatedSvg("<a b=\"" + std::string(5'000'000, 'x')).elements().empty());
}

}  // namespace
}  // namespace Pelora
