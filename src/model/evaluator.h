#pragma once

// The evaluation of one node and of fresh subtrees, shared by build_tree and by the incremental
// render, which re-evaluates every node but keeps the nodes of the previous tree where it can.

#include <string>
#include <string_view>
#include <vector>

#include "model/app.h"
#include "model/book_log.h"
#include "model/style_cache.h"

namespace Pelora {

using StateStack = std::vector<std::string>;
struct RenderWorkspace;

enum class ChildMode { Layers, List, ThemeList };

class Evaluator {
public:
    // List bindings and check boxes go to `log` in evaluation order, not into the model's maps.
    Evaluator(PApp& app, StyleCache& cache, BookLog& log);

    // Sets every field of `node` but its children. Pushes the node's own states onto `states`,
    // where its children expect them; the caller pops them.
    void own_fields(RenderNode& node, const Layers::LLayer* layer, std::string_view name,
                    std::string_view path, StateStack& states, const ItemContext& context,
                    const Layers::Theme* theme_item);
    // Bookkeeping of a node that is part of the new tree (list bindings, check boxes, viewport
    // heights, combo options); may adjust the node.
    void record(RenderNode& node, const ItemContext& context);

    // A fresh subtree. Without `always`, an invisible node is left unfinished and false returned,
    // so the caller drops it.
    bool build_node(RenderNode& node, const Layers::LLayer* layer, std::string_view name,
                    std::string_view path, StateStack& states, const ItemContext& context,
                    const Layers::Theme* theme_item, bool always);
    // Fresh children of a node whose own fields are set, with the states own_fields left.
    void build_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                        const ItemContext& context, const Layers::Theme* theme_item);

    static ChildMode child_mode(const RenderNode& node);
    // The name after "List:" in the node's bind.
    static std::string list_name(const RenderNode& node);

    // Fresh list nodes leave in `workspace` the memos the incremental render keeps, so that the
    // render after them can keep their unchanged items.
    void leave_memos(RenderWorkspace& workspace) { memos_ = &workspace; }

    PApp& app() { return app_; }
    StyleCache& cache() { return cache_; }
    BookLog& log() { return log_; }

    // Running counts over the nodes recorded so far, so that a caller can tell what a subtree
    // held: nodes whose children come from model data beyond their own path (lists and theme
    // lists), and nodes with viewport heights.
    std::size_t data_bound() const { return data_bound_; }
    std::size_t viewports() const { return viewports_; }

private:
    void apply_binds(RenderNode& node, const ItemContext& context, const Layers::Theme* theme_item);
    void build_layer_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                              const ItemContext& context, const Layers::Theme* theme_item);
    void build_list_items(const Layers::LLayer* layer, RenderNode& node, StateStack& states);
    void build_theme_items(const Layers::LLayer* layer, RenderNode& node, StateStack& states);

    PApp& app_;
    StyleCache& cache_;
    BookLog& log_;
    RenderWorkspace* memos_ = nullptr;
    const Layers::Theme* active_ = nullptr;
    std::size_t data_bound_ = 0;
    std::size_t viewports_ = 0;
};

}  // namespace Pelora
