#pragma once
// A broken invariant must stop the fuzzer with a crash it records, in every build type.
#include <cstdlib>

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}
