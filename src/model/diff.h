#pragma once

// Comparison of an old and a new render tree into patches, in the order the view applies them.

#include <string>
#include <vector>

#include "model/patch.h"

namespace Pelora {

// Every field but the children, for the Update test.
bool nodes_differ(const RenderNode& a, const RenderNode& b);
RenderNode without_children(const RenderNode& node);
// Everything before the last "/", or empty.
std::string parent_of(const std::string& path);

class Differ {
public:
    explicit Differ(std::vector<RenderPatch>& patches) : patches_(patches) {}

    // Two nodes of the same path.
    void compare(const RenderNode& old_node, const RenderNode& new_node);
    // Only the children of two nodes of the same path: Removes, then each child's patches.
    void compare_children(const RenderNode& old_node, const RenderNode& new_node);

    void remove(const RenderNode& old_child);
    void insert(const RenderNode& parent, const RenderNode& child, std::size_t index);

private:
    void compare_few(const RenderNode& old_node, const RenderNode& new_node);
    void compare_many(const RenderNode& old_node, const RenderNode& new_node);

    std::vector<RenderPatch>& patches_;
};

}  // namespace Pelora
