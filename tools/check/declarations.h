#pragma once

// What a style file declares, with the line of each declaration: the layers (with their bases)
// and the attributes (with their values), under the names the layer tree gives them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layers/flat_syntax.h"

namespace Pelora::Check {

// A literal text value or a link, as written in one place of a declaration.
struct DeclaredValue {
    std::optional<std::string> text;  // a string literal
    std::optional<std::string> link;  // a reference, as the link path the tree stores
};

struct AttributeDeclaration {
    std::int64_t line = 0;
    std::string layer;                  // path of the layer that holds it, as find_layer reads it
    std::string name;                   // full name: group + "." + name
    std::vector<DeclaredValue> values;  // the plain value first, then every state value
};

struct LayerDeclaration {
    std::int64_t line = 0;
    std::string path;
    std::optional<std::string> base;  // the `<<` reference
};

struct Declarations {
    std::vector<LayerDeclaration> layers;
    std::vector<AttributeDeclaration> attributes;
};

// Walks a parsed file applied under the layer `target` ("Pelora", or empty for the root).
Declarations collect_declarations(const Layers::FlatFile& file, const std::string& target);

}  // namespace Pelora::Check
