// Incremental render: re-evaluate every node against the node of the previous tree at the same
// path, patch the old node in place and report the difference.

#include "model/incremental_render.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/diff.h"

namespace Pelora {
namespace {

// Swapping rather than copying hands the old strings and style to the scratch node for reuse.
// Name, path, kind and children stay where they are, so both nodes must already agree on path and
// kind.
void swap_own_fields(RenderNode& a, RenderNode& b)
{
    std::swap(a.text, b.text);
    std::swap(a.style, b.style);
    a.swap_choice(b);
}

}  // namespace

// Levels are added on demand and never dropped. Because `levels` is a deque, adding one at the end
// leaves references to the others valid, and update_layer_children relies on this: it holds its
// level while deeper calls add more.
RenderWorkspace::Level& RenderWorkspace::level(std::size_t depth)
{
    while (levels.size() <= depth)
        levels.emplace_back();
    return levels[depth];
}

void RenderWorkspace::begin_render(const PApp& app)
{
    ++stamp;
    watch.scan(app);
    // A list missed by the last render can never be reused again; nothing points into it yet.
    for (auto it = lists.begin(); it != lists.end();) {
        // With the stamp now at 7, a list last visited at 6 stays, and one last visited at 5 goes.
        if (it->second.stamp + 1 < stamp)
            it = lists.erase(it);
        else
            ++it;
    }
}

IncrementalRender::IncrementalRender(Evaluator& evaluator, RenderWorkspace& workspace,
                                     std::vector<RenderPatch>& patches)
    : evaluator_(evaluator), workspace_(workspace), patches_(patches)
{
}

void IncrementalRender::update_root(RenderNode& old_root, const Layers::LLayer* layer, StateStack& states)
{
    const std::size_t base = states.size();
    RenderNode& own = workspace_.level(0).single;
    // The root's new fields are built in level 0, and its children use level 1 onwards. record
    // comes before update because it may adjust the node that update compares.
    evaluator_.own_fields(own, layer, layer->name(), old_root.path, states, ItemContext(), nullptr);
    evaluator_.record(own, ItemContext());
    update(old_root, own, layer, states, ItemContext(), 1);
    states.resize(base);
}

void IncrementalRender::update(RenderNode& old_node, RenderNode& own, const Layers::LLayer* layer,
                               StateStack& states, const ItemContext& context, std::size_t depth)
{
    // Read before swap_own_fields can replace the new fields in `own` with the old ones.
    const ChildMode mode = Evaluator::child_mode(own);
    if (own.kind != old_node.kind) {
        // A kind change replaces the whole subtree; nothing below is compared.
        own.children.clear();
        evaluator_.build_children(own, layer, states, context, nullptr);
        // The patch takes its copy of the finished subtree before the swap; afterwards `own` holds
        // the old subtree, which is then cleared from the scratch node.
        patches_.push_back({RenderPatch::Replace, own.path, parent_of(own.path), 0, own});
        std::swap(old_node, own);
        own.children.clear();
        return;
    }
    if (nodes_differ(old_node, own)) {
        // The patch is made first, since the swap takes the new fields out of `own`. From then on
        // `old_node` carries them, and the child updates below read them from there.
        patches_.push_back({RenderPatch::Update, own.path, {}, 0, without_children(own)});
        swap_own_fields(old_node, own);
    } else if (old_node.style->visible != own.style->visible || old_node.style->bind != own.style->bind ||
               old_node.style->viewport_height != own.style->viewport_height) {
        // Fields outside the comparison still belong to the new tree.
        swap_own_fields(old_node, own);
    }
    switch (mode) {
    case ChildMode::Layers:
        update_layer_children(old_node, layer, states, context, depth);
        break;
    case ChildMode::List:
        update_list_children(old_node, layer, states, depth);
        break;
    case ChildMode::ThemeList:
        rebuild_children(old_node, layer, states, context);
        break;
    }
}

void IncrementalRender::rebuild_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                                         const ItemContext& context)
{
    RenderNode fresh;
    fresh.path = node.path;
    fresh.style = node.style;  // the children depend on its binding only
    evaluator_.build_children(fresh, layer, states, context, nullptr);
    // The comparison needs both sets of children whole, so the fresh ones are moved in only
    // afterwards.
    Differ(patches_).compare_children(node, fresh);
    node.children = std::move(fresh.children);
}

void IncrementalRender::update_layer_children(RenderNode& node, const Layers::LLayer* layer,
                                              StateStack& states, const ItemContext& context,
                                              std::size_t depth)
{
    const auto& layers = evaluator_.cache().child_layers(layer);
    RenderWorkspace::Level& level = workspace_.level(depth);
    // The slots only grow, so their storage survives from render to render. Some may hold data of
    // an earlier node; only those listed in `level.visible` belong to this pass.
    if (level.pending.size() < layers.size())
        level.pending.resize(layers.size());
    const PApp& app = evaluator_.app();

    // Evaluate every child first: which of them are visible decides what vanished.
    level.visible.clear();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        auto& pending = level.pending[i];
        level.path.assign(node.path).append("/").append(layers[i]->name());
        if (!app.hidden.empty() && app.hidden.count(level.path))
            continue;
        const std::size_t base = states.size();
        evaluator_.own_fields(pending.own, layers[i], layers[i]->name(), level.path, states, context,
                              nullptr);
        // The states a child adds are set aside and popped, so that its siblings are evaluated on
        // the parent's states alone; descend pushes them again for the child's own subtree.
        pending.pushed.assign(states.begin() + static_cast<std::ptrdiff_t>(base), states.end());
        states.resize(base);
        pending.layer = layers[i];
        if (pending.own.style->visible)
            level.visible.push_back(i);
    }
    const auto& visible = level.visible;
    auto new_name = [&](std::size_t k) -> std::string_view { return level.pending[visible[k]].own.name; };
    auto old_name = [&](std::size_t k) -> std::string_view { return node.children[k].name; };

    // Finishes one visible child with its states back in place: a matched one is updated against
    // its old node, a new one takes the evaluated fields and gets fresh children. Recording
    // happens here and not in the loop above, so invisible children leave no records.
    auto descend = [&](RenderNode& target, RenderWorkspace::Pending& pending, bool matched) {
        const std::size_t base = states.size();
        states.insert(states.end(), pending.pushed.begin(), pending.pushed.end());
        evaluator_.record(pending.own, context);
        if (matched) {
            update(target, pending.own, pending.layer, states, context, depth + 1);
        } else {
            target = std::move(pending.own);
            evaluator_.build_children(target, pending.layer, states, context, nullptr);
        }
        states.resize(base);
    };

    bool same_order = visible.size() == node.children.size();
    for (std::size_t k = 0; same_order && k < visible.size(); ++k)
        same_order = new_name(k) == old_name(k);
    // In the same order the old names equal the new ones, so checking the new ones covers both.
    const bool unique = names_unique(visible.size(), new_name) &&
                        (same_order || names_unique(node.children.size(), old_name));
    if (!unique) {
        // Repeated names follow the full matching rules; such lists are rare and small.
        RenderNode fresh;
        fresh.path = node.path;
        fresh.children.reserve(visible.size());
        for (std::size_t k = 0; k < visible.size(); ++k)
            descend(fresh.children.emplace_back(), level.pending[visible[k]], false);
        Differ(patches_).compare_children(node, fresh);
        node.children = std::move(fresh.children);
        return;
    }
    if (same_order) {
        for (std::size_t k = 0; k < visible.size(); ++k)
            descend(node.children[k], level.pending[visible[k]], true);
        return;
    }

    // Finds an old child's position by its name; names are unique here, so each has one entry.
    std::unordered_map<std::string_view, std::size_t> old_index;
    for (std::size_t k = 0; k < node.children.size(); ++k)
        old_index.emplace(old_name(k), k);
    std::unordered_set<std::string_view> kept;
    for (std::size_t k = 0; k < visible.size(); ++k)
        kept.insert(new_name(k));
    Differ differ(patches_);
    // Removals go out before insertions, so that insert positions fit the list as it then stands.
    // From A, B, C to A, D, C, B is removed first and D is then inserted at 1, between A and C.
    // `kept` views names in the pending slots, so it is used before descend can move them away.
    for (const auto& old_child : node.children)
        if (!kept.count(old_child.name))
            differ.remove(old_child);
    std::vector<RenderNode> children;
    children.reserve(visible.size());
    for (std::size_t k = 0; k < visible.size(); ++k) {
        auto& pending = level.pending[visible[k]];
        auto match = old_index.find(pending.own.name);
        if (match != old_index.end()) {
            // The old node moves to its new place first and is then patched there, keeping its
            // subtree.
            children.push_back(std::move(node.children[match->second]));
            descend(children.back(), pending, true);
        } else {
            descend(children.emplace_back(), pending, false);
            // Reported after descend, when the new child's subtree is complete; `k` is its
            // position among the visible children.
            differ.insert(node, children.back(), k);
        }
    }
    // The old vector goes here, and with it the removed children and the emptied places of the
    // moved ones.
    node.children = std::move(children);
}

}  // namespace Pelora
