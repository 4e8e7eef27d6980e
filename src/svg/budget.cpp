// The bound on how much a document's animations may hold.
#include "svg/importers.h"

namespace Pelora {

// Two key times with two six-number values, and no curves, path or name, weigh 32 + 2 + 2 * 7 =
// 48.
std::size_t animation_weight(const SvgAnimation& animation)
{
    std::size_t weight = 32 + animation.key_times.size() + animation.curves.size() * 4 +
                         animation.path_points.size() * 3 + animation.attribute_name.size() / 8;
    for (const auto& values : animation.values)
        weight += 1 + values.size();
    return weight;
}

bool add_animation(SvgDocument& document, SvgAnimation animation)
{
    const std::size_t weight = animation_weight(animation);
    // While the total grows only here it stays within the maximum, so this unsigned subtraction
    // cannot wrap. A refusal leaves the document unchanged.
    if (weight > max_animation_weight - document.animation_weight)
        return false;
    document.animation_weight += weight;
    document.animations.push_back(std::move(animation));
    return true;
}

}  // namespace Pelora
