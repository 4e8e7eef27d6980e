#pragma once

// One change between two successive render trees, applied in order by the view.

#include <cstdint>
#include <string>

#include "model/render_node.h"

namespace Pelora {

struct RenderPatch {
    enum Op : std::int32_t { Insert = 0, Remove = 1, Update = 2, Replace = 3, SetValue = 4 };

    Op op = Insert;
    std::string path;
    std::string parent_path;  // Insert and Replace; empty for the root
    std::int32_t index = 0;   // Insert: position among the parent's new children; Replace: 0
    // Insert/Replace: the whole new subtree; Update: the node without children;
    // SetValue: a default node whose text is the value; Remove: a default node.
    RenderNode node;
};

}  // namespace Pelora
