#pragma once

#include "layers/tree.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Layers {

// Resolves `base` from `reference` for the layer and every layer below it.
void resolve_bases(LLayer& layer);
// Copies inherited attributes and child layers in, once per layer.
void apply_inheritance(LLayer& layer);

// How many objects inheritance may still copy in. Layers that inherit from layers holding several
// inheriting copies would otherwise multiply a small file into an unbounded tree; past the limit
// copying stops and one "layers." line reports it.
struct InheritanceBudget {
    std::int64_t limit = 0;
    std::int64_t used = 0;
    bool reported = false;
    // Inherited attributes that read the same anywhere are read in place of copies; copying
    // them all gives the same results and is what the tests compare against.
    bool read_in_place = true;

    // A budget in proportion to the tree that is about to inherit.
    static InheritanceBudget for_tree(const LObject& tree);
};
void apply_inheritance(LLayer& layer, InheritanceBudget& budget);
// Resolves every attribute link below the layer; failures go to log_line.
void resolve_links(LLayer& layer);

// The value at the end of the attribute's resolved link chain.
const AttributeValue& effective_value(const LAttribute& attribute);

// State children by name in byte order; with inheritance also those of the same attribute along
// the base chain of its layer, own names shadowing inherited ones.
std::map<std::string, LAttribute*> state_children(const LAttribute& attribute, bool with_inherited);

// The most specific state child whose names are all active, the first by name on ties; or null.
LAttribute* select_state(const LAttribute& attribute, const std::vector<std::string>& active);

// The value seen under the active states, when it is of the asked kind.
std::optional<double> number_under(const LAttribute& attribute, const std::vector<std::string>& active);
std::optional<std::string> text_under(const LAttribute& attribute, const std::vector<std::string>& active);

}  // namespace Layers
