// libFuzzer target: any bytes as a theme file, parsed and activated on a small style tree.
#include "layers_exercise.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!LayersFuzz::exercise_theme(std::string(reinterpret_cast<const char*>(data), size)))
        std::abort();
    return 0;
}
