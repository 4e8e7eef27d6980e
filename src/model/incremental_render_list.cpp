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

using Fields = FieldMap;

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

// Key and value sizes of one field as its copy begins, in one word.
std::uint64_t field_sizes(const std::string& key, const std::string& value)
{
    return static_cast<std::uint64_t>(key.size()) | static_cast<std::uint64_t>(value.size()) << 32;
}

constexpr std::size_t most_copied = UINT32_MAX;

}  // namespace

UnitWatch::UnitWatch(Evaluator& evaluator)
    : evaluator_(evaluator), mark_(evaluator.log().size()), data_bound_(evaluator.data_bound()),
      viewports_(evaluator.viewports())
{
}

void UnitWatch::fill(UnitMemo& unit, RenderWorkspace& workspace, bool separator, bool first, bool last) const
{
    unit.separator = separator;
    // A subtree that reads lists or themes is always evaluated.
    if (evaluator_.data_bound() != data_bound_ ||
        !evaluator_.log().fold(mark_, unit.book, workspace.next_book_id)) {
        unit.valid = false;
        return;
    }
    unit.valid = true;
    unit.first = first;
    unit.last = last;
    unit.viewport = evaluator_.viewports() != viewports_;
}

std::size_t ListMemo::copied_size(std::string_view name, const Fields* fields)
{
    std::size_t size = name.size();
    if (fields)
        for (const auto& [key, value] : *fields)
            size += sizeof(std::uint64_t) + key.size() + value.size();
    return size;
}

void ListMemo::remember(UnitMemo& unit, std::string_view name, const Fields* fields)
{
    // The whole size bounds every part of it, so one check keeps each size within its 32 bits.
    const std::size_t size = copied_size(name, fields);
    if (size > most_copied) {
        // Nothing this large is ever proven unchanged: the unit is evaluated again next time.
        unit.valid = false;
        unit.named = false;
        unit.note = 0;
        return;
    }
    if (size > unit.capacity) {
        live -= unit.capacity;
        unit.at = copies.size();
        unit.capacity = static_cast<std::uint32_t>(size);
        copies.resize(unit.at + size);
        live += size;
    }
    // An empty name without fields has no place at all (and the block may have no storage yet).
    if (size != 0) {
        char* out = copies.data() + unit.at;
        std::memcpy(out, name.data(), name.size());
        out += name.size();
        if (fields) {
            for (const auto& [key, value] : *fields) {
                const std::uint64_t sizes = field_sizes(key, value);
                std::memcpy(out, &sizes, sizeof sizes);
                out += sizeof sizes;
                std::memcpy(out, key.data(), key.size());
                out += key.size();
                std::memcpy(out, value.data(), value.size());
                out += value.size();
            }
        }
    }
    unit.name_size = static_cast<std::uint32_t>(name.size());
    if (name.size() <= UnitMemo::short_name)
        std::memcpy(unit.name, name.data(), name.size());
    unit.size = static_cast<std::uint32_t>(size);
    unit.named = true;
    unit.note = 0;
    if (fields) {
        unit.note = FieldMapNote::fresh();
        FieldMapNote::leave(*fields, unit.note);
    }
}

bool ListMemo::names(const UnitMemo& unit, std::string_view id, bool separator) const
{
    const char* name = unit.name_size <= UnitMemo::short_name ? unit.name : copies.data() + unit.at;
    if (!separator)
        return unit.name_size == id.size() && same_bytes(name, id.data(), id.size());
    return unit.name_size == id.size() + 4 && same_bytes(name, id.data(), id.size()) &&
           same_bytes(name + id.size(), ":sep", 4);
}

bool ListMemo::same_fields(const UnitMemo& unit, const Fields& fields) const
{
    // Fields that nothing could have changed since they were found equal to the copies are not
    // read at all: in a long list their map nodes lie all over the heap.
    if (FieldMapNote::matches(fields, unit.note))
        return true;
    if (!same_copied_fields(unit, fields))
        return false;
    FieldMapNote::leave(fields, unit.note);
    return true;
}

bool ListMemo::same_copied_fields(const UnitMemo& unit, const Fields& fields) const
{
    // One walk of the map against one walk of the copy; the sizes of a field compare as one word
    // (no size kept reaches the upper half, so the word stands for both).
    const char* at = copies.data() + unit.at + unit.name_size;
    const char* const end = copies.data() + unit.at + unit.size;
    for (const auto& [key, value] : fields) {
        const std::size_t key_size = key.size();
        const std::size_t value_size = value.size();
        if (static_cast<std::size_t>(end - at) < sizeof(std::uint64_t) + key_size + value_size ||
            ((key_size | value_size) >> 32) != 0)
            return false;
        std::uint64_t sizes;
        std::memcpy(&sizes, at, sizeof sizes);
        at += sizeof sizes;
        if (sizes != field_sizes(key, value) || !same_bytes(at, key.data(), key_size) ||
            !same_bytes(at + key_size, value.data(), value_size))
            return false;
        at += key_size + value_size;
    }
    return at == end;
}

void ListMemo::compact()
{
    // Units of a list keep their places in order as long as none grows, so a gathered block
    // streams again for the next render.
    std::vector<char> gathered;
    gathered.reserve(live);
    for (UnitMemo& unit : units) {
        if (unit.capacity == 0)
            continue;
        const std::size_t at = gathered.size();
        gathered.insert(gathered.end(), copies.begin() + static_cast<std::ptrdiff_t>(unit.at),
                        copies.begin() + static_cast<std::ptrdiff_t>(unit.at + unit.size));
        unit.at = at;
        unit.capacity = unit.size;
    }
    live = gathered.size();
    copies = std::move(gathered);
}

void ListMemo::clear_units()
{
    units.clear();
    copies.clear();
    live = 0;
}

ListMemo* RenderWorkspace::claim_list(const std::string& path)
{
    ListMemo& memo = lists[path];
    if (memo.stamp == stamp)
        return nullptr;
    memo.stamp = stamp;
    return &memo;
}

void RenderWorkspace::seal_list(ListMemo& memo, RenderNode& node, Evaluator& evaluator,
                                const std::string& list, const StateStack& states, bool unique)
{
    memo.unique = unique;
    memo.epoch = evaluator.cache().epoch();
    memo.inputs = watch.generation();
    memo.list = list;
    memo.states = states;
    memo.mark = ++next_mark;
    RenderNodeMark::set(node, memo.mark);
    // Reclaiming the places left behind costs a copy of the live ones, so only once the others
    // outweigh them.
    constexpr std::size_t slack = 4096;
    if (memo.copies.size() > 2 * memo.live + slack)
        memo.compact();
}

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
        level.shown[i] = own.style->visible ? 1 : 0;
    }
}

// Brings the children of one list node up to the list's entries, in named steps: everything goes
// when the list is empty; the same names in the same order are updated in place; a changed stretch
// between an unchanged head and tail is matched by name; repeated names fall back to a rebuild.
class IncrementalRender::ListMatch {
public:
    ListMatch(IncrementalRender& render, RenderNode& node, const Layers::LLayer* layer, StateStack& states,
              std::size_t depth);
    void run();

private:
    // Removes every old child: nothing to show.
    void remove_all();
    // Whether the old children are exactly the new sequence of items and shown separators; notes
    // on the way which items their memos vouch for (see vouching_).
    bool same_order();
    // Every child stays where it is and is brought up to date.
    void update_in_place();
    // Items added, removed or moved; false, doing nothing, when names repeat.
    bool match_changed_stretch();
    // Child k of the new children: entry i's item or separator, the old node of that name
    // (matched) or a fresh one. A memo proves an old node current without evaluating it.
    // A matched child keeps its name; a fresh one takes new_name(k).
    void process(std::size_t k, std::size_t i, bool is_separator, bool matched);
    bool still_current(const RenderNode& child, const UnitMemo* unit, const ListEntry& entry,
                       bool is_separator, bool first, bool last, bool matched) const;
    // Whether the unit was evaluated as this kind of child, with these item states, and reads
    // no viewport height that changed: what a memo must say of itself before anything else.
    bool memo_fits(const UnitMemo& unit, bool is_separator, bool first, bool last) const
    {
        return unit.valid && unit.separator == is_separator && unit.first == first && unit.last == last &&
               !(unit.viewport && workspace_.watch.height_changed());
    }
    // The memo of this path now describes this render's visit.
    void finish(bool unique);
    // Moves the changed stretch aside and puts its new form in its place.
    template <typename Items> void rearrange(Items& items) const;

    std::string_view old_name(std::size_t k) const { return node_.children[k].name; }
    std::string_view new_name(std::size_t k) const
    {
        const auto& [entry, separator] = level_->plan[k];
        return separator ? std::string_view(level_->names[k]) : std::string_view((*entries_)[entry].id);
    }

    IncrementalRender& render_;
    Evaluator& evaluator_;
    RenderWorkspace& workspace_;
    RenderNode& node_;
    const Layers::LLayer* layer_;
    StateStack& states_;
    std::size_t depth_;
    std::string list_name_;
    const std::vector<ListEntry>* entries_ = nullptr;
    const Layers::LLayer* item_template_ = nullptr;
    const Layers::LLayer* separator_ = nullptr;
    RenderWorkspace::Level* level_ = nullptr;
    ListMemo& memo_;
    bool owner_ = false;
    bool known_unique_ = false;
    bool reuse_ = false;
    // Whether any per-node data at or below the list node changed: when none did, no child's did.
    bool touched_ = true;
    // Whether the last order check noted, in level.vouched, the items current by their memos.
    bool vouching_ = false;
    // The changed stretch: new positions [prefix_, new_end_) take old ones [prefix_, old_end_);
    // from_ gives the old position within the stretch of each new one, or none.
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t prefix_ = 0;
    std::size_t old_end_ = 0;
    std::size_t new_end_ = 0;
    std::vector<std::size_t> from_;
};

IncrementalRender::ListMatch::ListMatch(IncrementalRender& render, RenderNode& node,
                                        const Layers::LLayer* layer, StateStack& states, std::size_t depth)
    : render_(render), evaluator_(render.evaluator_), workspace_(render.workspace_), node_(node),
      layer_(layer), states_(states), depth_(depth), list_name_(Evaluator::list_name(node)),
      memo_(render.workspace_.lists[node.path])
{
    // The memo of this path is trusted only when the last render visited it on this very node
    // (which carries the mark the visit left, whatever paths the tree repeats), under the same
    // layer tree, global inputs, list and states. A second node of the same path in one render
    // leaves the memo alone: log entries of the first one point into it.
    const std::uint64_t stamp = workspace_.stamp;
    owner_ = memo_.stamp != stamp;
    const bool visited_last =
        memo_.stamp + 1 == stamp && memo_.mark != 0 && RenderNodeMark::of(node) == memo_.mark;
    known_unique_ = owner_ && visited_last && memo_.unique;
    reuse_ = owner_ && visited_last && memo_.epoch == evaluator_.cache().epoch() &&
             memo_.inputs == workspace_.watch.generation() && memo_.list == list_name_ &&
             memo_.states == states && memo_.units.size() == node.children.size();
    if (owner_)
        memo_.stamp = stamp;
    touched_ = workspace_.watch.touches(node.path);
}

void IncrementalRender::ListMatch::run()
{
    PApp& app = evaluator_.app();
    const auto& templates = evaluator_.cache().child_layers(layer_);
    const auto list = app.lists.find(list_name_);
    if (templates.empty() || list == app.lists.end() || list->second.empty()) {
        remove_all();
        return;
    }
    item_template_ = templates[0];
    separator_ = templates.size() > 1 ? templates[1] : nullptr;
    entries_ = &list->second;
    level_ = &workspace_.level(depth_);
    render_.find_separators(node_, *entries_, separator_, states_, *level_);

    const bool in_order = same_order();
    if (in_order && (known_unique_ ||
                     names_unique(node_.children.size(), [this](std::size_t k) { return old_name(k); }))) {
        update_in_place();
        return;
    }
    if (!in_order && match_changed_stretch())
        return;
    // Repeated names follow the full matching rules; such lists are rare and small.
    render_.rebuild_children(node_, layer_, states_, ItemContext());
    if (owner_)
        memo_.clear_units();
    finish(names_unique(node_.children.size(), [this](std::size_t k) { return old_name(k); }));
}

void IncrementalRender::ListMatch::remove_all()
{
    Differ differ(render_.patches_);
    for (const auto& old_child : node_.children)
        differ.remove(old_child);
    node_.children.clear();
    if (owner_)
        memo_.clear_units();
    finish(true);
}

bool IncrementalRender::ListMatch::same_order()
{
    // Compares the new sequence of names with the old one without building it. While the memo
    // describes the children, their names are read from its copies instead of from the children
    // themselves, and since each item's entry and memo are at hand here, whether the memo alone
    // vouches for the item is noted too: the update then need not read either again.
    const auto& children = node_.children;
    const std::size_t count = children.size();
    const bool from_memo = reuse_;
    const auto names = [&](std::size_t position, const std::string& id, bool separator) {
        if (from_memo) {
            const UnitMemo& unit = memo_.units[position];
            if (unit.named)
                return memo_.names(unit, id, separator);
        }
        const std::string& name = children[position].name;
        if (!separator)
            return same_text(name, id);
        return name.size() == id.size() + 4 && same_bytes(name.data(), id.data(), id.size()) &&
               same_bytes(name.data() + id.size(), ":sep", 4);
    };
    using Vouched = RenderWorkspace::Level::Vouched;
    const bool vouching = reuse_ && !touched_;
    vouching_ = vouching;
    if (vouching)
        level_->vouched.resize(count);
    // Held in locals: the records written below could otherwise alias every pointer loaded.
    Vouched* const vouched = level_->vouched.data();
    const UnitMemo* const units = memo_.units.data();
    const ListEntry* const entries = entries_->data();
    const char* const shown = level_->shown.data();
    bool viewport = false;
    const std::size_t entry_count = entries_->size();
    std::size_t position = 0;
    for (std::size_t i = 0; i < entry_count; ++i) {
        const ListEntry& entry = entries[i];
        if (position >= count || !names(position, entry.id, false))
            return false;
        if (vouching) {
            const UnitMemo& unit = units[position];
            const bool current = memo_fits(unit, false, i == 0, i + 1 == entry_count) &&
                                 FieldMapNote::matches(entry.fields, unit.note);
            vouched[position] =
                current ? Vouched{&unit.book, unit.book.records.empty() ? Vouched::no_records : unit.book.id}
                        : Vouched();
            viewport = viewport || (current && unit.viewport);
        }
        ++position;
        if (shown[i]) {
            if (position >= count || !names(position, entry.id, true))
                return false;
            if (vouching)
                vouched[position] = Vouched();
            ++position;
        }
    }
    level_->vouched_viewport = viewport;
    return position == count;
}

void IncrementalRender::ListMatch::update_in_place()
{
    if (owner_ && memo_.units.size() != node_.children.size()) {
        memo_.clear_units();
        memo_.units.resize(node_.children.size());
    }
    // Items the order check vouched for are taken as they are, one small record each. Everything
    // else goes through process, where still_current may still prove an item current by its
    // memo and fields without reading its old subtree.
    const std::size_t count = entries_->size();
    using Vouched = RenderWorkspace::Level::Vouched;
    const Vouched* vouched = vouching_ ? level_->vouched.data() : nullptr;
    if (vouched && level_->vouched_viewport)
        evaluator_.app().has_viewport_heights = true;
    BookLog& log = evaluator_.log();
    std::size_t position = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (vouched && vouched[position].book) {
            if (vouched[position].id != Vouched::no_records)
                log.add_unit(vouched[position].book, vouched[position].id);
            ++workspace_.units_reused;
        } else {
            process(position, i, false, true);
        }
        ++position;
        if (level_->shown[i]) {
            process(position, i, true, true);
            ++position;
        }
    }
    finish(true);
}

bool IncrementalRender::ListMatch::match_changed_stretch()
{
    // Entries were added, removed or reordered: match the children by name, as the full
    // comparison does. Children before and after the stretch that changed stay in place.
    auto& plan = level_->plan;    // entry and whether a separator, by new position
    auto& names = level_->names;  // separator names, by new position
    plan.clear();
    for (std::size_t i = 0; i < entries_->size(); ++i) {
        plan.push_back({i, false});
        if (level_->shown[i])
            plan.push_back({i, true});
    }
    const std::size_t new_count = plan.size();
    const std::size_t old_count = node_.children.size();
    if (names.size() < new_count)
        names.resize(new_count);
    for (std::size_t k = 0; k < new_count; ++k)
        if (plan[k].second)
            names[k].assign((*entries_)[plan[k].first].id).append(":sep");
    if (!names_unique(new_count, [this](std::size_t k) { return new_name(k); }) ||
        !(known_unique_ || names_unique(old_count, [this](std::size_t k) { return old_name(k); })))
        return false;

    prefix_ = 0;
    while (prefix_ < old_count && prefix_ < new_count && same_text(old_name(prefix_), new_name(prefix_)))
        ++prefix_;
    std::size_t suffix = 0;
    while (suffix < old_count - prefix_ && suffix < new_count - prefix_ &&
           same_text(old_name(old_count - 1 - suffix), new_name(new_count - 1 - suffix)))
        ++suffix;
    old_end_ = old_count - suffix;
    new_end_ = new_count - suffix;

    // Old children of the changed stretch that a new one names; unique names on both sides mean
    // none of them can match outside the stretch.
    std::unordered_map<std::string_view, std::size_t> old_index;
    old_index.reserve(old_end_ - prefix_);
    for (std::size_t k = prefix_; k < old_end_; ++k)
        old_index.emplace(old_name(k), k - prefix_);
    from_.assign(new_end_ - prefix_, none);
    std::vector<char> kept(old_end_ - prefix_, 0);
    for (std::size_t k = prefix_; k < new_end_; ++k) {
        auto match = old_index.find(new_name(k));
        if (match != old_index.end()) {
            from_[k - prefix_] = match->second;
            kept[match->second] = 1;
        }
    }
    old_index.clear();
    Differ differ(render_.patches_);
    for (std::size_t k = prefix_; k < old_end_; ++k)
        if (!kept[k - prefix_])
            differ.remove(node_.children[k]);

    if (owner_) {
        if (memo_.units.size() == old_count) {
            // The places of units that go are left behind.
            for (std::size_t k = prefix_; k < old_end_; ++k)
                if (!kept[k - prefix_])
                    memo_.live -= memo_.units[k].capacity;
            rearrange(memo_.units);
        } else {
            memo_.clear_units();
            memo_.units.resize(new_count);
        }
    }
    rearrange(node_.children);
    for (std::size_t k = 0; k < new_count; ++k) {
        const bool matched = k < prefix_ || k >= new_end_ || from_[k - prefix_] != none;
        process(k, plan[k].first, plan[k].second, matched);
    }
    finish(true);
    return true;
}

template <typename Items> void IncrementalRender::ListMatch::rearrange(Items& items) const
{
    using Item = typename Items::value_type;
    const auto at = static_cast<std::ptrdiff_t>(prefix_);
    std::vector<Item> middle(std::make_move_iterator(items.begin() + at),
                             std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(old_end_)));
    items.erase(items.begin() + at, items.begin() + static_cast<std::ptrdiff_t>(old_end_));
    items.insert(items.begin() + at, new_end_ - prefix_, Item());
    for (std::size_t k = prefix_; k < new_end_; ++k)
        if (from_[k - prefix_] != none)
            items[k] = std::move(middle[from_[k - prefix_]]);
}

bool IncrementalRender::ListMatch::still_current(const RenderNode& child, const UnitMemo* unit,
                                                 const ListEntry& entry, bool is_separator, bool first,
                                                 bool last, bool matched) const
{
    // The cheap flags first, the walk of the entry's fields last.
    return reuse_ && matched && memo_fits(*unit, is_separator, first, last) &&
           !(touched_ && workspace_.watch.touches(child.path)) &&
           (is_separator || memo_.same_fields(*unit, entry.fields));
}

void IncrementalRender::ListMatch::process(std::size_t k, std::size_t i, bool is_separator, bool matched)
{
    RenderNode& child = node_.children[k];
    const ListEntry& entry = (*entries_)[i];
    const bool first = !is_separator && i == 0;
    const bool last = !is_separator && i + 1 == entries_->size();
    UnitMemo* unit = owner_ ? &memo_.units[k] : nullptr;
    if (still_current(child, unit, entry, is_separator, first, last, matched)) {
        evaluator_.log().add_unit(unit->book);
        if (unit->viewport)
            evaluator_.app().has_viewport_heights = true;
        ++workspace_.units_reused;
        return;
    }
    ++workspace_.units_evaluated;
    const UnitWatch watch(evaluator_);
    const std::size_t base = states_.size();
    if (first)
        states_.emplace_back("First");
    if (last)
        states_.emplace_back("Last");
    const ItemContext context =
        is_separator ? ItemContext() : ItemContext{&entry.fields.map(), list_name_, entry.id};
    const Layers::LLayer* child_layer = is_separator ? separator_ : item_template_;
    if (matched) {
        RenderNode& own = level_->single;
        evaluator_.own_fields(own, child_layer, child.name, child.path, states_, context, nullptr);
        evaluator_.record(own, context);
        render_.update(child, own, child_layer, states_, context, depth_ + 1);
    } else {
        const std::string_view name = new_name(k);
        level_->path.assign(node_.path).append("/").append(name);
        evaluator_.build_node(child, child_layer, name, level_->path, states_, context, nullptr, true);
        Differ(render_.patches_).insert(node_, child, k);
    }
    states_.resize(base);
    if (!unit)
        return;
    watch.fill(*unit, workspace_, is_separator, first, last);
    memo_.remember(*unit, child.name, unit->valid && !is_separator ? &entry.fields : nullptr);
}

void IncrementalRender::ListMatch::finish(bool unique)
{
    if (owner_)
        workspace_.seal_list(memo_, node_, evaluator_, list_name_, states_, unique);
}

void IncrementalRender::update_list_children(RenderNode& node, const Layers::LLayer* layer,
                                             StateStack& states, std::size_t depth)
{
    ListMatch(*this, node, layer, states, depth).run();
}

}  // namespace Pelora
