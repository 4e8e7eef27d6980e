// Hostile SVG text: scanning, both importers and a few frames must never crash, hang or break the
// document's invariants. The same entry replays the committed corpus in the normal test suite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz_require.h"
#include "svg/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Pelora::AnimatedSvg svg(std::string(reinterpret_cast<const char*>(data), size));
    // Equal sizes let the offsets below be checked against the input size.
    require(svg.source().size() == size);

    const auto element_count = static_cast<std::int64_t>(svg.elements().size());
    for (const auto& element : svg.elements()) {
        // An element must start on a real byte, while its ends may equal the size, as for one that
        // runs to the last byte.
        require(element.start < size && element.name_end <= size && element.end <= size);
        // Here -1 is the one accepted parent that is not an index into the elements.
        require(element.parent >= -1 && element.parent < element_count);
        for (const auto& attribute : element.attributes) {
            require(!attribute.name.empty() && attribute.value_begin <= attribute.value_end);
            require(attribute.value_end <= size);
        }
    }
    for (const auto& animation : svg.animations()) {
        require(animation.target >= 0 && animation.target < element_count);
        // Each value needs its own key time, and a single value would leave no interval to move
        // across.
        require(animation.key_times.size() == animation.values.size() && animation.values.size() >= 2);
        require(animation.path_points.size() == animation.path_lengths.size());
    }
    for (const auto index : svg.removals())
        require(index >= 0 && index < element_count);

    // NaN compares false with every number, so it can slip past range checks that the negative and
    // huge times would trip.
    const double times[] = {0, 16, 500, 2500.5, -40, 1e300, std::numeric_limits<double>::quiet_NaN()};
    for (const double t : times) {
        const std::string frame = svg.render_at(t);
        if (!svg.is_animated() && svg.animations().empty() && svg.removals().empty())
            require(frame == svg.source());
    }
    return 0;
}
