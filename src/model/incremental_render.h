#pragma once

// The incremental render: the previous tree is re-evaluated node by node and brought up to date in
// place, and the patches come out as the comparison of the two trees would give them. Only nodes
// that are new, or whose kind changed, are built from scratch; list items and separators whose
// every input is provably what it was at the last render are not evaluated at all.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/book_log.h"
#include "model/evaluator.h"
#include "model/field_map.h"
#include "model/input_watch.h"
#include "model/patch.h"

namespace Pelora {

// What the last render knew about one list item or separator: enough to prove that evaluating it
// again would give the same subtree and the same bookkeeping, so the old subtree can stay.
struct UnitMemo {
    bool valid = false;  // the evaluation of the node at this position of the last tree
    bool separator = false;
    bool first = false;  // the item states it was evaluated with
    bool last = false;
    bool viewport = false;  // some node below has a viewport height
    bool named = false;     // its place in the list's copies holds the child's name
    // Its place in the list's copies: the child's name, then (valid items only) the entry's fields.
    std::uint32_t name_size = 0;
    std::uint32_t size = 0;      // name and fields
    std::uint32_t capacity = 0;  // bytes of the place
    std::size_t at = 0;
    // The number its copies of the fields were left on the entry under (none: 0); an entry still
    // carrying it has the fields the copies hold.
    std::uint64_t note = 0;
    // A short name is also kept here, so that the order check of a long list reads the units
    // alone instead of one line of the copies for every name.
    static constexpr std::size_t short_name = 16;
    char name[short_name] = {};
    BookUnit book;  // its list bindings and check boxes
};

// One list node as the last render left it.
struct ListMemo {
    std::uint64_t stamp = 0;  // the render that visited it last
    std::uint64_t mark = 0;   // the mark it left on the node it visited
    bool unique = false;      // its children had unique names
    std::uint64_t epoch = 0;  // style cache epoch and input generation it was evaluated under
    std::uint64_t inputs = 0;
    std::string list;
    StateStack states;            // the states its items were built on
    std::vector<UnitMemo> units;  // parallel to its children
    // The units' names and fields side by side, in the order of the units, so that checking a
    // whole list reads one block front to back. Places left behind by units that grew are
    // reclaimed when they outweigh the live ones.
    std::vector<char> copies;
    std::size_t live = 0;  // bytes of the places units hold

    // The bytes the copies of `name` and `fields` take (see remember).
    static std::size_t copied_size(std::string_view name, const FieldMap* fields);
    // Copies the child's name and the item's fields (none for separators and invalid units)
    // into the unit's place. A unit whose copies would not fit the sizes kept stays invalid.
    void remember(UnitMemo& unit, std::string_view name, const FieldMap* fields);
    // Whether the unit's copy of the name is `id` (the name of an item) or `id` + ":sep" (the
    // name of a separator).
    bool names(const UnitMemo& unit, std::string_view id, bool separator) const;
    // Whether the item's fields are those its copies hold: by the note they carry, else by
    // comparing them (and then they carry the note).
    bool same_fields(const UnitMemo& unit, const FieldMap& fields) const;
    // The comparison alone, field by field.
    bool same_copied_fields(const UnitMemo& unit, const FieldMap& fields) const;
    // Gathers the live places in the units' order once the others outweigh them.
    void compact();
    // Forgets every unit and its copies.
    void clear_units();
};

struct RenderWorkspace;

// Catches what the evaluation of one list item or separator adds to the evaluator's running counts
// and log, from construction on, and turns it into the unit's memo.
class UnitWatch {
public:
    explicit UnitWatch(Evaluator& evaluator);
    // All but the copies of the name and fields (see ListMemo::remember). The memo stays invalid
    // when the subtree read lists or themes, or took in records of units it did not evaluate.
    void fill(UnitMemo& unit, RenderWorkspace& workspace, bool separator, bool first, bool last) const;

private:
    Evaluator& evaluator_;
    std::size_t mark_;
    std::size_t data_bound_;
    std::size_t viewports_;
};

// Scratch storage kept by the model between renders, so that a render of an unchanged interface
// reuses the same strings and vectors instead of allocating new ones, and knows which list items
// it may leave as they are.
struct RenderWorkspace {
    struct Pending {
        RenderNode own;     // the child's fields without children
        StateStack pushed;  // the states it adds for its own children
        const Layers::LLayer* layer = nullptr;
        bool visible = false;
    };
    struct Level {
        std::vector<Pending> pending;
        std::vector<std::size_t> visible;
        RenderNode single;
        std::string path;
        std::vector<char> shown;                         // separators shown after each list entry
        std::vector<std::string> names;                  // new children of a reordered list
        std::vector<std::pair<std::size_t, bool>> plan;  // their entry and whether a separator
        // Items the order check found current by their memos alone, by position: the unit's
        // records for the log (none: not vouched for) and their identity (no_records: nothing to
        // log). Lets the update take them without reading entries and memos a second time.
        struct Vouched {
            static constexpr std::uint64_t no_records = ~std::uint64_t{0};
            const BookUnit* book = nullptr;
            std::uint64_t id = 0;
        };
        std::vector<Vouched> vouched;
        bool vouched_viewport = false;  // some item vouched for has a viewport height
    };

    Level& level(std::size_t depth);
    // Starts a render: forgets the lists the previous render did not visit.
    void begin_render(const PApp& app);
    // The maps no longer follow the last render's log (a build_tree of its own wrote them).
    void forget_log() { log_valid = false; }
    // The memo of the list node at `path` for this render to write, or null when another node of
    // that path already wrote it in this render (log entries of that one point into it).
    ListMemo* claim_list(const std::string& path);
    // Ends this render's visit of `node`, whose children the memo now describes.
    void seal_list(ListMemo& memo, RenderNode& node, Evaluator& evaluator, const std::string& list,
                   const StateStack& states, bool unique);

    std::deque<Level> levels;
    std::unordered_map<std::string, ListMemo> lists;
    std::uint64_t stamp = 0;
    InputWatch watch;
    BookLog logs[2];  // this render's and the previous one's, by the parity of the stamp
    bool log_valid = false;
    std::uint64_t next_book_id = 0;
    std::uint64_t next_mark = 0;
    std::size_t bindings_written = 0;
    std::size_t checkboxes_written = 0;

    // Counts for tests: list items and separators left as they were, or evaluated, and renders
    // that rewrote the list bindings and check box paths.
    std::uint64_t units_reused = 0;
    std::uint64_t units_evaluated = 0;
    std::uint64_t maps_written = 0;
};

// Reads and leaves the mark of a node of the render's own tree.
struct RenderNodeMark {
    static std::uint64_t of(const RenderNode& node) { return node.mark_.value; }
    static void set(RenderNode& node, std::uint64_t mark) { node.mark_.value = mark; }
};

// Whether the names of `count` siblings differ from each other.
template <typename NameOf> bool names_unique(std::size_t count, NameOf name_of)
{
    // Sibling lists this short are checked by scanning, which beats hashing.
    constexpr std::size_t small_list = 16;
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

class IncrementalRender {
public:
    IncrementalRender(Evaluator& evaluator, RenderWorkspace& workspace, std::vector<RenderPatch>& patches);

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
    // Which separators follow which entries, into level.shown.
    void find_separators(RenderNode& node, const std::vector<ListEntry>& entries,
                         const Layers::LLayer* separator, StateStack& states, RenderWorkspace::Level& level);
    // Replaces the children of `node` by fresh ones, compared with the old ones by the full rules.
    void rebuild_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                          const ItemContext& context);

    class ListMatch;

    Evaluator& evaluator_;
    RenderWorkspace& workspace_;
    std::vector<RenderPatch>& patches_;
};

}  // namespace Pelora
