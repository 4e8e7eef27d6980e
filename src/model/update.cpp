// Incremental render: re-evaluate every node against the node of the previous tree at the same
// path, patch the old node in place and report the difference.

#include "model/update.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/diff.h"

namespace Pelora {
namespace {

// Sibling lists this short are checked by scanning, which beats hashing.
constexpr std::size_t small_list = 16;

template <typename NameOf> bool names_unique(std::size_t count, NameOf name_of)
{
    if (count <= small_list) {
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t j = i + 1; j < count; ++j)
                if (name_of(i) == name_of(j))
                    return false;
        return true;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!seen.insert(name_of(i)).second)
            return false;
    return true;
}

void swap_own_fields(RenderNode& a, RenderNode& b)
{
    std::swap(a.text, b.text);
    std::swap(a.style, b.style);
    std::swap(a.options, b.options);
    std::swap(a.selected, b.selected);
}

} // namespace

RenderWorkspace::Level& RenderWorkspace::level(std::size_t depth)
{
    while (levels.size() <= depth)
        levels.emplace_back();
    return levels[depth];
}

Updater::Updater(Evaluator& evaluator, RenderWorkspace& workspace, std::vector<RenderPatch>& patches)
    : evaluator_(evaluator), workspace_(workspace), patches_(patches)
{
}

void Updater::update_root(RenderNode& old_root, const Layers::LLayer* layer, StateStack& states)
{
    const std::size_t base = states.size();
    RenderNode& own = workspace_.level(0).single;
    evaluator_.own_fields(own, layer, layer->name(), old_root.path, states, ItemContext(), nullptr);
    evaluator_.record(own, ItemContext());
    update(old_root, own, layer, states, ItemContext(), 1);
    states.resize(base);
}

void Updater::update(RenderNode& old_node, RenderNode& own, const Layers::LLayer* layer, StateStack& states,
                     const ItemContext& context, std::size_t depth)
{
    const ChildMode mode = Evaluator::child_mode(own);
    if (own.kind != old_node.kind) {
        // A kind change replaces the whole subtree; nothing below is compared.
        own.children.clear();
        evaluator_.build_children(own, layer, states, context, nullptr);
        patches_.push_back({RenderPatch::Replace, own.path, parent_of(own.path), 0, own});
        std::swap(old_node, own);
        own.children.clear();
        return;
    }
    if (nodes_differ(old_node, own)) {
        patches_.push_back({RenderPatch::Update, own.path, {}, 0, without_children(own)});
        swap_own_fields(old_node, own);
    } else if (old_node.style.text != own.style.text || old_node.style.visible != own.style.visible ||
               old_node.style.bind != own.style.bind ||
               old_node.style.viewport_height != own.style.viewport_height) {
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

void Updater::rebuild_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                               const ItemContext& context)
{
    RenderNode fresh;
    fresh.path = node.path;
    fresh.style.bind = node.style.bind;
    evaluator_.build_children(fresh, layer, states, context, nullptr);
    Differ(patches_).compare_children(node, fresh);
    node.children = std::move(fresh.children);
}

void Updater::update_layer_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                                    const ItemContext& context, std::size_t depth)
{
    const auto& layers = evaluator_.cache().child_layers(layer);
    RenderWorkspace::Level& level = workspace_.level(depth);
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
        pending.pushed.assign(states.begin() + static_cast<std::ptrdiff_t>(base), states.end());
        states.resize(base);
        pending.layer = layers[i];
        if (pending.own.style.visible)
            level.visible.push_back(i);
    }
    const auto& visible = level.visible;
    auto new_name = [&](std::size_t k) -> std::string_view { return level.pending[visible[k]].own.name; };
    auto old_name = [&](std::size_t k) -> std::string_view { return node.children[k].name; };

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

    std::unordered_map<std::string_view, std::size_t> old_index;
    for (std::size_t k = 0; k < node.children.size(); ++k)
        old_index.emplace(old_name(k), k);
    std::unordered_set<std::string_view> kept;
    for (std::size_t k = 0; k < visible.size(); ++k)
        kept.insert(new_name(k));
    Differ differ(patches_);
    for (const auto& old_child : node.children)
        if (!kept.count(old_child.name))
            differ.remove(old_child);
    std::vector<RenderNode> children;
    children.reserve(visible.size());
    for (std::size_t k = 0; k < visible.size(); ++k) {
        auto& pending = level.pending[visible[k]];
        auto match = old_index.find(pending.own.name);
        if (match != old_index.end()) {
            children.push_back(std::move(node.children[match->second]));
            descend(children.back(), pending, true);
        } else {
            descend(children.emplace_back(), pending, false);
            differ.insert(node, children.back(), k);
        }
    }
    node.children = std::move(children);
}

void Updater::update_list_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                                   std::size_t depth)
{
    const PApp& app = evaluator_.app();
    const auto& templates = evaluator_.cache().child_layers(layer);
    const std::string list_name = Evaluator::list_name(node);
    auto list = app.lists.find(list_name);
    if (templates.empty() || list == app.lists.end() || list->second.empty()) {
        Differ differ(patches_);
        for (const auto& old_child : node.children)
            differ.remove(old_child);
        node.children.clear();
        return;
    }
    const Layers::LLayer* item_template = templates[0];
    const Layers::LLayer* separator = templates.size() > 1 ? templates[1] : nullptr;
    const auto& entries = list->second;
    const std::size_t count = entries.size();
    RenderWorkspace::Level& level = workspace_.level(depth);
    RenderNode& own = level.single;
    const ItemContext no_item;

    // Whether the separator after entry i is shown. Without node states of their own, every
    // separator has the same style and bindings, so one evaluation answers for all of them.
    auto separator_path = [&](std::size_t i) -> const std::string& {
        level.path.assign(node.path).append("/").append(entries[i].id).append(":sep");
        return level.path;
    };
    bool shared_visibility = false;
    bool separators_shown = false;
    auto separator_shown = [&](std::size_t i) {
        if (!separator || i + 1 >= count)
            return false;
        if (shared_visibility)
            return separators_shown;
        const std::size_t base = states.size();
        evaluator_.own_fields(own, separator, "", separator_path(i), states, no_item, nullptr);
        states.resize(base);
        if (app.node_states.empty()) {
            shared_visibility = true;
            separators_shown = own.style.visible;
        }
        return own.style.visible;
    };

    // Compare the new sequence of names with the old one without building it.
    auto is_separator_of = [](const std::string& name, const std::string& id) {
        return name.size() == id.size() + 4 && name.compare(0, id.size(), id) == 0 &&
               name.compare(id.size(), 4, ":sep") == 0;
    };
    bool same_order = true;
    std::size_t position = 0;
    for (std::size_t i = 0; same_order && i < count; ++i) {
        if (position >= node.children.size() || node.children[position].name != entries[i].id) {
            same_order = false;
            break;
        }
        ++position;
        if (separator_shown(i)) {
            if (position >= node.children.size() ||
                !is_separator_of(node.children[position].name, entries[i].id)) {
                same_order = false;
                break;
            }
            ++position;
        }
    }
    same_order = same_order && position == node.children.size();

    auto& verdict = workspace_.unique_children[node.path];
    const bool known_unique = same_order && verdict.unique && verdict.stamp + 1 == workspace_.stamp;
    const bool unique =
        known_unique || names_unique(node.children.size(), [&](std::size_t k) -> std::string_view {
            return node.children[k].name;
        });
    if (!same_order || !unique) {
        // Entries were added, removed, reordered or repeat their ids: match by the full rules.
        rebuild_children(node, layer, states, ItemContext());
        verdict.unique = names_unique(
            node.children.size(), [&](std::size_t k) -> std::string_view { return node.children[k].name; });
        verdict.stamp = workspace_.stamp;
        return;
    }
    verdict.unique = true;
    verdict.stamp = workspace_.stamp;

    const std::size_t base = states.size();
    position = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ListEntry& entry = entries[i];
        if (i == 0)
            states.emplace_back("First");
        if (i + 1 == count)
            states.emplace_back("Last");
        const ItemContext context{&entry.fields, list_name, entry.id};
        RenderNode& item = node.children[position++];
        const std::size_t item_base = states.size();
        evaluator_.own_fields(own, item_template, entry.id, item.path, states, context, nullptr);
        evaluator_.record(own, context);
        update(item, own, item_template, states, context, depth + 1);
        states.resize(item_base);
        states.resize(base);
        if (separator_shown(i)) {
            RenderNode& sep = node.children[position++];
            evaluator_.own_fields(own, separator, sep.name, sep.path, states, no_item, nullptr);
            evaluator_.record(own, no_item);
            update(sep, own, separator, states, no_item, depth + 1);
            states.resize(base);
        }
    }
}

} // namespace Pelora
