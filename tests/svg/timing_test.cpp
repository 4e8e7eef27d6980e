/*
 * Checks the timing arithmetic without any SVG text: progress_at turns milliseconds into a
 * fraction, sample_values finds the segment for that fraction and interpolates, and solve_curve
 * bends the position inside a segment. Animations are filled in by hand, so each test is
 * responsible for matching key times to values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "svg/animation.h"
#include "svg/timing.h"

namespace Pelora {
namespace {

// Leaves curves empty, so the segments are linear unless a test adds some.
SvgAnimation ramp(std::vector<double> keys, std::vector<ValueVector> values)
{
    SvgAnimation a;
    a.key_times = std::move(keys);
    a.values = std::move(values);
    return a;
}

TEST(Progress, RepeatHoldAndZeroDuration)
{
    SvgAnimation a;
    a.duration_ms = 1000;
    a.repeat = true;
    // 2500 ms is two full cycles and a half. With repeat, an exact multiple starts again at 0,
    // whereas without it the end stays at 1.
    EXPECT_DOUBLE_EQ(progress_at(a, 2500), 0.5);
    EXPECT_DOUBLE_EQ(progress_at(a, 3000), 0.0);
    a.repeat = false;
    EXPECT_DOUBLE_EQ(progress_at(a, 250), 0.25);
    EXPECT_DOUBLE_EQ(progress_at(a, 1000), 1.0);
    EXPECT_DOUBLE_EQ(progress_at(a, 99999), 1.0);
    // A zero or negative duration cannot be divided by, so it counts as finished, even with repeat
    // set.
    a.duration_ms = 0;
    EXPECT_DOUBLE_EQ(progress_at(a, 0), 1.0);
    a.duration_ms = -5;
    a.repeat = true;
    EXPECT_DOUBLE_EQ(progress_at(a, 12), 1.0);
}

TEST(Sample, SegmentsEndsAndCurves)
{
    SvgAnimation a = ramp({0, 0.5, 1}, {{0}, {10}, {20}});
    // 0.75 lies halfway through the segment from 0.5 to 1, hence halfway from 10 to 20. Progress
    // outside 0 to 1 is held at the end values.
    EXPECT_EQ(sample_values(a, 0.75), ValueVector{15});
    EXPECT_EQ(sample_values(a, 0.25), ValueVector{5});
    EXPECT_EQ(sample_values(a, -1), ValueVector{0});
    EXPECT_EQ(sample_values(a, 0), ValueVector{0});
    EXPECT_EQ(sample_values(a, 1), ValueVector{20});
    EXPECT_EQ(sample_values(a, 7), ValueVector{20});

    // A curve for the first segment only: the second one stays linear.
    a.curves = {TimingCurve{0.9, 0, 1, 0.1, true}};
    // Linear motion would give 5 here; this curve has barely risen at its midpoint and gives about
    // 0.24.
    EXPECT_LT(sample_values(a, 0.25)[0], 1.0);
    EXPECT_EQ(sample_values(a, 0.75), ValueVector{15});
}

TEST(Sample, ShorterVectorWinsAndEmptyGivesEmpty)
{
    // Only components present in both vectors are interpolated, so the 5 is dropped.
    EXPECT_EQ(sample_values(ramp({0, 1}, {{0, 0, 5}, {10, 20}}), 0.5), (ValueVector{5, 10}));
    EXPECT_TRUE(sample_values(ramp({0, 1}, {}), 0.5).empty());
    EXPECT_TRUE(sample_values(ramp({0, 1}, {{}, {1}}), 0.5).empty());
    // Equal key times: the span is not positive, so the segment shows its start.
    EXPECT_EQ(sample_values(ramp({0, 0.5, 0.5, 1}, {{0}, {4}, {8}, {12}}), 0.5), ValueVector{4});
}

TEST(Sample, NanProgressShowsTheLastValue)
{
    // NaN compares false with every number, so no range check on it can hold.
    EXPECT_EQ(sample_values(ramp({0, 1}, {{1}, {2}}), std::nan("")), ValueVector{2});
}

TEST(Curve, LinearWhenDisabledAndCssSemanticsWhenEnabled)
{
    EXPECT_EQ(solve_curve(TimingCurve{}, 0.3), 0.3);
    const TimingCurve linear{0, 0, 1, 1, true};
    EXPECT_NEAR(solve_curve(linear, 0.3), 0.3, 1e-8);
    const TimingCurve ease{0.25, 0.1, 0.25, 1.0, true};
    // 32 halvings leave a step of about 2e-10, coarser than this tolerance. The constant therefore
    // pins the number of iterations too, and changing it can fail this line.
    EXPECT_NEAR(solve_curve(ease, 0.5), 0.8024033874693621, 1e-12);  // 32 halvings
    EXPECT_NEAR(solve_curve(ease, 0), 0, 1e-8);
    EXPECT_NEAR(solve_curve(ease, 1), 1, 1e-8);
}

// Anything but exactly four numbers in parentheses gives the default, linear curve, and that
// includes the CSS keyword ease-in-out.
TEST(Curve, ParsesOnlyCubicBezierWithFourNumbers)
{
    EXPECT_EQ(parse_cubic_bezier("cubic-bezier(0.1, 0.7, 1.0, 0.1)"),
              (TimingCurve{0.1, 0.7, 1.0, 0.1, true}));
    EXPECT_EQ(parse_cubic_bezier("cubic-bezier(0.1, 0.7, 1.0)"), TimingCurve{});
    EXPECT_EQ(parse_cubic_bezier("cubic-bezier(1,2,3,4,5)"), TimingCurve{});
    EXPECT_EQ(parse_cubic_bezier("ease-in-out"), TimingCurve{});
    EXPECT_EQ(parse_cubic_bezier("steps(4, end)"), TimingCurve{});
    EXPECT_EQ(parse_cubic_bezier("cubic-bezier"), TimingCurve{});
    EXPECT_EQ(parse_cubic_bezier("cubic-bezier 1 2 3 4"), TimingCurve{});
}

}  // namespace
}  // namespace Pelora
