#pragma once

#include "layers/syntax.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Layers {

class LLayer;
struct FlatFile;

// Every name a compound stands for, in product order; a compound without words gives none.
std::vector<std::string> expand_compound(const Compound& compound);

struct ExpandedName {
    std::vector<std::string> traversal;
    std::string full_name;  // group + "." + name, or the name alone
    std::int64_t line = 0;
};

// Every (traversal, full name, line) a declaration name stands for.
std::vector<ExpandedName> expand_decl_name(const DeclName& name);

// A reference as a path: each traversal piece followed by "/", then the full name.
std::string flatten_reference(const Reference& reference);

// Applies the declarations of one parsed file to `target`, in source order.
void apply_file(const LayerDecl& file, LLayer& target);
// The same for the parser's compact form (Parser::parse_flat).
void apply_file(const FlatFile& file, LLayer& target);

}  // namespace Layers
