#pragma once

// Names that declarations of the parser's flat form stand for, as the application step and the
// public expansion helpers of apply.h compute them.

#include "layers/flat_syntax.h"

#include <string>
#include <string_view>
#include <vector>

namespace Layers {

// group + "." + name, or the name alone when there is no group.
std::string full_name(std::string_view group, std::string_view name);

// Every name a compound stands for, in product order; a compound without words gives none.
std::vector<std::string> expand_flat(const FlatFile& file, const FlatCompound& compound);

// True when every word has exactly one alternative, so the compound (or every compound of the
// name) stands for at most one name.
bool is_plain(const FlatFile& file, const FlatCompound& compound);
bool is_plain(const FlatFile& file, const FlatName& name);

// The one name of a plain compound, empty when it stands for none (as expand_flat would give).
std::string plain_name(const FlatFile& file, const FlatCompound& compound);

// A reference as a path: each traversal piece followed by "/", then the full name.
std::string flatten_flat_reference(const FlatFile& file, const FlatName& reference);

}  // namespace Layers
