/*
 * Turns a moment in milliseconds into the numbers an animation shows then. A caller first maps the
 * time to a progress with progress_at and hands that to sample_values, which finds the surrounding
 * key times, eases the position between them and blends the two value vectors. Neither function
 * keeps state, so moments can be sampled in any order.
 */
#include "svg/animation.h"

#include <algorithm>
#include <cmath>

namespace Pelora {

double progress_at(const SvgAnimation& animation, double t_ms)
{
    const double duration = animation.duration_ms;
    if (duration <= 0)
        return 1.0;
    if (animation.repeat)
        return std::fmod(t_ms, duration) / duration;
    return std::min(t_ms / duration, 1.0);
}

ValueVector sample_values(const SvgAnimation& animation, double progress)
{
    const auto& keys = animation.key_times;
    const auto& values = animation.values;
    if (values.empty())
        return {};
    const std::size_t n = std::min(keys.size(), values.size());
    if (n < 2)
        return values.front();
    if (progress <= keys[0])
        return values[0];
    if (progress >= keys[n - 1])
        return values[n - 1];

    // With key times 0, 0.5, 1 and progress 0.75 the search stops at segment 1, and u is 0.5
    // before easing.
    std::size_t segment = 0;
    while (segment + 1 < n && !(progress <= keys[segment + 1]))
        ++segment;
    // Only a NaN progress or NaN key times find no segment; they show the last value.
    if (segment + 1 >= n)
        return values[n - 1];

    const double span = keys[segment + 1] - keys[segment];
    double u = span > 0 ? (progress - keys[segment]) / span : 0.0;
    if (segment < animation.curves.size())
        u = solve_curve(animation.curves[segment], u);

    const ValueVector& from = values[segment];
    const ValueVector& to = values[segment + 1];
    ValueVector result(std::min(from.size(), to.size()));
    for (std::size_t j = 0; j < result.size(); ++j)
        result[j] = from[j] + (to[j] - from[j]) * u;
    return result;
}

}  // namespace Pelora
