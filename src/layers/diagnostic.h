#pragma once

#include <cstdint>
#include <string>

namespace Layers {

// A fault found in a style file: where it is and what is wrong, without the file name.
struct Diagnostic {
    std::int64_t line = 0;
    std::string message;

    bool operator==(const Diagnostic&) const = default;
};

}  // namespace Layers
