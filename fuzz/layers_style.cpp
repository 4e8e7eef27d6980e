// libFuzzer target: any bytes as a style file, through lexing, parsing, application, resolution
// and computed style.
#include "layers_exercise.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!LayersFuzz::exercise_style(std::string(reinterpret_cast<const char*>(data), size)))
        std::abort();
    return 0;
}
