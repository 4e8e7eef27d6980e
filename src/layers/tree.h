#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Layers {

class LObject;
class LLayer;
class LAttribute;

// none, number, flag, text, in this order.
using AttributeValue = std::variant<std::monostate, double, bool, std::string>;

// Callbacks keyed by a handle, called in the order they were added; used for destruction, value
// and link changes.
class ListenerRegistry {
public:
    using Handle = std::int32_t;
    Handle add(std::function<void()> callback);
    void remove(Handle handle);
    void notify() const;
    bool empty() const { return !entries || entries->callbacks.empty(); }

private:
    // Nearly every object of a tree goes without listeners: the list is made on the first add.
    struct Entries {
        Handle next_handle = 1;
        std::vector<std::pair<Handle, std::function<void()>>> callbacks;
    };
    std::unique_ptr<Entries> entries;
};

// Counts the value and link changes of every attribute in the process (each notification of value
// or link listeners). A reader that caches what it read compares this count instead of
// subscribing to each attribute it read.
std::uint64_t attribute_change_count();
// Counts the shape changes of every tree in the process: children added, removed, reordered or
// renamed, and bases changed. Equal counts mean that no tree changed shape in between.
std::uint64_t structure_change_count();

// A text kept once in the process however many objects carry it: names and base references
// repeat across a tree (every card of a long list has its "Title" and "Fill"), so each object
// holds a pointer to a counted entry instead of a string of its own. Safe to use from several
// threads; the entry goes when its last holder does.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string_view text);
    SharedText(const SharedText& other) noexcept;
    SharedText(SharedText&& other) noexcept : entry_(other.entry_) { other.entry_ = nullptr; }
    SharedText& operator=(const SharedText& other) noexcept;
    SharedText& operator=(SharedText&& other) noexcept;
    ~SharedText();

    const std::string& str() const { return entry_ ? entry_->text : empty_text(); }
    bool empty() const { return entry_ == nullptr; }

private:
    struct Entry {
        std::string text;
        std::atomic<std::uint32_t> holders{1};
    };
    static const std::string& empty_text();
    void release() noexcept;
    Entry* entry_ = nullptr;  // null for the empty text
};

// The children of an object: a vector of owned objects as one pointer to a sized block, since
// most attributes have no children and most layers a handful.
class ChildList {
public:
    using value_type = std::unique_ptr<LObject>;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList();

    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const value_type& operator[](std::size_t index) const { return data()[index]; }
    value_type& operator[](std::size_t index) { return data()[index]; }
    const value_type& front() const { return data()[0]; }
    const value_type& back() const { return data()[size() - 1]; }
    value_type& back() { return data()[size() - 1]; }

    inline void push_back(value_type child);
    // Puts a child at `index` (at most size()).
    void insert(std::size_t index, value_type child);
    inline void pop_back();
    void reserve(std::size_t room);
    void shrink_to_fit();

private:
    struct Header {
        std::uint32_t size;
        std::uint32_t room;
    };
    value_type* data() const { return block_ ? reinterpret_cast<value_type*>(block_ + 1) : nullptr; }
    void reallocate(std::size_t room);
    Header* block_ = nullptr;
};

// Base of the style tree. Owns its children; layers hold layers and attributes, attributes hold
// their state values (attributes named by state_key).
class LObject {
public:
    virtual ~LObject();
    LObject(const LObject&) = delete;
    LObject& operator=(const LObject&) = delete;

    const std::string& name() const { return name_.str(); }
    // The name as held, for copies that keep the same one.
    const SharedText& shared_name() const { return name_; }
    // A rename counts as a change of the parent's children (its generation moves).
    void set_name(std::string name);
    LObject* parent() const;
    const ChildList& children() const;
    // Incremented whenever a child is added or the children are reordered.
    std::int64_t generation() const;
    // Incremented only by reorder_layers: lets name indexes extend themselves after appends.
    std::int64_t reorder_count() const;

    LObject* add_child(std::unique_ptr<LObject> child);
    // Layer slots among the children take the layers of `order` in turn; other slots stay.
    void reorder_layers(const std::vector<LLayer*>& order);

    // Slashed and dotted path for messages, e.g. "Button/Fill.Checked".
    std::string path() const;

    // The direct child layers and attributes, in child order. For a layer, attributes it
    // inherits without a copy of its own are copied in first, so every one listed is its own.
    std::vector<LLayer*> child_layers() const;
    std::vector<LAttribute*> child_attributes() const;
    // The attribute children as they are, without copying anything in.
    std::vector<LAttribute*> child_attributes_held() const;

    // Called when this object is destroyed.
    ListenerRegistry& destroy_listeners();

    // Room for that many more children, so a list built at a known size is made at it.
    void reserve_children(std::size_t more);
    // Gives back the spare room of the child lists, share lists and reader lists below and at
    // this object, once the tree has stopped growing (lists grow by doubling while it is built),
    // and lets layers with equal share lists hold one between them.
    void trim_storage();

    // A scratch mark for one pass over the tree (applying a file marks the states it set
    // inline). Each pass takes a fresh number, so marks left by earlier passes never match.
    static std::uint32_t fresh_pass_mark();
    std::uint32_t pass_mark() const { return pass_mark_; }
    void set_pass_mark(std::uint32_t mark) { pass_mark_ = mark; }

    // A byte a reader may keep about the object's name (zero until set); a rename clears it. The
    // computed style keeps which of its fields the name feeds, so it needs no lookups per layer.
    std::uint8_t name_tag() const { return name_tag_.load(std::memory_order_relaxed); }
    void set_name_tag(std::uint8_t tag) const { name_tag_.store(tag, std::memory_order_relaxed); }

    // The object as a layer or as an attribute, or null; cheaper than a dynamic_cast.
    bool is_layer() const { return is_layer_; }
    LLayer* as_layer();
    const LLayer* as_layer() const;
    LAttribute* as_attribute();
    const LAttribute* as_attribute() const;

protected:
    // Every object is a layer or an attribute.
    LObject(std::string name, bool is_layer);
    LObject(SharedText name, bool is_layer);
    void destroy_children();
    // Puts a child at `index` of the children (appends past the end).
    LObject* insert_child(std::size_t index, std::unique_ptr<LObject> child);
    void reorder_small(const std::vector<LLayer*>& order);
    // Marks the children as changed without changing them (what lookups see changed).
    void touch_children();
    // Counts a reorder of a layer's children (attributes keep no such count).
    void count_reorder();

private:
    // Kept in the object itself: a tree holds millions of them, and a separate record for each
    // would cost an allocation and a pointer more.
    SharedText name_;
    ChildList children_;
    std::int64_t generation_ = 0;
    LObject* parent_ = nullptr;
    bool is_layer_ = false;
    mutable std::atomic<std::uint8_t> name_tag_{0};
    // For an attribute: some layer may read it in place of a copy of its own (set when one
    // starts to, cleared when a write has handed them all their copies). Writes to attributes
    // without it need not look for readers.
    mutable bool read_in_place_ = false;
    std::uint32_t pass_mark_ = 0;

    friend class LLayer;
    friend class LAttribute;
};

class LLayer : public LObject {
public:
    explicit LLayer(std::string name = {});
    explicit LLayer(SharedText name);
    ~LLayer() override;

    // The direct attribute child of that name (the last one should two share it), or null. An
    // attribute the layer inherits without a copy of its own is copied in first, so the caller
    // may change what it gets without touching the base.
    LAttribute* find_attribute(std::string_view name) const;
    // The same attribute for reading only: an inherited one without a copy is the base's own
    // object, which reads exactly as a copy would (see share_attribute). Never write through it.
    const LAttribute* lookup_attribute(std::string_view name) const;
    // The attributes find_attribute can answer, in child order, inherited ones without a copy
    // included as the base's objects; for reading only.
    std::vector<const LAttribute*> visible_attributes() const;

    // Inheritance without a copy: `source`, an attribute of another layer, reads as this layer's
    // own copy of it would, as long as nothing writes either. The caller guarantees that the
    // source's value and states do not depend on where it sits (no links anywhere in it) and that
    // this layer's base chain reads states as the source's layer does. Any write to the source,
    // to this layer's view of it or to the chains involved copies it in first, at the place the
    // copy would have taken among the children.
    // `place` is where the copy would go among the children (next_place() to append it); places
    // only grow from one call to the next.
    void share_attribute(const LAttribute& source, std::size_t place);
    std::size_t next_place() const;
    // Room for that many more shared attributes, so the list is made at its size.
    void reserve_shares(std::size_t more);
    // The children in order with the attributes inherited without a copy among them, as the
    // base's objects; for reading only.
    std::vector<const LObject*> visible_children() const;
    // How many attributes the layer inherits without a copy, and each of them.
    std::size_t shared_count() const;
    const LAttribute& shared_attribute(std::size_t index) const;
    // Puts a copy of `source` at `index` of the children.
    LAttribute* insert_attribute_copy(const LAttribute& source, std::size_t index);
    // Copies in every attribute inherited without a copy.
    void unshare_all() const;
    // Forgets inherited attributes without copying them, for tearing a whole tree down.
    void detach_shares_for_teardown();
    // "/"-separated names, the first matching direct child layer at each step; null when any
    // piece is missing or the path is empty.
    LLayer* find_layer(std::string_view path) const;
    // The first direct child layer with exactly that name, or null.
    LLayer* child_layer(std::string_view name) const;
    // The ancestor whose parent is the root (this layer when it is top-level or the root).
    LLayer* top_level();
    const LLayer* top_level() const;
    // The topmost layer ancestor.
    LLayer* root_of();
    const LLayer* root_of() const;

    LLayer* base() const;
    void set_base(LLayer* base);
    // Whether any layer has ever had this one as its base (kept when that layer moves on). A
    // layer that never was one can only be the first link of a base chain, never a later one.
    bool ever_a_base() const;
    const std::string& reference() const;
    void set_reference(std::string reference);
    // The reference as held, and a copy of another layer's.
    const SharedText& shared_reference() const { return d.reference; }
    void set_reference(const SharedText& reference) { d.reference = reference; }

    // Resolution bookkeeping: inheritance runs once per layer and never re-enters one.
    bool in_progress = false;
    bool inherited = false;

private:
    friend class LAttribute;
    friend class LObject;
    // Copies in the shared attribute at `entry` of the share list, at its place.
    LAttribute* unshare(std::size_t entry) const;
    void unshare(const LAttribute& source) const;
    LAttribute* find_own_attribute(std::string_view name) const;
    // The share entry whose source has that name, or -1.
    std::ptrdiff_t shared_entry(std::string_view name) const;
    // Whether some share entry reads an attribute of `holder`.
    bool reads_from(const LLayer* holder) const;
    void remove_reader(const LLayer* reader);

    // Kept in the layer itself: one allocation less for each of a tree's many layers.
    struct Private {
        // Name indexes of the children of a large layer: attributes by their last occurrence,
        // layers by their first. Appends extend them; a reorder rebuilds them.
        struct Index;
        // An attribute read in place of a copy, and the place of that copy among the children
        // had it been made (counting the places of the entries before it); in increasing place
        // order.
        struct Share {
            const LAttribute* source;
            std::size_t place;
        };
        // The share list as one pointer in the layer: its count and room sit in front of the
        // entries in their block, since most layers of a tree hold a short list or none. Sources
        // and places are kept in two runs, places as 32 bits, so an entry takes 12 bytes. Layers
        // of one tree whose lists are equal (every card of a long list made from one base) may
        // hold one block between them (see adopt); a change to a held block copies it first.
        class ShareList {
        public:
            ShareList() = default;
            ShareList(const ShareList&) = delete;
            ShareList& operator=(const ShareList&) = delete;
            ~ShareList() { release(); }

            std::size_t size() const { return block_ ? block_->size : 0; }
            bool empty() const { return size() == 0; }
            Share operator[](std::size_t index) const { return Share{sources()[index], places()[index]}; }
            void reserve(std::size_t room);
            void push_back(const Share& share);
            void erase(std::size_t index);
            void clear();
            void shrink_to_fit();
            // Whether both lists hold the same entries.
            bool same_entries(const ShareList& other) const;
            // Holds the other list's block instead of an equal one of its own.
            void adopt(const ShareList& other);

        private:
            struct Header {
                std::uint32_t size;
                std::uint32_t room;
                std::uint32_t holders;  // lists holding the block (one tree's layers only)
                std::uint32_t unused;
            };
            // Makes the block this list's own before a change.
            void own();
            const LAttribute** sources() const { return reinterpret_cast<const LAttribute**>(block_ + 1); }
            std::uint32_t* places() const
            {
                return reinterpret_cast<std::uint32_t*>(sources() + block_->room);
            }
            void reallocate(std::size_t room);
            void release();
            Header* block_ = nullptr;
        };
        // What few layers need: a name index (large layers only) and destroy listeners. Behind one
        // pointer, made on first use, so the many small layers of a tree stay small.
        struct Rare {
            std::unique_ptr<Index> index;
            ListenerRegistry destroy_listeners;
            // Layers that read some attributes of this one in place of copies of their own, each
            // once: one list per base layer instead of one per attribute read.
            std::vector<LLayer*> readers;
            ~Rare();
        };

        LLayer* base = nullptr;
        ShareList shares;
        SharedText reference;
        std::unique_ptr<Rare> rare;

        ~Private();
        Rare& rare_part();
        Index& refresh(const LLayer& self);
    };
    // Beside the public flags above, in what would otherwise be padding. Only equality of the
    // count matters (indexes compare it with the count they were built at).
    bool ever_a_base_ = false;
    std::uint32_t reorders_ = 0;
    mutable Private d;
};

class LAttribute : public LObject {
public:
    // Cached result of state selection; valid while every watched object keeps its generation.
    struct StateCache {
        std::vector<std::pair<LAttribute*, std::vector<std::string>>> state_entries;
        std::vector<std::pair<const LObject*, std::int64_t>> watch_list;
    };

    explicit LAttribute(std::string name = {});
    explicit LAttribute(SharedText name);
    ~LAttribute() override;

    const AttributeValue& value() const;
    bool linked() const;
    std::optional<std::string> link_path() const;
    LAttribute* target() const;
    const std::vector<LAttribute*>& dependents() const;
    std::int64_t dependents_generation() const;

    // Drops a link first (keeping the value it showed); equal values change nothing.
    void set_value(AttributeValue value);
    // Links to a path, unresolved; an empty path is ignored and answers false.
    bool set_link(std::string path);
    // The same with a path as held (a copy keeps its source's).
    bool set_link(SharedText path);
    // Keeps the effective value of a resolved target as the own value, then drops the link.
    void clear_link();
    // Adds a copy (own value, unresolved link, state children in name order) to `object`.
    LAttribute* deep_copy_into(LObject& object) const;
    // The same copy, not yet placed anywhere.
    std::unique_ptr<LAttribute> deep_copy() const;

    // Points a link at its resolved target (or null), keeping the dependents lists in step.
    void set_target(LAttribute* target);
    // Notifies the value listeners of this attribute and, recursively, of its dependents.
    void notify_value();
    void notify_link();
    // Notifies only this attribute's own value listeners (a link was just resolved).
    void notify_own_value_listeners();

    ListenerRegistry& value_listeners();
    ListenerRegistry& link_listeners();
    StateCache& state_cache() const;

    // The nearest layer ancestor (for a state child, the layer of its attribute).
    LLayer* layer() const;

    // Drops link and dependents without copying values or notifying. Only for tearing a whole
    // tree down: call it on every attribute of the tree before destroying any of them.
    void detach_for_teardown();

private:
    // A link of the attribute's own; linked attributes of one file mostly share a few paths.
    struct Link {
        SharedText path;
        LAttribute* target = nullptr;
        bool present = false;
    };
    // What few attributes need: a link of their own, listeners, the links into them, and a state
    // cache (made only for attributes with state variants). A tree holds millions of attributes
    // and most need none of it, so it all sits behind one pointer.
    struct Extras {
        ListenerRegistry destroy_listeners;
        ListenerRegistry value_listeners;
        ListenerRegistry link_listeners;
        std::vector<LAttribute*> dependents;
        std::int64_t dependents_generation = 0;
        Link link;
        std::unique_ptr<StateCache> state_cache;
    };
    Extras& extras() const;
    Link* link() const { return extras_ && extras_->link.present ? &extras_->link : nullptr; }
    void drop_link() const
    {
        if (extras_)
            extras_->link = Link{};
    }
    // Before this attribute or a state of it changes: layers reading it in place of a copy of
    // their own take their copies now.
    void release_sharers();

    friend class LLayer;
    friend class LObject;

    AttributeValue value_;
    mutable std::unique_ptr<Extras> extras_;
};

// Defined here, where a child's type is complete.
inline void ChildList::push_back(value_type child)
{
    const std::size_t count = size();
    if (!block_ || count == block_->room)
        reallocate(count == 0 ? 1 : 2 * count);
    new (data() + count) value_type(std::move(child));
    ++block_->size;
}

inline void ChildList::pop_back()
{
    data()[size() - 1].~value_type();
    --block_->size;
}

inline LLayer* LObject::as_layer()
{
    return is_layer_ ? static_cast<LLayer*>(this) : nullptr;
}
inline const LLayer* LObject::as_layer() const
{
    return is_layer_ ? static_cast<const LLayer*>(this) : nullptr;
}
inline LAttribute* LObject::as_attribute()
{
    return is_layer_ ? nullptr : static_cast<LAttribute*>(this);
}
inline const LAttribute* LObject::as_attribute() const
{
    return is_layer_ ? nullptr : static_cast<const LAttribute*>(this);
}

// Child name of a state value: the names sorted by byte and joined with ":".
std::string state_key(std::vector<std::string> names);

}  // namespace Layers
