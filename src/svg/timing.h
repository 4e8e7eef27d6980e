// Easing curves and the duration texts of SMIL and CSS.
#pragma once

#include <string_view>

namespace Pelora {

// A CSS cubic-bezier easing from (0,0) to (1,1); a disabled curve is linear.
struct TimingCurve {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    bool enabled = false;
    friend bool operator==(const TimingCurve&, const TimingCurve&) = default;
};

// The eased progress for the linear progress x.
double solve_curve(const TimingCurve& curve, double x);

// "cubic-bezier(x1, y1, x2, y2)"; anything else, keywords included, gives the linear curve.
TimingCurve parse_cubic_bezier(std::string_view text);

// "500ms", "0.5s" or a bare number of milliseconds; 0 when no number leads the text.
double parse_duration(std::string_view text);

}  // namespace Pelora
