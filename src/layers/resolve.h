#pragma once

#include "layers/tree.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Layers {

// Resolves `base` from `reference` for the layer and every layer below it.
void resolve_bases(LLayer& layer);
// Copies inherited attributes and child layers in, once per layer.
void apply_inheritance(LLayer& layer);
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

} // namespace Layers
