// Incremental render: re-evaluate every node against the node of the previous tree at the same
// path, patch the old node in place and report the difference.

#include "model/update.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/diff.h"

namespace Pelora {
namespace {

// Sibling lists this short are checked by scanning, which beats hashing.
constexpr std::size_t small_list = 16;

// Up to 16 names take at most 120 comparisons. The set used for longer lists holds views only, so
// name_of must return views of strings that outlive the call.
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

using Fields = std::map<std::string, std::string>;

// Byte equality tuned for the short texts of ids and fields: overlapping word loads instead of a
// library call.
bool same_bytes(const char* a, const char* b, std::size_t size)
{
    // Loading through memcpy keeps the read valid at any alignment.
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
    // The second load ends at the last byte and may overlap the first: for 11 bytes they cover 0
    // to 7 and 3 to 10. Shorter than 8, the same would read past the end, so 4 to 7 bytes use half
    // words.
    if (size >= 8 && size <= 16)
        return word(a) == word(b) && word(a + size - 8) == word(b + size - 8);
    if (size >= 4 && size < 8)
        return half(a) == half(b) && half(a + size - 4) == half(b + size - 4);
    // Size 0 reads nothing and counts as equal.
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
    // The sizes must match first, because same_bytes reads `size` bytes from both sides.
    return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

// Writes the size in the machine's own layout, which same_fields reads back; the text is meant for
// use within this process only.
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
        // The sizes keep boundaries apart: without them, key "ab" with value "c" and key "a" with
        // value "bc" would both flatten to "abc".
        append_size(out, key.size());
        out += key;
        append_size(out, value.size());
        out += value;
    }
}

// Compares against the output of flatten without building a second copy. Both walk the map in key
// order, so equal maps match piece by piece.
bool same_fields(const Fields& fields, std::string_view flat)
{
    auto take = [&](const std::string& text) {
        std::size_t size = 0;
        if (flat.size() < sizeof size)
            return false;
        std::memcpy(&size, flat.data(), sizeof size);
        flat.remove_prefix(sizeof size);
        // The stored size is checked against both the text and the bytes left before anything is
        // compared, so no read runs past the flat copy.
        if (size != text.size() || flat.size() < size || !same_bytes(flat.data(), text.data(), size))
            return false;
        flat.remove_prefix(size);
        return true;
    };
    for (const auto& [key, value] : fields)
        if (!take(key) || !take(value))
            return false;
    // Leftover bytes mean that the flattened map had further fields, which have since been
    // removed.
    return flat.empty();
}

void swap_own_fields(RenderNode& a, RenderNode& b)
{
    std::swap(a.text, b.text);
    std::swap(a.style, b.style);
    std::swap(a.options, b.options);
    std::swap(a.selected, b.selected);
}

} // namespace

// Grows on demand and never shrinks, so scratch buffers are reused from render to render. Callers
// hold one level while recursion asks for deeper ones, so growing must not move the existing
// levels.
RenderWorkspace::Level& RenderWorkspace::level(std::size_t depth)
{
    while (levels.size() <= depth)
        levels.emplace_back();
    return levels[depth];
}

void RenderWorkspace::begin_render(const PApp& app)
{
    // Memos compare their own stamp with this one, so it must advance before any list is visited:
    // equal means visited in this render, one less means in the last.
    ++stamp;
    watch.scan(app);
    // A list missed by the last render can never be reused again; nothing points into it yet.
    for (auto it = lists.begin(); it != lists.end();) {
        // In render 7 a memo stamped 6 stays, as it may still be reused, while one stamped 5 is
        // erased.
        if (it->second.stamp + 1 < stamp)
            it = lists.erase(it);
        else
            ++it;
    }
}

Updater::Updater(Evaluator& evaluator, RenderWorkspace& workspace, std::vector<RenderPatch>& patches)
    : evaluator_(evaluator), workspace_(workspace), patches_(patches)
{
}

// Level 0 holds only the root's scratch node; children start at depth 1. own_fields may push
// states that are meant for the root's subtree, so they stay in place through update and are cut
// off afterwards.
void Updater::update_root(RenderNode& old_root, const Layers::LLayer* layer, StateStack& states)
{
    const std::size_t base = states.size();
    RenderNode& own = workspace_.level(0).single;
    evaluator_.own_fields(own, layer, layer->name(), old_root.path, states, ItemContext(), nullptr);
    evaluator_.record(own, ItemContext());
    update(old_root, own, layer, states, ItemContext(), 1);
    states.resize(base);
}

// `own` is a scratch node with the freshly evaluated fields and no useful children. Its contents
// may be swapped with the old node's, so callers must not rely on them afterwards. `states` must
// already include what own_fields pushed for this node.
void Updater::update(RenderNode& old_node, RenderNode& own, const Layers::LLayer* layer, StateStack& states,
                     const ItemContext& context, std::size_t depth)
{
    // Read before the swaps below, after which `own` may hold the old node's fields.
    const ChildMode mode = Evaluator::child_mode(own);
    if (own.kind != old_node.kind) {
        // A kind change replaces the whole subtree; nothing below is compared.
        own.children.clear();
        evaluator_.build_children(own, layer, states, context, nullptr);
        // The patch takes its copy, subtree included, before the swap, since afterwards `own`
        // holds the old node. Clearing its children then releases the old subtree instead of
        // keeping it in the scratch node.
        patches_.push_back({RenderPatch::Replace, own.path, parent_of(own.path), 0, own});
        std::swap(old_node, own);
        own.children.clear();
        return;
    }
    if (nodes_differ(old_node, own)) {
        // The patch is likewise built first, while `own` still has the new values.
        patches_.push_back({RenderPatch::Update, own.path, {}, 0, without_children(own)});
        swap_own_fields(old_node, own);
    } else if (old_node.style.text != own.style.text || old_node.style.visible != own.style.visible ||
               old_node.style.bind != own.style.bind ||
               old_node.style.viewport_height != own.style.viewport_height) {
        // Fields outside the comparison still belong to the new tree.
        swap_own_fields(old_node, own);
    }
    // The node's own fields are current by now, which the child passes depend on:
    // rebuild_children, for one, copies the binding from the node.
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
    // The temporary parent gets the path and binding of the real one, so that its children are
    // built as if they stood below it.
    fresh.path = node.path;
    fresh.style.bind = node.style.bind;
    evaluator_.build_children(fresh, layer, states, context, nullptr);
    // The comparison needs both child lists whole, so the new children are moved in only after it.
    Differ(patches_).compare_children(node, fresh);
    node.children = std::move(fresh.children);
}

// Works in two passes. The first evaluates the own fields of each child into level.pending, the
// second descends into the visible ones through `descend`. Splitting them lets removals be
// reported before anything is patched or inserted.
void Updater::update_layer_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                                    const ItemContext& context, std::size_t depth)
{
    const auto& layers = evaluator_.cache().child_layers(layer);
    RenderWorkspace::Level& level = workspace_.level(depth);
    // Only ever enlarged, so the strings and vectors of earlier renders keep their capacity. Slots
    // past the current count hold old data and are not read.
    if (level.pending.size() < layers.size())
        level.pending.resize(layers.size());
    const PApp& app = evaluator_.app();

    // Evaluate every child first: which of them are visible decides what vanished.
    level.visible.clear();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        auto& pending = level.pending[i];
        level.path.assign(node.path).append("/").append(layers[i]->name());
        // A hidden path is skipped before evaluation. It never enters level.visible, so an old
        // child of that name is treated as removed.
        if (!app.hidden.empty() && app.hidden.count(level.path))
            continue;
        const std::size_t base = states.size();
        evaluator_.own_fields(pending.own, layers[i], layers[i]->name(), level.path, states, context,
                              nullptr);
        // The states a child adds are set aside and taken off the stack, so that its next sibling
        // starts from the parent's states; descend puts them back for the child's own subtree.
        pending.pushed.assign(states.begin() + static_cast<std::ptrdiff_t>(base), states.end());
        states.resize(base);
        pending.layer = layers[i];
        if (pending.own.style.visible)
            level.visible.push_back(i);
    }
    const auto& visible = level.visible;
    auto new_name = [&](std::size_t k) -> std::string_view { return level.pending[visible[k]].own.name; };
    auto old_name = [&](std::size_t k) -> std::string_view { return node.children[k].name; };

    // Recording happens here rather than in the first pass, so invisible children leave no record.
    // The recursion works on deeper levels and leaves the remaining pending nodes of this one
    // alone.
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
    // When both sequences of names are the same, unique new names imply unique old ones, so the
    // second check is skipped.
    const bool unique = names_unique(visible.size(), new_name) &&
                        (same_order || names_unique(node.children.size(), old_name));
    if (!unique) {
        // Repeated names follow the full matching rules; such lists are rare and small.
        RenderNode fresh;
        // The children are built apart from the old ones, and the comparison afterwards finds all
        // the differences at once.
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
    // These views point into the pending nodes' names, so the set is used up by the removals
    // before descend moves a pending node away.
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
            // Reported after descend, so that the new child is passed on with its subtree
            // complete.
            differ.insert(node, children.back(), k);
        }
    }
    node.children = std::move(children);
}

// Sets level.shown[i] to 1 when a visible separator follows entry i. The last entry never gets
// one: three entries yield at most {1, 1, 0}. Only visibility is kept, as `process` evaluates the
// separators it needs in full.
void Updater::find_separators(RenderNode& node, const std::vector<ListEntry>& entries,
                              const Layers::LLayer* separator, StateStack& states, RenderWorkspace::Level& level)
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
    // When one evaluation answers for all, entry 0 is evaluated and the others copy its result.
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

// Settles which separators show, then compares the expected child names with the old ones. The
// same names in the same order are updated in place; otherwise old nodes and their memos are
// matched by name; repeated names end in a full rebuild. Paths that own the memo close with
// `finish`, which makes it usable in the next render.
void Updater::update_list_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                                   std::size_t depth)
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
    // The first visit of a path in a render owns its memo. In render 8 a memo stamped 7 has an
    // owner; once that visit stamps it 8, a second node of the same path is not one.
    const bool owner = memo.stamp != stamp;
    const bool visited_last = memo.stamp + 1 == stamp && memo.mark != 0 && node.mark_.value_ == memo.mark;
    // Whether names repeat depends on the old children alone, so this holds even when changed
    // inputs or styles rule out reuse.
    const bool known_unique = owner && visited_last && memo.unique;
    // The sizes must agree because unit k describes child k.
    const bool reuse = owner && visited_last && memo.epoch == evaluator_.cache().epoch() &&
                       memo.inputs == workspace_.watch.generation() && memo.list == list_name &&
                       memo.states == states && memo.units.size() == node.children.size();
    // Only now, since the flags above are worked out from the previous stamp.
    if (owner)
        memo.stamp = stamp;
    // Runs last, once the children and units are settled: it ties them to the conditions they were
    // evaluated under. Each visit takes a new mark, so a node left from an earlier visit no longer
    // matches the memo.
    auto finish = [&](bool unique) {
        if (!owner)
            return;
        memo.unique = unique;
        memo.epoch = evaluator_.cache().epoch();
        memo.inputs = workspace_.watch.generation();
        memo.list = list_name;
        memo.states = states;
        memo.mark = node.mark_.value_ = ++workspace_.next_mark;
    };
    auto old_name = [&](std::size_t k) -> std::string_view { return node.children[k].name; };

    // With no template, no such list or no entries, nothing can be shown: the old children are
    // reported as removed, and the units are cleared along with them to keep the two lists
    // aligned.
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
    // The first child layer is the item template and a second one, if present, the separator.
    const Layers::LLayer* separator = templates.size() > 1 ? templates[1] : nullptr;
    const auto& entries = list->second;
    const std::size_t count = entries.size();
    RenderWorkspace::Level& level = workspace_.level(depth);
    // Must come before the name comparison below, which needs to know where separators stand.
    find_separators(node, entries, separator, states, level);

    // One child at position k of the new children: entry i's item or separator, either the old node
    // of that name (matched) or a fresh one. A memo proves an old node current without evaluating.
    auto process = [&](std::size_t k, std::size_t i, bool is_separator, bool matched, std::string_view name) {
        RenderNode& child = node.children[k];
        const ListEntry& entry = entries[i];
        // The ends are part of what a memo must match: when a list of two grows to three, its
        // second item loses "Last" and is evaluated again although its fields are the same. A
        // single entry is both first and last.
        const bool first = !is_separator && i == 0;
        const bool last = !is_separator && i + 1 == count;
        UnitMemo* unit = owner ? &memo.units[k] : nullptr;
        // A separator is evaluated without item fields, so there are none to compare.
        if (reuse && matched && unit->valid && unit->separator == is_separator && unit->first == first &&
            unit->last == last && !workspace_.watch.touches(child.path) &&
            (is_separator || same_fields(entry.fields, unit->fields))) {
            // The skipped subtree still belongs to this render, so what it logged last time is
            // added as one unit.
            log.add_unit(unit->book);
            // Evaluation is skipped, so the flag it would have led to is raised from the memo.
            if (unit->viewport)
                app.has_viewport_heights = true;
            ++workspace_.units_reused;
            return;
        }
        ++workspace_.units_evaluated;
        // Taken before evaluation: comparing these counts afterwards shows what this one subtree
        // logged and whether it read bound data or viewports.
        const std::size_t mark = log.size();
        const std::size_t data_bound = evaluator_.data_bound();
        const std::size_t viewports = evaluator_.viewports();
        const std::size_t base = states.size();
        if (first)
            states.emplace_back("First");
        if (last)
            states.emplace_back("Last");
        // Holds a pointer to the entry's fields, so the list must stay unchanged while the child
        // is evaluated. A separator gets an empty context and sees no item's fields.
        const ItemContext context =
            is_separator ? ItemContext() : ItemContext{&entry.fields, list_name, entry.id};
        const Layers::LLayer* child_layer = is_separator ? separator : item_template;
        if (matched) {
            // Safe to share among the children of this list because each is finished before the
            // next begins, and the recursion below uses depth + 1.
            RenderNode& own = level.single;
            evaluator_.own_fields(own, child_layer, name, child.path, states, context, nullptr);
            evaluator_.record(own, context);
            update(child, own, child_layer, states, context, depth + 1);
        } else {
            level.path.assign(node.path).append("/").append(name);
            evaluator_.build_node(child, child_layer, name, level.path, states, context, nullptr, true);
            // The child is complete here, and k is its place among the new children.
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
        // For id "a12" the name must be 7 bytes long: the id, then ":sep". Checking the length
        // first keeps both comparisons in bounds and avoids building the joined string.
        return name.size() == id.size() + 4 && same_bytes(name.data(), id.data(), id.size()) &&
               same_bytes(name.data() + id.size(), ":sep", 4);
    };
    bool same_order = true;
    std::size_t position = 0;
    // Walks the expected names against the old children: entries a and b with a separator shown
    // after a must meet "a", "a:sep", "b".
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
    // Old children left over at the end mean that entries or separators have gone.
    same_order = same_order && position == node.children.size();

    if (same_order && (known_unique || names_unique(node.children.size(), old_name))) {
        // `process` indexes the units by child position, so the counts must agree. Nothing
        // reusable is lost, since `reuse` is already false when they differ.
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
        // comparison does, while keeping the old nodes and their memos.
        auto& names = level.names;
        auto& plan = level.plan;
        names.resize(0);
        plan.clear();
        // names[k] and plan[k] describe the same new child: its name, then its entry and whether
        // it is that entry's separator.
        for (std::size_t i = 0; i < count; ++i) {
            names.push_back(entries[i].id);
            plan.push_back({i, false});
            if (level.shown[i]) {
                names.push_back(entries[i].id + ":sep");
                plan.push_back({i, true});
            }
        }
        auto new_name = [&](std::size_t k) -> std::string_view { return names[k]; };
        // Generated names take part in the check too: an entry with the id "a:sep" clashes with
        // the separator of entry "a" and sends the list to the rebuild below.
        if (names_unique(names.size(), new_name) && names_unique(node.children.size(), old_name)) {
            const std::size_t old_count = node.children.size();
            std::unordered_map<std::string_view, std::size_t> old_index;
            old_index.reserve(old_count);
            for (std::size_t k = 0; k < old_count; ++k)
                old_index.emplace(old_name(k), k);
            // old_count serves as "no old node". With old names a, b, c and new names c, a, d,
            // `from` becomes {2, 0, 3}: b is removed and d is built anew.
            std::vector<std::size_t> from(names.size(), old_count);
            std::vector<char> kept(old_count, 0);
            for (std::size_t k = 0; k < names.size(); ++k) {
                auto match = old_index.find(names[k]);
                if (match != old_index.end()) {
                    from[k] = match->second;
                    kept[match->second] = 1;
                }
            }
            // Removals are reported while the old children are still whole, before the moves below
            // empty them.
            Differ differ(patches_);
            for (std::size_t k = 0; k < old_count; ++k)
                if (!kept[k])
                    differ.remove(node.children[k]);
            std::vector<RenderNode> children(names.size());
            std::vector<UnitMemo> units(owner ? names.size() : 0);
            // Units can follow their nodes only if they matched the old children one to one.
            const bool memos_aligned = owner && memo.units.size() == old_count;
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (from[k] == old_count)
                    continue;
                children[k] = std::move(node.children[from[k]]);
                if (memos_aligned)
                    units[k] = std::move(memo.units[from[k]]);
            }
            node.children = std::move(children);
            if (owner)
                memo.units = std::move(units);
            // Starts after all moves, because `process` looks up both the child and its unit by
            // new position.
            for (std::size_t k = 0; k < names.size(); ++k)
                process(k, plan[k].first, plan[k].second, from[k] != old_count, names[k]);
            finish(true);
            return;
        }
    }

    // Repeated names follow the full matching rules; such lists are rare and small.
    rebuild_children(node, layer, states, ItemContext());
    // The rebuilt children have no units, so the next render evaluates them again. Uniqueness is
    // checked on the new names, since those are what it will find as the old ones.
    if (owner)
        memo.units.clear();
    finish(names_unique(node.children.size(), old_name));
}

} // namespace Pelora
