/*
 * Implements the tree of layers and attributes: ownership, lookup by name, reading another layer's
 * attributes in place of copies, links between attributes, and change notices. A reading layer
 * keeps entries in its share list, and the layer that owns the sources lists it among its readers.
 * Before a source changes, release_sharers makes those readers take real copies. A linked
 * attribute points at its target, the target lists it as a dependent, and value notices walk these
 * lists. Generations, reorder counts and two global counters tell caches when to look again.
 */
#include "layers/tree.h"

#include "layers/resolve.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace Layers {

namespace {

// Counts value and link changes over all trees. Relaxed order is enough because the number guards
// no other data; it is useful for comparing two readings.
std::atomic<std::uint64_t> attribute_changes{0};

void count_attribute_change()
{
    attribute_changes.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::uint64_t attribute_change_count()
{
    return attribute_changes.load(std::memory_order_relaxed);
}

namespace {

// Counts added, removed, reordered and renamed objects, new shares and changed bases over all
// trees. It may also grow when nothing moved, so a higher count means "look again", not "something
// differs".
std::atomic<std::uint64_t> structure_changes{0};

void count_structure_change()
{
    structure_changes.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::uint64_t structure_change_count()
{
    return structure_changes.load(std::memory_order_relaxed);
}

namespace {

// Attributes read by other layers in place of copies, over all trees. While there are none, writes
// need not look for layers to hand copies to.
std::atomic<std::int64_t> live_shares{0};

bool any_shares()
{
    return live_shares.load(std::memory_order_relaxed) != 0;
}

}  // namespace

// The record is made with the first listener, so a registry without any costs one pointer. Handles
// count up and are not given out again after a removal.
ListenerRegistry::Handle ListenerRegistry::add(std::function<void()> callback)
{
    if (!entries)
        entries = std::make_unique<Entries>();
    const Handle handle = entries->next_handle++;
    entries->callbacks.emplace_back(handle, std::move(callback));
    return handle;
}

// An unknown handle, or one already removed, is ignored.
void ListenerRegistry::remove(Handle handle)
{
    if (!entries)
        return;
    auto& callbacks = entries->callbacks;
    const auto it = std::find_if(callbacks.begin(), callbacks.end(),
                                 [handle](const auto& entry) { return entry.first == handle; });
    if (it != callbacks.end())
        callbacks.erase(it);
}

void ListenerRegistry::notify() const
{
    if (empty())
        return;
    // A callback may add or remove listeners; walk a snapshot.
    const auto snapshot = entries->callbacks;
    // A listener removed by an earlier callback is still in the snapshot and runs once more; one
    // added meanwhile waits for the next notice. The registry itself is not touched after the
    // copy.
    for (const auto& [handle, callback] : snapshot)
        if (callback)
            callback();
}

// ---- SharedText ----

namespace {

// The keys are views into the entries' own strings, so a key must leave the map before its entry
// is deleted. The mutex guards the map; holder counts can also change without it.
struct TextPool {
    std::mutex mutex;
    std::unordered_map<std::string_view, void*> entries;
};

// Never destroyed: objects of static trees may give their texts back after static destructors ran.
TextPool& text_pool()
{
    static TextPool* const pool = new TextPool;
    return *pool;
}

}  // namespace

// Equal texts end up with the same entry. An empty text has no entry at all and takes no lock.
SharedText::SharedText(std::string_view text)
{
    if (text.empty())
        return;
    TextPool& pool = text_pool();
    const std::lock_guard lock(pool.mutex);
    const auto it = pool.entries.find(text);
    if (it != pool.entries.end()) {
        entry_ = static_cast<Entry*>(it->second);
        // Counted while the lock is held: the last holder also needs the lock to delete the entry,
        // so a found entry cannot vanish before this hold exists.
        entry_->holders.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    entry_ = new Entry{std::string(text)};
    // The key must view the entry's string, as the caller's text may be gone after this call.
    pool.entries.emplace(std::string_view(entry_->text), entry_);
}

SharedText::SharedText(const SharedText& other) noexcept : entry_(other.entry_)
{
    // The other holder keeps the entry alive while the count grows.
    if (entry_)
        entry_->holders.fetch_add(1, std::memory_order_relaxed);
}

SharedText& SharedText::operator=(const SharedText& other) noexcept
{
    if (entry_ != other.entry_) {
        // The new hold is taken before the old one is released, and then moved out of the local
        // copy. Clearing copy.entry_ keeps its destructor from giving the hold back.
        SharedText copy(other);
        release();
        entry_ = copy.entry_;
        copy.entry_ = nullptr;
    }
    return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept
{
    // Without this test a self-move would release the very hold it is about to take over.
    if (this != &other) {
        release();
        entry_ = other.entry_;
        other.entry_ = nullptr;
    }
    return *this;
}

SharedText::~SharedText()
{
    release();
}

void SharedText::release() noexcept
{
    Entry* entry = entry_;
    if (!entry)
        return;
    entry_ = nullptr;
    // Not the last holder: a plain decrement. The last one takes the pool's lock, so that no
    // lookup finds the entry between the count reaching zero and the entry leaving the pool.
    std::uint32_t holders = entry->holders.load(std::memory_order_relaxed);
    // A failed exchange reloads the count, so the loop notices when this has become the last
    // holder and falls through to the locked path.
    while (holders > 1)
        if (entry->holders.compare_exchange_weak(holders, holders - 1, std::memory_order_acq_rel))
            return;
    TextPool& pool = text_pool();
    const std::lock_guard lock(pool.mutex);
    // The count may have grown while this thread waited for the lock. If a constructor raised it
    // from 1 to 2, fetch_sub returns 2 and the entry stays for the new holder.
    if (entry->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The key views the entry's text, so it is erased while that text still exists.
        pool.entries.erase(std::string_view(entry->text));
        delete entry;
    }
}

const std::string& SharedText::empty_text()
{
    static const std::string none;
    return none;
}

// ---- ChildList ----

ChildList::~ChildList()
{
    // The block is raw memory, so the elements are destroyed by hand, last to first, before it is
    // freed.
    for (std::size_t i = size(); i-- > 0;)
        data()[i].~value_type();
    ::operator delete(block_);
}

// Moves the children into a block with space for `room` of them, which must be no less than their
// number. With room 0 the block is freed and the list goes back to holding none.
void ChildList::reallocate(std::size_t room)
{
    const std::size_t count = size();
    Header* block = nullptr;
    if (room > 0) {
        // The children start right behind the header, so its size has to be a multiple of their
        // alignment.
        static_assert(sizeof(Header) % alignof(value_type) == 0);
        block = static_cast<Header*>(::operator new(sizeof(Header) + room * sizeof(value_type)));
        block->size = static_cast<std::uint32_t>(count);
        block->room = static_cast<std::uint32_t>(room);
        auto* to = reinterpret_cast<value_type*>(block + 1);
        value_type* from = data();
        for (std::size_t i = 0; i < count; ++i) {
            // The target slot is raw memory and needs a constructor, not an assignment; the
            // emptied source pointer is then destroyed because its block is freed without running
            // destructors.
            new (to + i) value_type(std::move(from[i]));
            from[i].~value_type();
        }
    }
    ::operator delete(block_);
    block_ = block;
}

void ChildList::reserve(std::size_t room)
{
    if (room > (block_ ? block_->room : 0))
        reallocate(room);
}

void ChildList::shrink_to_fit()
{
    // A list that has become empty asks for room 0 and so gives its whole block back.
    if (block_ && block_->room != block_->size)
        reallocate(block_->size);
}

// The index must not exceed the size; insert_child clamps it before calling. The room doubles when
// full: 1, 2, 4, 8.
void ChildList::insert(std::size_t index, value_type child)
{
    const std::size_t count = size();
    if (!block_ || count == block_->room)
        reallocate(count == 0 ? 1 : 2 * count);
    value_type* at = data();
    // The slot behind the last child is raw memory. It gets an empty pointer first so that the
    // shift below can assign to it.
    new (at + count) value_type();
    // Runs from the back so that no child is overwritten before it has moved: inserting at 1 among
    // three moves 2 to 3, then 1 to 2.
    for (std::size_t i = count; i > index; --i)
        at[i] = std::move(at[i - 1]);
    at[index] = std::move(child);
    ++block_->size;
}

// ---- LObject ----

LObject::LObject(std::string name, bool is_layer) : name_(name), is_layer_(is_layer) {}
LObject::LObject(SharedText name, bool is_layer) : name_(std::move(name)), is_layer_(is_layer) {}

LObject::~LObject()
{
    // Layers and attributes have let their children go and told their listeners by now.
    destroy_children();
}

void LObject::destroy_children()
{
    // One at a time and out of the list first, so a dying child never finds itself among them.
    while (!children_.empty()) {
        std::unique_ptr<LObject> child = std::move(children_.back());
        children_.pop_back();
        // Counted before the child dies, so listeners that run during its destruction already see
        // the new generation.
        ++generation_;
        count_structure_change();
        child.reset();
    }
}

void LObject::set_name(std::string name)
{
    if (name_.str() == name)
        return;
    if (any_shares()) {
        // Lookups by name change: whatever reads an attribute of this layer in place of a copy,
        // and whatever this layer reads so, takes its copies first.
        if (LAttribute* attribute = as_attribute()) {
            attribute->release_sharers();
            if (LLayer* holder = parent_ ? parent_->as_layer() : nullptr) {
                // The new name may clash with a sibling's, or the old one may have hidden a
                // sibling, so the siblings' readers take copies as well.
                holder->unshare_all();
                for (const auto& sibling : parent_->children_)
                    if (LAttribute* other = sibling->as_attribute())
                        other->release_sharers();
            }
        }
    }
    name_ = SharedText(name);
    set_name_tag(0);
    count_structure_change();
    // Lookups by name in the parent, and caches that follow its generation, must see the rename.
    if (parent_) {
        ++parent_->generation_;
        parent_->count_reorder();
    }
}
LObject* LObject::parent() const
{
    return parent_;
}
const ChildList& LObject::children() const
{
    return children_;
}
std::int64_t LObject::generation() const
{
    return generation_;
}
std::int64_t LObject::reorder_count() const
{
    const LLayer* layer = as_layer();
    return layer ? layer->reorders_ : 0;
}
// The listeners sit in a record made on demand, a different one for layers and for attributes, so
// merely asking for the registry creates that record.
ListenerRegistry& LObject::destroy_listeners()
{
    if (LLayer* layer = as_layer())
        return layer->d.rare_part().destroy_listeners;
    return as_attribute()->extras().destroy_listeners;
}

void LObject::reserve_children(std::size_t more)
{
    children_.reserve(children_.size() + more);
}

// Gives back spare room in the whole subtree and lets layers with equal share lists use one block.
// It walks with its own stack, so a deep tree does not use up the call stack.
void LObject::trim_storage()
{
    // The last share list seen by its first source: equal lists (the cards of a long list) come
    // one after another in this walk.
    std::unordered_map<const LAttribute*, const LLayer*> lists;
    std::vector<LObject*> stack{this};
    while (!stack.empty()) {
        LObject* object = stack.back();
        stack.pop_back();
        object->children_.shrink_to_fit();
        if (LLayer* layer = object->as_layer()) {
            auto& shares = layer->d.shares;
            shares.shrink_to_fit();
            if (!shares.empty()) {
                // Keyed by the first source, so one comparison with the last list seen under that
                // key decides. A differing list replaces it as the candidate for the layers that
                // follow.
                const LLayer*& last = lists[shares[0].source];
                if (last && last->d.shares.same_entries(shares))
                    shares.adopt(last->d.shares);
                else
                    last = layer;
            }
            if (layer->d.rare)
                layer->d.rare->readers.shrink_to_fit();
        }
        for (const auto& child : object->children_)
            stack.push_back(child.get());
    }
}

// Takes ownership and appends; the child must not be null. The returned pointer stays valid until
// the child is destroyed.
LObject* LObject::add_child(std::unique_ptr<LObject> child)
{
    if (any_shares()) {
        if (LAttribute* attribute = as_attribute()) {
            // A new state of an attribute read in place of copies.
            attribute->release_sharers();
        } else if (child->as_attribute()) {
            // A namesake after the one lookups found hides it from this layer and from chains
            // through it: whatever reads the hidden one in place of a copy takes its copy first.
            if (const LAttribute* prior = static_cast<LLayer*>(this)->lookup_attribute(child->name()))
                const_cast<LAttribute*>(prior)->release_sharers();
        }
    }
    LObject* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    // An append needs no count_reorder, because the name index picks up new children at the end by
    // itself.
    ++generation_;
    count_structure_change();
    return raw;
}

void LObject::reorder_small(const std::vector<LLayer*>& order)
{
    // As below, with linear searches: a few children need no hash tables.
    std::vector<LObject*> sequence;
    std::vector<LObject*> original;
    for (const auto& child : children_)
        if (child->is_layer())
            original.push_back(child.get());
    auto placed = [&](const LObject* layer) {
        return std::find(sequence.begin(), sequence.end(), layer) != sequence.end();
    };
    // Entries that are not layer children of this object, and repeated ones, are left out, so the
    // sequence gets no more members than there are slots to fill.
    for (LLayer* layer : order)
        if (std::find(original.begin(), original.end(), layer) != original.end() && !placed(layer))
            sequence.push_back(layer);
    for (LObject* layer : original)
        if (!placed(layer))
            sequence.push_back(layer);
    std::vector<std::unique_ptr<LObject>> taken;
    taken.reserve(original.size());
    // Moving the layers out leaves null slots among the attributes, which marks the places to be
    // filled again.
    for (auto& child : children_)
        if (child->is_layer())
            taken.push_back(std::move(child));
    std::size_t next = 0;
    for (auto& child : children_) {
        if (child)
            continue;
        // The sequence holds every original layer once, so there is one for each empty slot.
        LObject* wanted = sequence[next++];
        for (auto& candidate : taken)
            if (candidate.get() == wanted) {
                child = std::move(candidate);
                break;
            }
    }
    ++generation_;
    count_structure_change();
    count_reorder();
}

LObject* LObject::insert_child(std::size_t index, std::unique_ptr<LObject> child)
{
    LObject* raw = child.get();
    raw->parent_ = this;
    // An index past the end appends.
    index = std::min(index, children_.size());
    children_.insert(index, std::move(child));
    ++generation_;
    // Name indexes that only extend themselves after appends must be rebuilt.
    count_reorder();
    count_structure_change();
    return raw;
}

// Only layers have a name index, so for an attribute this does nothing.
void LObject::count_reorder()
{
    if (LLayer* layer = as_layer())
        ++layer->reorders_;
}

// For changes of what the layer shows that leave its own child list alone, such as a new share.
void LObject::touch_children()
{
    ++generation_;
    count_structure_change();
}

// Rearranges the layer children among the slots they occupy; attributes keep theirs. Children A,
// L1, B, L2 with the order L2, L1 become A, L2, B, L1.
void LObject::reorder_layers(const std::vector<LLayer*>& order)
{
    // Most inheriting layers list their layers in the order they already have.
    {
        std::size_t next = 0;
        bool same = true;
        for (const auto& child : children_) {
            if (!child->is_layer())
                continue;
            if (next >= order.size() || order[next] != child.get()) {
                same = false;
                break;
            }
            ++next;
        }
        if (same && next == order.size()) {
            // Nothing moves, but the counts rise as after a real reorder, so caches behave the
            // same on both paths.
            ++generation_;
            count_structure_change();
            count_reorder();
            return;
        }
    }
    if (children_.size() <= 32) {
        reorder_small(order);
        return;
    }
    std::unordered_map<LObject*, std::unique_ptr<LObject>> layers;
    std::vector<LObject*> original;
    for (auto& child : children_) {
        if (child->is_layer()) {
            original.push_back(child.get());
            // std::move is just a cast here: the pointer leaves the slot inside emplace, after
            // child.get() has been evaluated as the key. The slot is null afterwards.
            layers.emplace(child.get(), std::move(child));
        }
    }
    // The order list names each layer child once; anything it misses keeps its relative order.
    std::vector<LObject*> sequence;
    std::unordered_set<LObject*> placed;
    for (LLayer* layer : order)
        if (layers.count(layer) && placed.insert(layer).second)
            sequence.push_back(layer);
    for (LObject* layer : original)
        if (placed.insert(layer).second)
            sequence.push_back(layer);
    std::size_t next = 0;
    // Null slots are the ones the layers were taken from; they are filled in the new order.
    for (auto& child : children_)
        if (!child)
            child = std::move(layers[sequence[next++]]);
    ++generation_;
    count_structure_change();
    count_reorder();
}

namespace {

// Names are gathered from the inside out and joined in reverse. Unnamed layers, such as a root
// with an empty name, add neither a name nor a slash.
std::string layer_path(const LLayer* layer)
{
    std::vector<const std::string*> names;
    for (const LObject* object = layer; object; object = object->parent()) {
        if (!object->is_layer())
            break;
        if (!object->name().empty())
            names.push_back(&object->name());
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += **it;
    }
    return path;
}

}  // namespace

// A child of an attribute is joined with a dot, a child of a layer with a slash: "Hover" under the
// attribute "Fill" of layer "Card" below an unnamed root gives "Card/Fill.Hover".
std::string LObject::path() const
{
    const LObject* holder = parent();
    if (!holder)
        return name();
    if (!holder->is_layer())
        return holder->path() + "." + name();
    const std::string prefix = layer_path(static_cast<const LLayer*>(holder));
    return prefix.empty() ? name() : prefix + "/" + name();
}

std::vector<LLayer*> LObject::child_layers() const
{
    std::vector<LLayer*> layers;
    for (const auto& child : children_)
        if (LLayer* layer = child->as_layer())
            layers.push_back(layer);
    return layers;
}

// Callers get attributes they may change, so a layer first turns everything it reads in place into
// its own copies. Although const, this can therefore change the child list; visible_attributes
// lists without copying.
std::vector<LAttribute*> LObject::child_attributes() const
{
    if (const LLayer* layer = as_layer())
        layer->unshare_all();
    return child_attributes_held();
}

std::vector<LAttribute*> LObject::child_attributes_held() const
{
    std::vector<LAttribute*> attributes;
    for (const auto& child : children_)
        if (LAttribute* attribute = child->as_attribute())
            attributes.push_back(attribute);
    return attributes;
}

// ---- LLayer ----

namespace {

// is_transparent lets the maps be searched with a string_view, without building a std::string for
// each lookup.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

// Layers with up to this many children (most of them: a widget's attributes and parts) are
// searched by a scan, which costs no index to keep.
constexpr std::size_t small_layer = 32;

// `indexed` is the number of children already entered, counted from the front; `indexed_reorders`
// is the reorder count the entries were made under.
struct LLayer::Private::Index {
    std::unordered_map<std::string, LAttribute*, NameHash, std::equal_to<>> attributes;
    std::unordered_map<std::string, LLayer*, NameHash, std::equal_to<>> layers;
    std::size_t indexed = 0;
    std::int64_t indexed_reorders = -1;
};

// Gives this list a block of its own with space for `room` entries, no fewer than it has now. The
// block holds the header, then all sources, then all places.
void LLayer::Private::ShareList::reallocate(std::size_t room)
{
    const std::size_t count = size();
    Header* block = nullptr;
    if (room > 0) {
        // The header is as large as a source pointer's alignment, and the places (of smaller
        // alignment) follow the sources, so both runs sit aligned.
        static_assert(sizeof(Header) % alignof(const LAttribute*) == 0);
        static_assert(alignof(const LAttribute*) % alignof(std::uint32_t) == 0);
        block = static_cast<Header*>(
            ::operator new(sizeof(Header) + room * (sizeof(const LAttribute*) + sizeof(std::uint32_t))));
        block->size = static_cast<std::uint32_t>(count);
        block->room = static_cast<std::uint32_t>(room);
        block->holders = 1;
        block->unused = 0;
        auto* to_sources = reinterpret_cast<const LAttribute**>(block + 1);
        // The places begin behind `room` sources, not behind the used ones, so every change of
        // room has to copy both runs.
        auto* to_places = reinterpret_cast<std::uint32_t*>(to_sources + room);
        for (std::size_t i = 0; i < count; ++i) {
            new (to_sources + i) const LAttribute*(sources()[i]);
            new (to_places + i) std::uint32_t(places()[i]);
        }
    }
    // Lets go of the old block without necessarily freeing it, as other lists may hold it too. It
    // comes after the copying, which still reads from that block.
    release();
    block_ = block;
}

void LLayer::Private::ShareList::release()
{
    if (block_ && --block_->holders == 0)
        ::operator delete(block_);
    block_ = nullptr;
}

// Copy on write: a block held by several lists is duplicated before this one changes it, so the
// others keep their entries.
void LLayer::Private::ShareList::own()
{
    if (block_ && block_->holders > 1)
        reallocate(block_->size);
}

void LLayer::Private::ShareList::reserve(std::size_t room)
{
    if (room > (block_ ? block_->room : 0))
        reallocate(room);
}

void LLayer::Private::ShareList::push_back(const Share& share)
{
    own();
    const std::size_t count = size();
    if (!block_ || count == block_->room)
        reallocate(count == 0 ? 1 : 2 * count);
    new (sources() + count) const LAttribute*(share.source);
    new (places() + count) std::uint32_t(static_cast<std::uint32_t>(share.place));
    ++block_->size;
}

void LLayer::Private::ShareList::erase(std::size_t index)
{
    own();
    // Fetched after own(), which may have replaced the block.
    const LAttribute** at_sources = sources();
    std::uint32_t* at_places = places();
    const std::size_t count = size();
    // Closes the gap and keeps the order, because the merging walks of visible_attributes and
    // visible_children need ascending places.
    for (std::size_t i = index; i + 1 < count; ++i) {
        at_sources[i] = at_sources[i + 1];
        at_places[i] = at_places[i + 1];
    }
    --block_->size;
}

// A block with other holders is just let go; a block of its own is emptied and keeps its room for
// later entries.
void LLayer::Private::ShareList::clear()
{
    if (block_ && block_->holders > 1)
        release();
    else if (block_)
        block_->size = 0;
}

void LLayer::Private::ShareList::shrink_to_fit()
{
    // A block with other holders is left alone: trimming would give this list a second copy and
    // use more memory, not less.
    if (block_ && block_->room != block_->size && block_->holders == 1)
        reallocate(block_->size);
}

bool LLayer::Private::ShareList::same_entries(const ShareList& other) const
{
    const std::size_t count = size();
    if (count != other.size())
        return false;
    return std::equal(sources(), sources() + count, other.sources()) &&
           std::equal(places(), places() + count, other.places());
}

// Drops this list's block and joins the other's. The other list must have a block, which holds in
// trim_storage because it compares non-empty lists.
void LLayer::Private::ShareList::adopt(const ShareList& other)
{
    if (block_ == other.block_)
        return;
    ++other.block_->holders;
    release();
    block_ = other.block_;
}

// Defined here because Index is complete only in this file, and destroying the pointer to it needs
// the full type.
LLayer::Private::~Private() = default;
LLayer::Private::Rare::~Rare() = default;

LLayer::Private::Rare& LLayer::Private::rare_part()
{
    if (!rare)
        rare = std::make_unique<Rare>();
    return *rare;
}

// Brings the name index up to date and returns it. With 40 children indexed and 3 appended, only
// the last 3 are entered.
LLayer::Private::Index& LLayer::Private::refresh(const LLayer& self)
{
    auto& index = rare_part().index;
    if (!index)
        index = std::make_unique<Index>();
    Index& at = *index;
    const auto& children = self.children();
    // An insertion, reorder or rename changes the reorder count, and a removal can leave fewer
    // children than were indexed. In both cases old entries may be wrong, so the index starts
    // again from nothing.
    if (at.indexed_reorders != self.reorder_count() || at.indexed > children.size()) {
        at.attributes.clear();
        at.layers.clear();
        at.indexed = 0;
        at.indexed_reorders = self.reorder_count();
    }
    for (; at.indexed < children.size(); ++at.indexed) {
        LObject* child = children[at.indexed].get();
        // For attributes a later namesake replaces the earlier one; for layers the first one
        // stays. This must match the scans of small layers, which run from the back for attributes
        // and from the front for layers.
        if (LAttribute* attribute = child->as_attribute())
            at.attributes.insert_or_assign(attribute->name(), attribute);
        else
            at.layers.emplace(child->name(), child->as_layer());
    }
    return at;
}

LLayer::LLayer(std::string name) : LObject(std::move(name), true) {}
LLayer::LLayer(SharedText name) : LObject(std::move(name), true) {}
LLayer::~LLayer()
{
    // Nothing the layer reads in place of copies may hand it copies while it goes.
    if (!d.shares.empty()) {
        // Collected, sorted and made unique so that each holder is asked to forget this layer
        // once, however many of its attributes are read. The sources must still be alive here.
        std::vector<LLayer*> holders;
        for (std::size_t i = 0; i < d.shares.size(); ++i)
            holders.push_back(d.shares[i].source->parent()->as_layer());
        std::sort(holders.begin(), holders.end());
        holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
        for (LLayer* holder : holders)
            holder->remove_reader(this);
    }
    // Subtracted before the list is cleared, while its size is still known.
    live_shares.fetch_sub(static_cast<std::int64_t>(d.shares.size()), std::memory_order_relaxed);
    d.shares.clear();
    // Children go while this layer's own record still exists.
    destroy_children();
    if (d.rare)
        d.rare->destroy_listeners.notify();
}

// Returns an attribute the caller may change. One that is read in place is therefore first
// replaced by an own copy, so this lookup can insert a child; lookup_attribute reads without doing
// so.
LAttribute* LLayer::find_attribute(std::string_view name) const
{
    if (LAttribute* own = find_own_attribute(name))
        return own;
    if (d.shares.empty())
        return nullptr;
    const std::ptrdiff_t entry = shared_entry(name);
    if (entry < 0)
        return nullptr;
    return unshare(static_cast<std::size_t>(entry));
}

// The result may belong to another layer, in which case its parent() is that layer and not this
// one.
const LAttribute* LLayer::lookup_attribute(std::string_view name) const
{
    if (const LAttribute* own = find_own_attribute(name))
        return own;
    if (d.shares.empty())
        return nullptr;
    const std::ptrdiff_t entry = shared_entry(name);
    return entry < 0 ? nullptr : d.shares[static_cast<std::size_t>(entry)].source;
}

std::ptrdiff_t LLayer::shared_entry(std::string_view name) const
{
    // Own attributes and shared ones never have a name in common, so the last match is the one.
    const auto& shares = d.shares;
    for (std::size_t i = shares.size(); i-- > 0;)
        if (shares[i].source->name() == name)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Merges own attributes and shares into the order they would have if all were children. A share's
// place is its position in that merged order: children A and C with B shared at place 1 give A, B,
// C. Places must ascend.
std::vector<const LAttribute*> LLayer::visible_attributes() const
{
    std::vector<const LAttribute*> attributes;
    const auto& shares = d.shares;
    attributes.reserve(children().size() + shares.size());
    std::size_t next = 0;
    std::size_t place = 0;
    for (const auto& child : children()) {
        for (; next < shares.size() && shares[next].place == place; ++next, ++place)
            attributes.push_back(shares[next].source);
        if (const LAttribute* attribute = child->as_attribute())
            attributes.push_back(attribute);
        // A child layer is not listed but still takes up a place.
        ++place;
    }
    // Whatever is left belongs behind the last child.
    for (; next < shares.size(); ++next)
        attributes.push_back(shares[next].source);
    return attributes;
}

// The same merge as in visible_attributes, but with child layers in the result.
std::vector<const LObject*> LLayer::visible_children() const
{
    std::vector<const LObject*> objects;
    const auto& shares = d.shares;
    objects.reserve(children().size() + shares.size());
    std::size_t next = 0;
    std::size_t place = 0;
    for (const auto& child : children()) {
        for (; next < shares.size() && shares[next].place == place; ++next, ++place)
            objects.push_back(shares[next].source);
        objects.push_back(child.get());
        ++place;
    }
    for (; next < shares.size(); ++next)
        objects.push_back(shares[next].source);
    return objects;
}

// The place for an entry that is to follow everything visible now: with 3 children and 2 shares it
// is 5.
std::size_t LLayer::next_place() const
{
    return children().size() + d.shares.size();
}

void LLayer::reserve_shares(std::size_t more)
{
    d.shares.reserve(d.shares.size() + more);
}

// Records that this layer reads `source` where it stands instead of copying it. Entries are
// appended, so calls must come with ascending places.
void LLayer::share_attribute(const LAttribute& source, std::size_t place)
{
    LLayer* holder = source.parent() ? source.parent()->as_layer() : nullptr;
    // A place counts the shares as well, while a child index does not: place 5 with 2 shares
    // before it is child index 3.
    if (!holder) {
        // Only an attribute of a layer can be read in place: anything else is copied.
        insert_attribute_copy(source, place - d.shares.size());
        return;
    }
    // Asked before the new entry goes in, so that the holder lists this layer once and not once
    // for each attribute.
    if (!reads_from(holder))
        holder->d.rare_part().readers.push_back(this);
    d.shares.push_back(Private::Share{&source, place});
    // Lets release_sharers return early for attributes that nobody reads this way.
    source.read_in_place_ = true;
    live_shares.fetch_add(1, std::memory_order_relaxed);
    touch_children();
}

std::size_t LLayer::shared_count() const
{
    return d.shares.size();
}
const LAttribute& LLayer::shared_attribute(std::size_t index) const
{
    return *d.shares[index].source;
}

// Replaces one share by an own deep copy at the same visible position, so the merged order and the
// places of the other entries stay right. It is const because readers see the same content before
// and after.
LAttribute* LLayer::unshare(std::size_t entry) const
{
    // Copied out, because erasing the entry would overwrite it.
    const Private::Share share = d.shares[entry];
    d.shares.erase(entry);
    LLayer* holder = share.source->parent()->as_layer();
    // The holder forgets this layer once the last entry from it is gone; while others remain, it
    // must still find this layer.
    if (!reads_from(holder))
        holder->remove_reader(this);
    live_shares.fetch_sub(1, std::memory_order_relaxed);
    // The entries before this one are still not among the children.
    auto* self = const_cast<LLayer*>(this);
    // With children A and D, B shared at 1 and C at 2, taking a copy of C (entry 1) inserts at 2 -
    // 1 = 1. The children become A, C, D, and B still belongs at place 1.
    return static_cast<LAttribute*>(self->insert_child(share.place - entry, share.source->deep_copy()));
}

LAttribute* LLayer::insert_attribute_copy(const LAttribute& source, std::size_t index)
{
    return static_cast<LAttribute*>(insert_child(index, source.deep_copy()));
}

// Does nothing when this layer does not read `source`.
void LLayer::unshare(const LAttribute& source) const
{
    const auto& shares = d.shares;
    for (std::size_t i = shares.size(); i-- > 0;)
        if (shares[i].source == &source) {
            unshare(i);
            return;
        }
}

void LLayer::unshare_all() const
{
    // Taking entry 0 every time means no shares stand before it, so its place is directly the
    // child index.
    while (!d.shares.empty())
        unshare(0);
}

// Drops the shares without making copies, for when whole trees go. It clears this layer's side
// alone, so it has to run on both readers and holders before any of them is destroyed.
void LLayer::detach_shares_for_teardown()
{
    live_shares.fetch_sub(static_cast<std::int64_t>(d.shares.size()), std::memory_order_relaxed);
    d.shares.clear();
    if (d.rare)
        d.rare->readers.clear();
}

bool LLayer::reads_from(const LLayer* holder) const
{
    // From the back: a layer's entries usually come from one base, one after another.
    const auto& shares = d.shares;
    for (std::size_t i = shares.size(); i-- > 0;)
        if (shares[i].source->parent() == holder)
            return true;
    return false;
}

void LLayer::remove_reader(const LLayer* reader)
{
    if (!d.rare)
        return;
    // From the back: layers usually go in the reverse of the order they came.
    auto& readers = d.rare->readers;
    const auto it = std::find(readers.rbegin(), readers.rend(), reader);
    // A reverse iterator's base() points one element further on, so it is advanced first to erase
    // the element that was found.
    if (it != readers.rend())
        readers.erase(std::next(it).base());
}

// Of several attributes with one name the last is the valid one, hence the scan from the back.
LAttribute* LLayer::find_own_attribute(std::string_view name) const
{
    const auto& list = children();
    if (list.size() <= small_layer) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (LAttribute* attribute = (*it)->as_attribute(); attribute && attribute->name() == name)
                return attribute;
        return nullptr;
    }
    const Private::Index& index = d.refresh(*this);
    const auto it = index.attributes.find(name);
    return it == index.attributes.end() ? nullptr : it->second;
}

// Of several layers with one name the first is found, hence the scan from the front.
LLayer* LLayer::child_layer(std::string_view name) const
{
    const auto& list = children();
    if (list.size() <= small_layer) {
        for (const auto& child : list)
            if (LLayer* layer = child->as_layer(); layer && layer->name() == name)
                return layer;
        return nullptr;
    }
    const Private::Index& index = d.refresh(*this);
    const auto it = index.layers.find(name);
    return it == index.layers.end() ? nullptr : it->second;
}

// Follows a path of names separated by slashes, each step looking among the direct children of the
// last layer found. A missing step gives null.
LLayer* LLayer::find_layer(std::string_view path) const
{
    if (path.empty())
        return nullptr;
    const LLayer* layer = this;
    std::size_t start = 0;
    while (start < path.size() || start == 0) {
        // Without a further slash find returns npos, which min turns into the end of the path. In
        // "Card/Border" the slash is at 4, the next name starts at 5, and the second round ends at
        // 11.
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const LLayer* found = layer->child_layer(path.substr(start, slash - start));
        if (!found)
            return nullptr;
        layer = found;
        // After a trailing slash the start equals the size and the loop ends, so "Card/" finds the
        // same layer as "Card".
        start = slash + 1;
        if (slash == path.size())
            break;
    }
    return const_cast<LLayer*>(layer);
}

LLayer* LLayer::top_level()
{
    return const_cast<LLayer*>(std::as_const(*this).top_level());
}

// Climbs to the ancestor that sits directly below the root. The root itself, or a layer without a
// parent, is returned as it is.
const LLayer* LLayer::top_level() const
{
    const LLayer* layer = this;
    while (true) {
        const LObject* parent = layer->parent();
        const LLayer* up = parent ? parent->as_layer() : nullptr;
        if (!up || !up->parent())
            return layer;
        layer = up;
    }
}

LLayer* LLayer::root_of()
{
    return const_cast<LLayer*>(std::as_const(*this).root_of());
}

const LLayer* LLayer::root_of() const
{
    const LLayer* layer = this;
    for (const LObject* up = layer->parent(); up && up->is_layer(); up = up->parent())
        layer = up->as_layer();
    return layer;
}

LLayer* LLayer::base() const
{
    return d.base;
}
void LLayer::set_base(LLayer* base)
{
    if (d.base != base) {
        count_structure_change();
        // States are read along the base chain: attributes read in place of copies, by this
        // layer or from it, would read another chain from now on.
        if (any_shares()) {
            unshare_all();
            for (const auto& child : children())
                if (LAttribute* attribute = child->as_attribute())
                    attribute->release_sharers();
        }
    }
    d.base = base;
    // The mark stays on a former base after this layer changes to another one.
    if (base)
        base->ever_a_base_ = true;
}
bool LLayer::ever_a_base() const
{
    return ever_a_base_;
}
const std::string& LLayer::reference() const
{
    return d.reference.str();
}
void LLayer::set_reference(std::string reference)
{
    d.reference = SharedText(reference);
}

// ---- LAttribute ----

LAttribute::LAttribute(std::string name) : LObject(std::move(name), false) {}
LAttribute::LAttribute(SharedText name) : LObject(std::move(name), false) {}

// The order matters: readers take their copies first, while the value, link and child states are
// still there to be copied, and destroy listeners run last, when the links and children are gone.
LAttribute::~LAttribute()
{
    // Layers reading this attribute in place of copies keep what they read.
    release_sharers();
    // Dependents keep the last value they saw through this attribute.
    const auto dependents = extras_ ? extras_->dependents : std::vector<LAttribute*>();
    for (LAttribute* dependent : dependents)
        dependent->clear_link();
    // Also takes this attribute off its own target's list, which would otherwise keep a dangling
    // pointer.
    clear_link();
    destroy_children();
    if (extras_)
        extras_->destroy_listeners.notify();
}

std::uint32_t LObject::fresh_pass_mark()
{
    static std::atomic<std::uint32_t> last{0};
    std::uint32_t mark = last.fetch_add(1, std::memory_order_relaxed) + 1;
    // Zero means unmarked; after a wrap the count starts again at one.
    if (mark == 0)
        mark = last.fetch_add(1, std::memory_order_relaxed) + 1;
    return mark;
}

// Made on first use, even from const methods. Code that merely reads tests extras_ instead, so
// that plain attributes do not get the record.
LAttribute::Extras& LAttribute::extras() const
{
    if (!extras_)
        extras_ = std::make_unique<Extras>();
    return *extras_;
}

// The attribute's own stored value. set_link empties it, so for a linked attribute the value has
// to come from the target through effective_value.
const AttributeValue& LAttribute::value() const
{
    return value_;
}
bool LAttribute::linked() const
{
    return link() != nullptr;
}

std::optional<std::string> LAttribute::link_path() const
{
    const Link* own = link();
    if (!own)
        return std::nullopt;
    return own->path.str();
}

// Null without a link and also for a link that has not been given a target yet; linked() tells the
// two apart.
LAttribute* LAttribute::target() const
{
    const Link* own = link();
    return own ? own->target : nullptr;
}
const std::vector<LAttribute*>& LAttribute::dependents() const
{
    static const std::vector<LAttribute*> none;
    return extras_ ? extras_->dependents : none;
}
// Rises whenever set_target adds to or removes from the list, which lets a running walk notice
// changes without searching it.
std::int64_t LAttribute::dependents_generation() const
{
    return extras_ ? extras_->dependents_generation : 0;
}
ListenerRegistry& LAttribute::value_listeners()
{
    return extras().value_listeners;
}
ListenerRegistry& LAttribute::link_listeners()
{
    return extras().link_listeners;
}
LAttribute::StateCache& LAttribute::state_cache() const
{
    auto& cache = extras().state_cache;
    if (!cache)
        cache = std::make_unique<StateCache>();
    return *cache;
}

// Passes over attributes on the way up, so a state's attribute finds the layer of the attribute it
// belongs to.
LLayer* LAttribute::layer() const
{
    for (LObject* object = parent(); object; object = object->parent())
        if (LLayer* layer = object->as_layer())
            return layer;
    return nullptr;
}

namespace {

// Visits the attribute and, depth first, everything that depends on it; a dependent that left
// its target's list while the walk went on is skipped.
template <typename Visit> void walk_dependents(LAttribute* start, Visit&& visit)
{
    // One queued visit: the attribute, the target it was reached through, and that target's list
    // generation at the time. An unchanged generation proves that the attribute is still in the
    // list.
    struct Step {
        LAttribute* attribute;
        LAttribute* via;
        std::int64_t via_generation;
    };
    std::vector<Step> stack{{start, nullptr, 0}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        // Only a list that changed since the step was queued needs searching.
        if (step.via && step.via->dependents_generation() != step.via_generation) {
            const auto& list = step.via->dependents();
            if (std::find(list.begin(), list.end(), step.attribute) == list.end())
                continue;
        }
        visit(*step.attribute);
        // Read after the visit, as callbacks may have changed the links. The walk keeps no visited
        // marks, so it relies on links forming no cycle.
        const auto& list = step.attribute->dependents();
        const std::int64_t generation = step.attribute->dependents_generation();
        // Pushed from the back so that dependents come off the stack in list order.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            stack.push_back(Step{*it, step.attribute, generation});
    }
}

}  // namespace

// A dependent shows its target's value, so a change here is also a change for everything linked to
// it, directly or through others.
void LAttribute::notify_value()
{
    count_attribute_change();
    walk_dependents(this, [](LAttribute& attribute) {
        if (attribute.extras_)
            attribute.extras_->value_listeners.notify();
    });
}

void LAttribute::notify_link()
{
    count_attribute_change();
    walk_dependents(this, [](LAttribute& attribute) {
        if (attribute.extras_)
            attribute.extras_->link_listeners.notify();
    });
}

void LAttribute::notify_own_value_listeners()
{
    count_attribute_change();
    if (extras_)
        extras_->value_listeners.notify();
}

// Makes the layers that read this attribute in place take copies of its present state. It must
// therefore be called before a change, not after it.
void LAttribute::release_sharers()
{
    if (!any_shares())
        return;
    // Only attributes of layers are read in place: a state's change goes to its attribute.
    LAttribute* top = this;
    while (top->parent() && top->parent()->as_attribute())
        top = top->parent()->as_attribute();
    if (!top->read_in_place_)
        return;
    const LLayer* holder = top->parent() ? top->parent()->as_layer() : nullptr;
    if (holder && holder->d.rare) {
        // A copy, because unshare takes the reader off the holder's list during the loop.
        const std::vector<LLayer*> readers = holder->d.rare->readers;
        for (LLayer* reader : readers)
            reader->unshare(*top);
    }
    top->read_in_place_ = false;
}

// Equal values are ignored only without a link: setting the same value on a linked attribute still
// ends the link.
void LAttribute::set_value(AttributeValue value)
{
    if (!link() && value_ == value)
        return;
    // The readers copy the old value and link, so this has to come before either is touched.
    release_sharers();
    if (link())
        clear_link();
    value_ = std::move(value);
    notify_value();
}

// Moves this attribute from the old target's dependents to the new one's, keeping both sides in
// step. Null detaches it; without a link the call does nothing.
void LAttribute::set_target(LAttribute* target)
{
    Link* own = link();
    if (!own)
        return;
    if (LAttribute* old = own->target) {
        // From the back: children go last to first on teardown, so the leaving one is usually last.
        auto& list = old->extras().dependents;
        const auto it = std::find(list.rbegin(), list.rend(), this);
        if (it != list.rend())
            list.erase(std::next(it).base());
        ++old->extras().dependents_generation;
    }
    own->target = target;
    if (target) {
        target->extras().dependents.push_back(this);
        ++target->extras().dependents_generation;
    }
}

bool LAttribute::set_link(std::string path)
{
    return set_link(SharedText(path));
}

// Stores the path and leaves the target null until set_target is called. An empty path is refused
// and changes nothing.
bool LAttribute::set_link(SharedText path)
{
    if (path.empty())
        return false;
    release_sharers();
    value_ = AttributeValue{};
    // The old target has to be left before the link record is overwritten; afterwards its list
    // could no longer be found from here.
    set_target(nullptr);
    extras().link = Link{std::move(path), nullptr, true};
    notify_link();
    notify_value();
    return true;
}

// Ends the link but keeps the value last seen through it. Without a target the stored value stays
// as it is.
void LAttribute::clear_link()
{
    if (!link())
        return;
    release_sharers();
    if (LAttribute* target = link()->target) {
        // Read while the target is still attached; after set_target(nullptr) there is nothing left
        // to read from.
        value_ = effective_value(*target);
        set_target(nullptr);
    }
    drop_link();
    count_attribute_change();
    // Tells this attribute's own link listeners and no dependents, whose links are unchanged.
    if (extras_)
        extras_->link_listeners.notify();
}

LAttribute* LAttribute::deep_copy_into(LObject& object) const
{
    return static_cast<LAttribute*>(object.add_child(deep_copy()));
}

// Copies the name, value, link path and, recursively, the state children. Target, dependents and
// listeners stay behind, so a linked copy starts without a target.
std::unique_ptr<LAttribute> LAttribute::deep_copy() const
{
    auto copy = std::make_unique<LAttribute>(shared_name());
    copy->value_ = value_;
    if (const Link* own = link())
        copy->set_link(own->path);
    for (const auto& [key, child] : state_children(*this, false))
        child->deep_copy_into(*copy);
    return copy;
}

void LAttribute::detach_for_teardown()
{
    // Only valid when every attribute of the tree is detached before any is destroyed: each side
    // of a link is then cleared by its own call, with no list searched.
    if (extras_) {
        extras_->dependents.clear();
        drop_link();
    }
}

// Sorting makes the key independent of the order of the names: {"Mobile", "Hover"} and {"Hover",
// "Mobile"} both give "Hover:Mobile". No names give an empty key, and repeated names are kept.
std::string state_key(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    std::string key;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            key += ':';
        key += names[i];
    }
    return key;
}

}  // namespace Layers
