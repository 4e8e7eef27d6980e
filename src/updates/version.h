#pragma once

// Ordering of release versions: Semantic Versioning 2.0.0 precedence, made lenient so that the
// versions people actually publish ("v2.1", "1.x.0") still compare sensibly.

#include <string_view>

namespace Pelora {

// Negative, zero or positive as `a` is older than, equal to or newer than `b`. A leading "v" or
// "V" and build metadata after "+" are ignored; core pieces that are empty, missing or not all
// digits count as 0. Numbers of any length compare exactly (no overflow).
int compare_versions(std::string_view a, std::string_view b);

}  // namespace Pelora
