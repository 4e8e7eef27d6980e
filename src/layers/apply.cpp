/*
 * Writes the statements of a flat file into a tree of layers and attributes, creating whatever the
 * tree lacks and overwriting what it already holds. Each layer body is put back into source order
 * and run statement by statement, and nested layers run their own bodies the same way. A name may
 * expand to several traversals, groups and names, and its statement then runs once for each
 * combination. Values for states live in child attributes named by the state key. One applier
 * serves one file and shares its name cache, state index and inline mark across all the bodies of
 * that file.
 */
#include "layers/apply.h"

#include "layers/expand.h"
#include "layers/flat_syntax.h"
#include "layers/style.h"
#include "layers/tree.h"

#include <algorithm>
#include <unordered_map>

namespace Layers {
namespace {

AttributeValue convert(const FlatFile& file, const FlatValue& value)
{
    // Colours are stored as text. References do not come through here, since set_from turns them
    // into links first; the remaining kinds give a default AttributeValue.
    switch (value.kind) {
    case FlatValueKind::Bool:
        return value.flag;
    case FlatValueKind::Number:
        return value.number;
    case FlatValueKind::String:
        return std::string(file.text_of(value));
    case FlatValueKind::Color:
        return format_color(file.color_of(value));
    default:
        return AttributeValue{};
    }
}

// The is_transparent mark, together with equal_to<> in the map, lets find take a string_view
// without building a string for the key.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The names one file gives its objects: a file repeats a few names thousands of times, and a
// name found here costs no visit to the process-wide table of shared texts.
class NameCache {
public:
    // The reference stays good while the cache lives, as an unordered_map does not move its
    // elements when it grows.
    const SharedText& operator()(const std::string& name)
    {
        const auto it = names.find(std::string_view(name));
        if (it != names.end())
            return it->second;
        return names.emplace(name, SharedText(name)).first->second;
    }

private:
    std::unordered_map<std::string, SharedText, NameHash, std::equal_to<>> names;
};

// Finds or creates. The cast holds because the object just handed over is an LLayer; the tree owns
// it from then on.
LLayer& child_layer(LLayer& layer, const std::string& name, NameCache& names)
{
    if (LLayer* child = layer.child_layer(name))
        return *child;
    return *static_cast<LLayer*>(layer.add_child(std::make_unique<LLayer>(names(name))));
}

// Missing layers are created on the way, so even a walk made only to reach an attribute can grow
// the tree. An empty traversal returns the starting layer.
LLayer& walk(LLayer& layer, const std::vector<std::string>& traversal, NameCache& names)
{
    LLayer* current = &layer;
    for (const auto& segment : traversal)
        current = &child_layer(*current, segment, names);
    return *current;
}

LAttribute& attribute_in(LLayer& layer, const std::string& name, NameCache& names)
{
    if (LAttribute* found = layer.find_attribute(name))
        return *found;
    return *static_cast<LAttribute*>(layer.add_child(std::make_unique<LAttribute>(names(name))));
}

// Applies the statements of one file; the inline mark lets an attribute's own state clause win
// over a state-set within the same file.
class FileApplier {
public:
    explicit FileApplier(const FlatFile& source) : file(source), inline_mark(LObject::fresh_pass_mark()) {}

    void apply_layer_body(const FlatLayer& decl, LLayer& layer);

private:
    void apply_attribute(const FlatAttribute& decl, LLayer& layer);
    void apply_layer(const FlatLayer& decl, LLayer& layer);
    void apply_group_set(const FlatGroupSet& set, LLayer& layer);
    void apply_state_set(const FlatStateSet& set, LLayer& layer);
    void apply_state(LAttribute& attribute, FlatSpan states, const FlatValue& value, bool is_inline);
    void set_from(LAttribute& attribute, const FlatValue& value) const;

    // Calls each(traversal, full name) for every (traversal, group, name) the name stands for.
    template <typename Each> void for_each_expanded(const FlatName& name, Each&& each) const;
    template <typename Each> void for_each_traversal(FlatSpan traversal, Each&& each) const;
    template <typename Each>
    void for_each_group_attribute(const FlatGroupSet& set, LLayer& layer, Each&& each);

    // Held by reference, so the flat file must outlive the applier.
    const FlatFile& file;
    // Marks the state values this file set inline.
    std::uint32_t inline_mark;
    // State children by name for attributes with many of them, kept in step with what this
    // application adds; a handful are found faster by a plain scan.
    std::unordered_map<LAttribute*, std::unordered_map<std::string, LAttribute*>> state_index;
    // Mutable because set_from is const and may still meet a name for the first time.
    mutable NameCache shared_names;
};

// Segments expanding to {a, b} and {x, y} give a/x, a/y, b/x, b/y. An empty traversal gives one
// call with an empty list, meaning the layer itself, because the loop tests for its end only after
// calling.
template <typename Each> void FileApplier::for_each_traversal(FlatSpan traversal, Each&& each) const
{
    // Every combination of the segments' expansions, earlier segments varying slowest.
    std::vector<std::vector<std::string>> segments;
    segments.reserve(traversal.count);
    for (std::uint32_t i = 0; i < traversal.count; ++i) {
        segments.push_back(expand_flat(file, file.compounds[traversal.first + i]));
        // One segment without expansions leaves no combination at all, and the loop below would
        // index into an empty list.
        if (segments.back().empty())
            return;
    }
    std::vector<std::size_t> odometer(segments.size(), 0);
    std::vector<std::string> combination(segments.size());
    while (true) {
        for (std::size_t i = 0; i < segments.size(); ++i)
            combination[i] = segments[i][odometer[i]];
        // The same vector is refilled for the next combination, so a callback that wants to keep
        // it must copy it.
        each(static_cast<const std::vector<std::string>&>(combination));
        std::size_t digit = segments.size();
        // Counts up from the last digit and carries on overflow. With two segments of two
        // expansions, {0, 1} wraps the last digit to 0 and raises the first, giving {1, 0}; from
        // {1, 1} both wrap, digit reaches 0 and the walk is over.
        while (digit > 0 && ++odometer[digit - 1] == segments[digit - 1].size())
            odometer[--digit] = 0;
        if (digit == 0)
            return;
    }
}

template <typename Each> void FileApplier::for_each_expanded(const FlatName& name, Each&& each) const
{
    if (is_plain(file, name)) {
        // Most names have no expansion: one traversal, group and name, built without lists.
        const std::string part = plain_name(file, name.name);
        if (part.empty())
            return;
        std::vector<std::string> traversal;
        traversal.reserve(name.traversal.count);
        for (std::uint32_t i = 0; i < name.traversal.count; ++i) {
            traversal.push_back(plain_name(file, file.compounds[name.traversal.first + i]));
            if (traversal.back().empty())
                return;
        }
        each(static_cast<const std::vector<std::string>&>(traversal),
             full_name(plain_name(file, name.group), part));
        return;
    }
    auto groups = expand_flat(file, name.group);
    // A name without a group still needs one pass, made with a blank group; with an empty list the
    // loop over groups would never call anything. The plain path above likewise passes its group
    // on even when blank.
    if (groups.empty())
        groups.emplace_back();
    const auto names = expand_flat(file, name.name);
    if (names.empty())
        return;
    for_each_traversal(name.traversal, [&](const std::vector<std::string>& traversal) {
        for (const auto& group : groups)
            for (const auto& part : names)
                each(traversal, full_name(group, part));
    });
}

// The flat file chains state sets, attributes, layers and group sets in four separate lists, which
// loses their order relative to each other. Later statements overwrite earlier ones, so that order
// has to be rebuilt from the line numbers before anything is applied.
void FileApplier::apply_layer_body(const FlatLayer& decl, LLayer& layer)
{
    // The line is the sort key; the kind selects the file's array that the index points into, and
    // the case of the switch below.
    struct Entry {
        std::int64_t line;
        int kind;
        std::uint32_t index;
    };
    std::vector<Entry> entries;
    for (std::uint32_t i = decl.state_sets.first; i != flat_none; i = file.state_sets[i].next) {
        const FlatStateSet& set = file.state_sets[i];
        std::int64_t line = 0;
        bool first = true;
        auto consider = [&](std::int64_t candidate) {
            if (first || candidate < line)
                line = candidate;
            first = false;
        };
        for (std::uint32_t a = set.attributes.first; a != flat_none; a = file.attributes[a].next)
            consider(file.attributes[a].name.name.line);
        for (std::uint32_t g = set.group_sets.first; g != flat_none; g = file.group_sets[g].next)
            consider(file.group_sets[g].name.name.line);
        entries.push_back({line, 0, i});
    }
    for (std::uint32_t i = decl.attributes.first; i != flat_none; i = file.attributes[i].next)
        entries.push_back({file.attributes[i].name.name.line, 1, i});
    for (std::uint32_t i = decl.layers.first; i != flat_none; i = file.layers[i].next)
        entries.push_back({file.layers[i].name.name.line, 2, i});
    for (std::uint32_t i = decl.group_sets.first; i != flat_none; i = file.group_sets[i].next)
        entries.push_back({file.group_sets[i].name.name.line, 3, i});
    // Back into source order. A body is usually short, and a stable insertion sort of it needs
    // no buffer; a long one is sorted by merging.
    if (entries.size() <= 32) {
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const Entry entry = entries[i];
            std::size_t j = i;
            for (; j > 0 && entry.line < entries[j - 1].line; --j)
                entries[j] = entries[j - 1];
            entries[j] = entry;
        }
    } else {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.line < b.line; });
    }

    for (const Entry& entry : entries) {
        switch (entry.kind) {
        case 0:
            apply_state_set(file.state_sets[entry.index], layer);
            break;
        case 1:
            apply_attribute(file.attributes[entry.index], layer);
            break;
        case 2:
            apply_layer(file.layers[entry.index], layer);
            break;
        default:
            apply_group_set(file.group_sets[entry.index], layer);
            break;
        }
    }
}

void FileApplier::set_from(LAttribute& attribute, const FlatValue& value) const
{
    if (value.kind == FlatValueKind::Reference) {
        attribute.set_link(shared_names(flatten_flat_reference(file, file.reference_of(value))));
        return;
    }
    // An earlier statement or file may have made this attribute a link; that link is dropped
    // before the plain value goes in.
    attribute.clear_link();
    attribute.set_value(convert(file, value));
}

void FileApplier::apply_attribute(const FlatAttribute& decl, LLayer& layer)
{
    for_each_expanded(decl.name, [&](const std::vector<std::string>& traversal, const std::string& name) {
        LAttribute& attribute = attribute_in(walk(layer, traversal, shared_names), name, shared_names);
        // The attribute's own value comes first, then its clauses, each into a state child. Two
        // clauses with the same key both write, so the later one stays.
        set_from(attribute, decl.value);
        for (std::uint32_t i = 0; i < decl.clauses.count; ++i) {
            const FlatClause& clause = file.clauses[decl.clauses.first + i];
            apply_state(attribute, clause.states, clause.value, true);
        }
    });
}

void FileApplier::apply_layer(const FlatLayer& decl, LLayer& layer)
{
    for_each_expanded(decl.name, [&](const std::vector<std::string>& traversal, const std::string& name) {
        LLayer& holder = walk(layer, traversal, shared_names);
        // A layer declared again under the same name is reopened: the new body is applied on top
        // of what the layer already holds.
        LLayer* child = holder.find_layer(name);
        if (!child)
            child = static_cast<LLayer*>(holder.add_child(std::make_unique<LLayer>(shared_names(name))));
        // Only a declaration with a base touches the reference, so reopening a layer without one
        // keeps the base it had.
        if (decl.has_base)
            child->set_reference(shared_names(flatten_flat_reference(file, decl.base)));
        // Recurses for nested layers. A name that expands to two layers has the whole body applied
        // to each of them.
        apply_layer_body(decl, *child);
    });
}

// Calls each(declaration, attribute) for every traversal, group and attribute name of the set,
// creating the attribute first if needed. Groups {g, h} holding x and y give g with x, g with y, h
// with x, h with y.
template <typename Each>
void FileApplier::for_each_group_attribute(const FlatGroupSet& set, LLayer& layer, Each&& each)
{
    auto groups = expand_flat(file, set.name.group);
    if (groups.empty())
        groups.emplace_back();
    for_each_traversal(set.name.traversal, [&](const std::vector<std::string>& traversal) {
        for (const auto& group : groups) {
            for (std::uint32_t a = set.attributes.first; a != flat_none; a = file.attributes[a].next) {
                const FlatAttribute& attribute = file.attributes[a];
                if (is_plain(file, attribute.name.name)) {
                    const std::string name = plain_name(file, attribute.name.name);
                    // An empty name skips this one attribute; the rest of the set still applies.
                    if (!name.empty())
                        each(attribute, attribute_in(walk(layer, traversal, shared_names),
                                                     full_name(group, name), shared_names));
                    continue;
                }
                for (const auto& name : expand_flat(file, attribute.name.name)) {
                    LAttribute& target = attribute_in(walk(layer, traversal, shared_names),
                                                      full_name(group, name), shared_names);
                    each(attribute, target);
                }
            }
        }
    });
}

void FileApplier::apply_group_set(const FlatGroupSet& set, LLayer& layer)
{
    for_each_group_attribute(set, layer, [this](const FlatAttribute& decl, LAttribute& attribute) {
        set_from(attribute, decl.value);
        for (std::uint32_t i = 0; i < decl.clauses.count; ++i) {
            const FlatClause& clause = file.clauses[decl.clauses.first + i];
            // Clauses within a group set count as inline too, so they hold against the state sets
            // of this file.
            apply_state(attribute, clause.states, clause.value, true);
        }
    });
}

// Writes only to state children. The attribute itself is created when missing, but its own value
// is left as it is.
void FileApplier::apply_state_set(const FlatStateSet& set, LLayer& layer)
{
    for (std::uint32_t a = set.attributes.first; a != flat_none; a = file.attributes[a].next) {
        const FlatAttribute& decl = file.attributes[a];
        for_each_expanded(decl.name, [&](const std::vector<std::string>& traversal, const std::string& name) {
            LAttribute& attribute = attribute_in(walk(layer, traversal, shared_names), name, shared_names);
            apply_state(attribute, set.states, decl.value, false);
        });
    }
    for (std::uint32_t g = set.group_sets.first; g != flat_none; g = file.group_sets[g].next) {
        for_each_group_attribute(file.group_sets[g], layer,
                                 [&](const FlatAttribute& decl, LAttribute& attribute) {
                                     apply_state(attribute, set.states, decl.value, false);
                                 });
    }
}

void FileApplier::apply_state(LAttribute& attribute, FlatSpan states, const FlatValue& value, bool is_inline)
{
    std::string key;
    if (states.count == 1) {
        // The key of a single state is its name.
        key.assign(file.texts[states.first]);
    } else {
        std::vector<std::string> names;
        names.reserve(states.count);
        for (std::uint32_t i = 0; i < states.count; ++i)
            names.emplace_back(file.texts[states.first + i]);
        key = state_key(std::move(names));
    }
    LAttribute* child = nullptr;
    auto indexed = state_index.find(&attribute);
    // Up to 16 children are scanned on each call; the first call that finds 17 or more builds the
    // index, which then serves this attribute for the rest of the file.
    if (indexed == state_index.end() && attribute.children().size() > 16) {
        auto& by_name = state_index[&attribute];
        // Of several children with one name the last is kept, as in the scan below, which runs on
        // after a match.
        for (LAttribute* candidate : attribute.child_attributes())
            by_name.insert_or_assign(candidate->name(), candidate);
        // Looked up again because the iterator still means "not found", and the insertion may have
        // rehashed the map.
        indexed = state_index.find(&attribute);
    }
    if (indexed != state_index.end()) {
        const auto found = indexed->second.find(key);
        child = found == indexed->second.end() ? nullptr : found->second;
    } else {
        for (const auto& candidate : attribute.children())
            if (auto* state = candidate->as_attribute(); state && state->name() == key)
                child = state;
    }
    if (!child) {
        child =
            static_cast<LAttribute*>(attribute.add_child(std::make_unique<LAttribute>(shared_names(key))));
        // Without this entry the next statement for the same state would miss the child and add a
        // second one with the same name.
        if (indexed != state_index.end())
            indexed->second.emplace(key, child);
    }
    // An inline value always writes and leaves this file's mark; a state set writes only where
    // that mark is absent. So the inline value wins in either order: a state set that comes later
    // skips the child, and one that came earlier is overwritten. State sets leave no mark, so
    // among them the later one wins, and an inline value from a file applied before carries
    // another mark and can be replaced.
    if (is_inline) {
        set_from(*child, value);
        child->set_pass_mark(inline_mark);
    } else if (child->pass_mark() != inline_mark) {
        set_from(*child, value);
    }
}

}  // namespace

// Files applied to one target build on each other in the order of the calls. The root's body goes
// straight into the target; no layer is made for the root itself.
void apply_file(const FlatFile& file, LLayer& target)
{
    FileApplier applier(file);
    applier.apply_layer_body(file.root(), target);
}

void apply_file(const LayerDecl& file, LLayer& target)
{
    // The temporary flat file lives until this call returns, which is as long as the applier
    // refers to it.
    apply_file(to_flat_file(file), target);
}

}  // namespace Layers
