// One animated value of an SVG element and how it is sampled over time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "svg/geometry.h"
#include "svg/timing.h"

namespace Pelora {

enum class AnimationKind : std::int32_t {
    Rotate = 0,
    Translate = 1,
    Scale = 2,
    Matrix = 3,
    MotionPath = 4,
    Opacity = 5,
    Attribute = 6,
};

using ValueVector = std::vector<double>;

struct SvgAnimation {
    std::int32_t target = 0;  // element index
    AnimationKind kind = AnimationKind::Rotate;
    std::vector<double> key_times;    // progress values, normally ascending in 0..1
    std::vector<ValueVector> values;  // one per key time
    std::vector<TimingCurve> curves;  // per segment; missing ones are linear
    double duration_ms = 1000;
    bool repeat = true;
    bool additive = false;
    Affine base;                       // composed in front when additive
    std::string attribute_name;        // for Attribute
    bool enabled = true;               // a disabled animation always samples at progress 0
    std::vector<Point> path_points;    // flattened motion path
    std::vector<double> path_lengths;  // cumulative length at each path point
};

// Time in milliseconds to progress: repeating animations restart at every multiple of their
// duration, the others hold 1 after it; a duration of 0 or less is always at 1.
double progress_at(const SvgAnimation& animation, double t_ms);

// The value vector at a progress, interpolated component-wise between key times.
ValueVector sample_values(const SvgAnimation& animation, double progress);

}  // namespace Pelora
