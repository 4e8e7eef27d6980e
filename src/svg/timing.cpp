/*
 * Reads easing curves and durations from text, and evaluates a curve to turn linear progress into
 * eased progress.
 */
#include "svg/timing.h"

#include "svg/numbers.h"

namespace Pelora {
namespace {

// The end points are fixed at 0 and 1, so the first one's term vanishes and the last one's is
// plain s * s * s.
double bezier(double s, double p1, double p2)
{
    const double t = 1 - s;
    return 3 * t * t * s * p1 + 3 * t * s * s * p2 + s * s * s;
}

}  // namespace

double solve_curve(const TimingCurve& curve, double x)
{
    if (!curve.enabled)
        return x;
    // Bisection on the curve parameter: 32 halvings are finer than any frame can show.
    double lo = 0;
    double hi = 1;
    double mid = 0.5;
    // The search relies on x rising with the parameter, which holds while x1 and x2 lie between 0
    // and 1.
    for (int i = 0; i < 32; ++i) {
        mid = (lo + hi) / 2;
        if (x > bezier(mid, curve.x1, curve.x2))
            lo = mid;
        else
            hi = mid;
    }
    return bezier(mid, curve.y1, curve.y2);
}

TimingCurve parse_cubic_bezier(std::string_view text)
{
    const auto open = text.find('(');
    if (text.size() <= 11 || !text.starts_with("cubic-bezier") || open == std::string_view::npos)
        return {};
    const auto n = parse_numbers(text.substr(open));
    if (n.size() != 4)
        return {};
    return TimingCurve{n[0], n[1], n[2], n[3], true};
}

double parse_duration(std::string_view text)
{
    text = trim_space(text);
    // The longer suffix goes first, because "500ms" also ends in "s" and would otherwise become
    // 500000.
    if (text.size() > 2 && text.ends_with("ms"))
        return leading_number(text);
    if (text.ends_with("s"))
        return leading_number(text) * 1000.0;
    return leading_number(text);
}

}  // namespace Pelora
