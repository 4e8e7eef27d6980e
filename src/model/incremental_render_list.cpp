// The list part of the incremental render: list items and separators are matched with the old
// children by name, and each one whose inputs are provably those of the last render keeps its old
// subtree without being evaluated.

#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "model/diff.h"
#include "model/incremental_render.h"

namespace Pelora {
namespace {

using Fields = std::map<std::string, std::string>;

// Byte equality tuned for the short texts of ids and fields: overlapping word loads instead of a
// library call.
bool same_bytes(const char* a, const char* b, std::size_t size)
{
    auto word = [](const char* p) {
        std::uint64_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    auto half = [](const char* p) {
        std::uint32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    if (size >= 8 && size <= 16)
        return word(a) == word(b) && word(a + size - 8) == word(b + size - 8);
    if (size >= 4 && size < 8)
        return half(a) == half(b) && half(a + size - 4) == half(b + size - 4);
    if (size < 4) {
        for (std::size_t i = 0; i < size; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    return std::memcmp(a, b, size) == 0;
}

bool same_text(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

void append_size(std::string& out, std::size_t size)
{
    char bytes[sizeof size];
    std::memcpy(bytes, &size, sizeof size);
    out.append(bytes, sizeof size);
}

// Fields as one text of sized keys and values: a contiguous copy that is cheap to compare.
void flatten(const Fields& fields, std::string& out)
{
    out.clear();
    for (const auto& [key, value] : fields) {
        append_size(out, key.size());
        out += key;
        append_size(out, value.size());
        out += value;
    }
}

bool same_fields(const Fields& fields, std::string_view flat)
{
    auto take = [&](const std::string& text) {
        std::size_t size = 0;
        if (flat.size() < sizeof size)
            return false;
        std::memcpy(&size, flat.data(), sizeof size);
        flat.remove_prefix(sizeof size);
        if (size != text.size() || flat.size() < size || !same_bytes(flat.data(), text.data(), size))
            return false;
        flat.remove_prefix(size);
        return true;
    };
    for (const auto& [key, value] : fields)
        if (!take(key) || !take(value))
            return false;
    return flat.empty();
}

}  // namespace

void IncrementalRender::find_separators(RenderNode& node, const std::vector<ListEntry>& entries,
                                        const Layers::LLayer* separator, StateStack& states,
                                        RenderWorkspace::Level& level)
{
    const std::size_t count = entries.size();
    level.shown.assign(count, 0);
    if (!separator || count < 2)
        return;
    RenderNode& own = level.single;
    const ItemContext no_item;
    // Without node states of their own, every separator has the same style and bindings, so one
    // evaluation answers for all of them.
    const bool shared = !InputWatch::has_key_below(evaluator_.app().node_states, node.path);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (shared && i > 0) {
            level.shown[i] = level.shown[0];
            continue;
        }
        level.path.assign(node.path).append("/").append(entries[i].id).append(":sep");
        const std::size_t base = states.size();
        evaluator_.own_fields(own, separator, "", level.path, states, no_item, nullptr);
        states.resize(base);
        level.shown[i] = own.style.visible ? 1 : 0;
    }
}

void IncrementalRender::update_list_children(RenderNode& node, const Layers::LLayer* layer,
                                             StateStack& states, std::size_t depth)
{
    PApp& app = evaluator_.app();
    BookLog& log = evaluator_.log();
    const auto& templates = evaluator_.cache().child_layers(layer);
    const std::string list_name = Evaluator::list_name(node);
    auto list = app.lists.find(list_name);

    // The memo of this path is trusted only when the last render visited it on this very node
    // (which carries the mark the visit left, whatever paths the tree repeats), under the same
    // layer tree, global inputs, list and states. A second node of the same path in one render
    // leaves the memo alone: log entries of the first one point into it.
    ListMemo& memo = workspace_.lists[node.path];
    const std::uint64_t stamp = workspace_.stamp;
    const bool owner = memo.stamp != stamp;
    const bool visited_last =
        memo.stamp + 1 == stamp && memo.mark != 0 && RenderNodeMark::of(node) == memo.mark;
    const bool known_unique = owner && visited_last && memo.unique;
    const bool reuse = owner && visited_last && memo.epoch == evaluator_.cache().epoch() &&
                       memo.inputs == workspace_.watch.generation() && memo.list == list_name &&
                       memo.states == states && memo.units.size() == node.children.size();
    if (owner)
        memo.stamp = stamp;
    auto finish = [&](bool unique) {
        if (!owner)
            return;
        memo.unique = unique;
        memo.epoch = evaluator_.cache().epoch();
        memo.inputs = workspace_.watch.generation();
        memo.list = list_name;
        memo.states = states;
        memo.mark = ++workspace_.next_mark;
        RenderNodeMark::set(node, memo.mark);
    };
    auto old_name = [&](std::size_t k) -> std::string_view { return node.children[k].name; };

    if (templates.empty() || list == app.lists.end() || list->second.empty()) {
        Differ differ(patches_);
        for (const auto& old_child : node.children)
            differ.remove(old_child);
        node.children.clear();
        if (owner)
            memo.units.clear();
        finish(true);
        return;
    }
    const Layers::LLayer* item_template = templates[0];
    const Layers::LLayer* separator = templates.size() > 1 ? templates[1] : nullptr;
    const auto& entries = list->second;
    const std::size_t count = entries.size();
    RenderWorkspace::Level& level = workspace_.level(depth);
    find_separators(node, entries, separator, states, level);

    // One child at position k of the new children: entry i's item or separator, either the old node
    // of that name (matched) or a fresh one. A memo proves an old node current without evaluating.
    auto process = [&](std::size_t k, std::size_t i, bool is_separator, bool matched, std::string_view name) {
        RenderNode& child = node.children[k];
        const ListEntry& entry = entries[i];
        const bool first = !is_separator && i == 0;
        const bool last = !is_separator && i + 1 == count;
        UnitMemo* unit = owner ? &memo.units[k] : nullptr;
        if (reuse && matched && unit->valid && unit->separator == is_separator && unit->first == first &&
            unit->last == last && !workspace_.watch.touches(child.path) &&
            (is_separator || same_fields(entry.fields, unit->fields))) {
            log.add_unit(unit->book);
            if (unit->viewport)
                app.has_viewport_heights = true;
            ++workspace_.units_reused;
            return;
        }
        ++workspace_.units_evaluated;
        const std::size_t mark = log.size();
        const std::size_t data_bound = evaluator_.data_bound();
        const std::size_t viewports = evaluator_.viewports();
        const std::size_t base = states.size();
        if (first)
            states.emplace_back("First");
        if (last)
            states.emplace_back("Last");
        const ItemContext context =
            is_separator ? ItemContext() : ItemContext{&entry.fields, list_name, entry.id};
        const Layers::LLayer* child_layer = is_separator ? separator : item_template;
        if (matched) {
            RenderNode& own = level.single;
            evaluator_.own_fields(own, child_layer, name, child.path, states, context, nullptr);
            evaluator_.record(own, context);
            update(child, own, child_layer, states, context, depth + 1);
        } else {
            level.path.assign(node.path).append("/").append(name);
            evaluator_.build_node(child, child_layer, name, level.path, states, context, nullptr, true);
            Differ(patches_).insert(node, child, k);
        }
        states.resize(base);
        if (!unit)
            return;
        // A subtree that reads lists or themes is always evaluated.
        if (evaluator_.data_bound() != data_bound || !log.fold(mark, unit->book, workspace_.next_book_id)) {
            unit->valid = false;
            return;
        }
        unit->valid = true;
        unit->separator = is_separator;
        unit->first = first;
        unit->last = last;
        unit->viewport = evaluator_.viewports() != viewports;
        if (is_separator)
            unit->fields.clear();
        else
            flatten(entry.fields, unit->fields);
    };

    // Compare the new sequence of names with the old one without building it.
    auto is_separator_of = [](const std::string& name, const std::string& id) {
        return name.size() == id.size() + 4 && same_bytes(name.data(), id.data(), id.size()) &&
               same_bytes(name.data() + id.size(), ":sep", 4);
    };
    bool same_order = true;
    std::size_t position = 0;
    for (std::size_t i = 0; same_order && i < count; ++i) {
        if (position >= node.children.size() || !same_text(node.children[position].name, entries[i].id)) {
            same_order = false;
            break;
        }
        ++position;
        if (level.shown[i]) {
            if (position >= node.children.size() ||
                !is_separator_of(node.children[position].name, entries[i].id)) {
                same_order = false;
                break;
            }
            ++position;
        }
    }
    same_order = same_order && position == node.children.size();

    if (same_order && (known_unique || names_unique(node.children.size(), old_name))) {
        if (owner && memo.units.size() != node.children.size()) {
            memo.units.clear();
            memo.units.resize(node.children.size());
        }
        position = 0;
        for (std::size_t i = 0; i < count; ++i) {
            process(position, i, false, true, node.children[position].name);
            ++position;
            if (level.shown[i]) {
                process(position, i, true, true, node.children[position].name);
                ++position;
            }
        }
        finish(true);
        return;
    }

    if (!same_order) {
        // Entries were added, removed or reordered: match the children by name, as the full
        // comparison does. Children before and after the stretch that changed stay in place.
        auto& plan = level.plan;    // entry and whether a separator, by new position
        auto& names = level.names;  // separator names, by new position
        plan.clear();
        for (std::size_t i = 0; i < count; ++i) {
            plan.push_back({i, false});
            if (level.shown[i])
                plan.push_back({i, true});
        }
        const std::size_t new_count = plan.size();
        const std::size_t old_count = node.children.size();
        if (names.size() < new_count)
            names.resize(new_count);
        for (std::size_t k = 0; k < new_count; ++k)
            if (plan[k].second)
                names[k].assign(entries[plan[k].first].id).append(":sep");
        auto new_name = [&](std::size_t k) -> std::string_view {
            return plan[k].second ? std::string_view(names[k]) : std::string_view(entries[plan[k].first].id);
        };
        if (names_unique(new_count, new_name) && (known_unique || names_unique(old_count, old_name))) {
            std::size_t prefix = 0;
            while (prefix < old_count && prefix < new_count && same_text(old_name(prefix), new_name(prefix)))
                ++prefix;
            std::size_t suffix = 0;
            while (suffix < old_count - prefix && suffix < new_count - prefix &&
                   same_text(old_name(old_count - 1 - suffix), new_name(new_count - 1 - suffix)))
                ++suffix;
            const std::size_t old_end = old_count - suffix;
            const std::size_t new_end = new_count - suffix;
            constexpr std::size_t none = static_cast<std::size_t>(-1);

            // Old children of the changed stretch that a new one names; unique names on both
            // sides mean none of them can match outside the stretch.
            std::unordered_map<std::string_view, std::size_t> old_index;
            old_index.reserve(old_end - prefix);
            for (std::size_t k = prefix; k < old_end; ++k)
                old_index.emplace(old_name(k), k - prefix);
            std::vector<std::size_t> from(new_end - prefix, none);
            std::vector<char> kept(old_end - prefix, 0);
            for (std::size_t k = prefix; k < new_end; ++k) {
                auto match = old_index.find(new_name(k));
                if (match != old_index.end()) {
                    from[k - prefix] = match->second;
                    kept[match->second] = 1;
                }
            }
            old_index.clear();
            Differ differ(patches_);
            for (std::size_t k = prefix; k < old_end; ++k)
                if (!kept[k - prefix])
                    differ.remove(node.children[k]);

            // The stretch is moved aside and its new form put in its place, with the memos in step.
            auto rearrange = [&](auto& items) {
                using Item = typename std::decay_t<decltype(items)>::value_type;
                const auto at = static_cast<std::ptrdiff_t>(prefix);
                std::vector<Item> middle(
                    std::make_move_iterator(items.begin() + at),
                    std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(old_end)));
                items.erase(items.begin() + at, items.begin() + static_cast<std::ptrdiff_t>(old_end));
                items.insert(items.begin() + at, new_end - prefix, Item());
                for (std::size_t k = prefix; k < new_end; ++k)
                    if (from[k - prefix] != none)
                        items[k] = std::move(middle[from[k - prefix]]);
            };
            if (owner) {
                if (memo.units.size() == old_count)
                    rearrange(memo.units);
                else
                    memo.units.assign(new_count, UnitMemo());
            }
            rearrange(node.children);
            for (std::size_t k = 0; k < new_count; ++k) {
                const bool matched = k < prefix || k >= new_end || from[k - prefix] != none;
                process(k, plan[k].first, plan[k].second, matched, new_name(k));
            }
            finish(true);
            return;
        }
    }

    // Repeated names follow the full matching rules; such lists are rare and small.
    rebuild_children(node, layer, states, ItemContext());
    if (owner)
        memo.units.clear();
    finish(names_unique(node.children.size(), old_name));
}

}  // namespace Pelora
