/*
 * Tests the geometry under the SVG animations: affine matrices and their text form, the transform
 * list parser, and the chain that turns path data into a position. In that chain flatten_path
 * makes points, polyline_lengths adds up the distances, and point_at_fraction uses both to find
 * the point at a share of the total length. The lengths must therefore come from the same points.
 * Results with rounding are compared with a tolerance, exact ones directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "svg/geometry.h"

namespace Pelora {
namespace {

void expect_near(const Affine& actual, const Affine& expected)
{
    EXPECT_NEAR(actual.a, expected.a, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.c, expected.c, 1e-9);
    EXPECT_NEAR(actual.d, expected.d, 1e-9);
    EXPECT_NEAR(actual.e, expected.e, 1e-9);
    EXPECT_NEAR(actual.f, expected.f, 1e-9);
}

// Maps a point as a column vector: a and b form the image of the x axis, c and d that of the y
// axis, and e and f the shift.
Point apply(const Affine& m, Point p)
{
    return Point{m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

TEST(Affine, ProductAppliesTheRightFactorFirst)
{
    // (1, 1) is first moved to (11, 1) and then scaled to (22, 3). The opposite order would give
    // (12, 3).
    const Affine moved_then_scaled = scaling(2, 3) * translation(10, 0);
    const Point p = apply(moved_then_scaled, {1, 1});
    EXPECT_EQ(p, (Point{22, 3}));
    EXPECT_EQ(Affine{} * translation(4, 5), translation(4, 5));
}

TEST(Affine, RotationAboutAPointKeepsThePointFixed)
{
    const Affine r = rotation_about(90, 5, 5);
    const Point centre = apply(r, {5, 5});
    EXPECT_NEAR(centre.x, 5, 1e-12);
    EXPECT_NEAR(centre.y, 5, 1e-12);
    // The corner lies 5 to the right of the centre and ends up 5 further along y, so positive
    // angles turn the x axis towards the y axis.
    const Point corner = apply(r, {10, 5});
    EXPECT_NEAR(corner.x, 5, 1e-12);
    EXPECT_NEAR(corner.y, 10, 1e-12);
}

TEST(Affine, FormatsSixNumbersWithoutSpaces)
{
    EXPECT_EQ(format_matrix(rotation_about(90, 0, 0)), "matrix(6.12323e-17,1,-1,6.12323e-17,0,0)");
    EXPECT_EQ(format_matrix(Affine{}), "matrix(1,0,0,1,0,0)");
    // Numbers keep six significant digits and switch to an exponent when very small or large, so
    // 1234567 loses its last digit.
    EXPECT_EQ(format_matrix(Affine{0.5, -2, 1e-7, 1234567, 12.5, -0.25}),
              "matrix(0.5,-2,1e-07,1.23457e+06,12.5,-0.25)");
}

TEST(TransformList, FunctionsApplyInWrittenOrder)
{
    expect_near(parse_transform_list("translate(10) rotate(90 5 5)"),
                translation(10, 0) * rotation_about(90, 5, 5));
    // A centre needs both coordinates; with only one the rotation is about the origin.
    expect_near(parse_transform_list("rotate(90 5)"), rotation_about(90, 0, 0));
    expect_near(parse_transform_list("scale(2)"), scaling(2, 2));
    expect_near(parse_transform_list("scale(2,3)translate(1 2)"), scaling(2, 3) * translation(1, 2));
    expect_near(parse_transform_list("matrix(1 2 3 4 5 6)"), Affine{1, 2, 3, 4, 5, 6});
    // Too few numbers make the function an identity, and nothing is guessed for the rest.
    expect_near(parse_transform_list("matrix(1 2 3)"), Affine{});
    expect_near(parse_transform_list("rotate(45deg)"), rotation_about(45, 0, 0));
    expect_near(parse_transform_list("rotate ( 30 )"), rotation_about(30, 0, 0));
    // An unsupported function is skipped on its own, and the translate after it still counts.
    expect_near(parse_transform_list("skewX(30) translate(3,4)"), translation(3, 4));
    expect_near(parse_transform_list("translate()"), Affine{});
    expect_near(parse_transform_list("translateX(5)"), Affine{});
    expect_near(parse_transform_list(""), Affine{});
    // An unclosed function and everything after it are ignored.
    expect_near(parse_transform_list("scale(2) rotate(90"), scaling(2, 2));
}

TEST(TransformList, HugeArgumentListsAreLinear)
{
    const std::string text = "translate(" + std::string(5'000'000, ' ') + "3 4)";
    expect_near(parse_transform_list(text), translation(3, 4));
    // None of these functions is closed. Searching the rest of the text for a bracket again at
    // each one would take quadratic time.
    std::string many;
    for (int i = 0; i < 200'000; ++i)
        many += "rotate(";
    expect_near(parse_transform_list(many), Affine{});
}

TEST(FlattenPath, LinesAndImplicitRepetition)
{
    EXPECT_EQ(flatten_path("M0 0 L10 0 Z"), (std::vector<Point>{{0, 0}, {10, 0}, {0, 0}}));
    // Further pairs after a move are line points, without a letter of their own.
    EXPECT_EQ(flatten_path("M0 0 10 0 10 10"), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}}));
    // After a relative m the extra pair is relative too: (1, 1) plus (2, 0) is (3, 1). Then h3 and
    // v4 lead to (6, 5), and the absolute H0 and V0 return to the origin.
    EXPECT_EQ(flatten_path("m1 1 2 0 h3 v4 H0 V0"),
              (std::vector<Point>{{1, 1}, {3, 1}, {6, 1}, {6, 5}, {0, 5}, {0, 0}}));
    EXPECT_EQ(flatten_path("M1,2L-3-4"), (std::vector<Point>{{1, 2}, {-3, -4}}));
    // A second dot starts a new number, so ".5.5" is two halves; 1e1 is 10 and gives x 10.5.
    EXPECT_EQ(flatten_path("M.5.5l1e1 0"), (std::vector<Point>{{0.5, 0.5}, {10.5, 0.5}}));
}

TEST(FlattenPath, StopRules)
{
    // A command lacking numbers, a letter where a number belongs, numbers with no command.
    EXPECT_EQ(flatten_path("M0 0 L5"), (std::vector<Point>{{0, 0}}));
    // The incomplete L ends the whole path, so the Z and the valid L after it add nothing.
    EXPECT_EQ(flatten_path("M0 0 L5 Z L1 1"), (std::vector<Point>{{0, 0}}));
    EXPECT_EQ(flatten_path("5 5 M0 0"), std::vector<Point>{});
    EXPECT_EQ(flatten_path("M0 0 Z 3 3"), (std::vector<Point>{{0, 0}, {0, 0}}));
    // Unknown letters are ignored, so their numbers continue the command before them.
    EXPECT_EQ(flatten_path("M0 0 L1 1 A 2 2"), (std::vector<Point>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(flatten_path(""), std::vector<Point>{});
}

TEST(FlattenPath, CurvesGiveSixteenSamples)
{
    // Start point plus 16 samples makes 17. The control points are evenly spaced on the line, so x
    // grows evenly with j.
    const auto cubic = flatten_path("M0 0 C10 0 20 0 30 0");
    ASSERT_EQ(cubic.size(), 17u);
    EXPECT_EQ(cubic.back(), (Point{30, 0}));
    for (std::size_t j = 1; j < cubic.size(); ++j) {
        EXPECT_NEAR(cubic[j].x, 30.0 * static_cast<double>(j) / 16, 1e-9);
        EXPECT_EQ(cubic[j].y, 0);
    }
    const auto relative = flatten_path("M10 10 c0 10 10 10 10 0");
    ASSERT_EQ(relative.size(), 17u);
    EXPECT_EQ(relative.back(), (Point{20, 10}));
    EXPECT_NEAR(relative[8].y, 17.5, 1e-9);  // the midpoint of the arch
    const auto quadratic = flatten_path("M0 0 Q5 10 10 0");
    ASSERT_EQ(quadratic.size(), 17u);
    EXPECT_EQ(quadratic.back(), (Point{10, 0}));
    // At the middle a quadratic curve takes half of its control point and a quarter of each end:
    // 10 / 2 = 5.
    EXPECT_NEAR(quadratic[8].y, 5, 1e-9);
}

TEST(FlattenPath, LimitStopsEarly)
{
    std::string data = "M0 0";
    for (int i = 0; i < 1000; ++i)
        data += " c1 1 2 2 3 3";
    // 1000 curves of 16 samples plus the start point. A limit may be overrun by at most the
    // samples of one curve.
    EXPECT_EQ(flatten_path(data).size(), 16001u);
    EXPECT_LE(flatten_path(data, 100).size(), 100u + 16u);
}

TEST(PolylineLengths, Cumulative)
{
    const std::vector<Point> points{{0, 0}, {3, 4}, {3, 10}};
    EXPECT_EQ(polyline_lengths(points), (std::vector<double>{0, 5, 11}));
    EXPECT_TRUE(polyline_lengths({}).empty());
}

TEST(PointAtFraction, InterpolatesAndClamps)
{
    // Two pieces of 10 make 20 in total. Fraction 0.75 is 15 along, which is 5 into the second
    // piece.
    const std::vector<Point> points{{0, 0}, {10, 0}, {10, 10}};
    const auto lengths = polyline_lengths(points);
    EXPECT_EQ(point_at_fraction(points, lengths, 0.25), (Point{5, 0}));
    EXPECT_EQ(point_at_fraction(points, lengths, 0.5), (Point{10, 0}));
    EXPECT_EQ(point_at_fraction(points, lengths, 0.75), (Point{10, 5}));
    EXPECT_EQ(point_at_fraction(points, lengths, 1.5), (Point{10, 10}));
    EXPECT_EQ(point_at_fraction(points, lengths, -1), (Point{0, 0}));
    EXPECT_EQ(point_at_fraction({}, {}, 0.5), (Point{0, 0}));
    EXPECT_EQ(point_at_fraction({{3, 4}}, {0}, 0.5), (Point{3, 4}));
    // All points coincide and the total length is 0, so the result must not come from dividing by
    // it.
    EXPECT_EQ(point_at_fraction({{3, 4}, {3, 4}}, {0, 0}, 0.5), (Point{3, 4}));
    // A zero-length piece in the middle is stepped over.
    const std::vector<Point> stutter{{0, 0}, {5, 0}, {5, 0}, {10, 0}};
    // The target is 0.8 * 10 = 8; the last piece runs from 5 to 10, and 3 of its 5 units give x 8.
    EXPECT_EQ(point_at_fraction(stutter, polyline_lengths(stutter), 0.8), (Point{8, 0}));
}

TEST(PointAtFraction, NonFiniteLengthsDoNotEscape)
{
    const double nan = std::nan("");
    const std::vector<Point> points{{0, 0}, {nan, 0}, {1, 1}};
    // One bad coordinate spoils each length from there on, the total included, and comparisons
    // with NaN are false.
    const auto lengths = polyline_lengths(points);
    const Point p = point_at_fraction(points, lengths, 0.5);
    EXPECT_EQ(p.y, 1);  // nothing to interpolate along: the end
    EXPECT_EQ(point_at_fraction(points, lengths, nan).x, 1);
}

}  // namespace
}  // namespace Pelora
