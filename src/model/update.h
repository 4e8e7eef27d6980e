#pragma once

// The incremental render: the previous tree is re-evaluated node by node and brought up to date in
// place, and the patches come out as the comparison of the two trees would give them. Only nodes
// that are new, or whose kind changed, are built from scratch.

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/evaluator.h"
#include "model/patch.h"

namespace Pelora {

// Scratch storage kept by the model between renders, so that a render of an unchanged interface
// reuses the same strings and vectors instead of allocating new ones.
struct RenderWorkspace {
    struct Pending {
        RenderNode own;    // the child's fields without children
        StateStack pushed; // the states it adds for its own children
        const Layers::LLayer* layer = nullptr;
        bool visible = false;
    };
    struct Level {
        std::vector<Pending> pending;
        std::vector<std::size_t> visible;
        RenderNode single;
        std::string path;
    };
    struct Verdict {
        bool unique = false;
        std::uint64_t stamp = 0;
    };

    Level& level(std::size_t depth);

    std::deque<Level> levels;
    // Whether the children of a list node had unique names, as found by the render of `stamp`.
    std::unordered_map<std::string, Verdict> unique_children;
    std::uint64_t stamp = 0;
};

class Updater {
public:
    Updater(Evaluator& evaluator, RenderWorkspace& workspace, std::vector<RenderPatch>& patches);

    // Brings `old_root`, the last tree, up to the root layer's new evaluation.
    void update_root(RenderNode& old_root, const Layers::LLayer* layer, StateStack& states);

private:
    // `own` holds the new fields of `old_node` (recorded), with its states pushed.
    void update(RenderNode& old_node, RenderNode& own, const Layers::LLayer* layer, StateStack& states,
                const ItemContext& context, std::size_t depth);
    void update_layer_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                               const ItemContext& context, std::size_t depth);
    void update_list_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                              std::size_t depth);
    // Replaces the children of `node` by fresh ones, compared with the old ones by the full rules.
    void rebuild_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                          const ItemContext& context);

    Evaluator& evaluator_;
    RenderWorkspace& workspace_;
    std::vector<RenderPatch>& patches_;
};

} // namespace Pelora
