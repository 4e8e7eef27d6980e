#pragma once

// FieldMap: the fields of one list entry, an ordered map of strings with the interface of
// std::map<std::string, std::string>. It also carries the model's note of which remembered
// evaluation its contents were last proven equal to, so that a render can pass over the entries of
// a long list that nothing changed without reading their fields.
//
// The note is only trusted while no way to change the contents behind the map's back can exist:
// every member that hands out something to write through (a mutable reference, a non-const
// iterator, the underlying map itself) leaves the map "open" for good, and the model then compares
// its fields on every render as it would without the note. Members that change the contents and
// hand out nothing only forget the note. A copy starts closed: nothing can point into it yet.

#include <atomic>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace Pelora {

class FieldMap {
public:
    using Map = std::map<std::string, std::string>;
    using key_type = Map::key_type;
    using mapped_type = Map::mapped_type;
    using value_type = Map::value_type;
    using size_type = Map::size_type;
    using difference_type = Map::difference_type;
    using key_compare = Map::key_compare;
    using allocator_type = Map::allocator_type;
    using reference = Map::reference;
    using const_reference = Map::const_reference;
    using pointer = Map::pointer;
    using const_pointer = Map::const_pointer;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;
    using reverse_iterator = Map::reverse_iterator;
    using const_reverse_iterator = Map::const_reverse_iterator;
    using node_type = Map::node_type;
    using insert_return_type = Map::insert_return_type;

    FieldMap() = default;
    FieldMap(std::initializer_list<value_type> fields) : map_(fields) {}
    template <typename InputIt> FieldMap(InputIt first, InputIt last) : map_(first, last) {}
    // Implicit, so that code building entries from a std::map keeps working.
    FieldMap(const Map& map) : map_(map) {}
    FieldMap(Map&& map) : map_(std::move(map)) {}

    FieldMap(const FieldMap& other) : map_(other.map_) {}
    FieldMap(FieldMap&& other) noexcept : map_(std::move(other.map_)), note_(other.note_) { other.note_ = 0; }
    FieldMap& operator=(const FieldMap& other)
    {
        map_ = other.map_;
        forget();
        return *this;
    }
    FieldMap& operator=(FieldMap&& other) noexcept
    {
        // A map moved onto itself stays as it is (std::map would be left empty under its note).
        if (&other == this)
            return *this;
        // The contents, and whatever may point into them, move over with the note.
        map_ = std::move(other.map_);
        note_ = other.note_;
        other.note_ = 0;
        return *this;
    }
    FieldMap& operator=(const Map& map)
    {
        map_ = map;
        forget();
        return *this;
    }
    FieldMap& operator=(Map&& map)
    {
        map_ = std::move(map);
        forget();
        return *this;
    }
    FieldMap& operator=(std::initializer_list<value_type> fields)
    {
        map_ = fields;
        forget();
        return *this;
    }

    // Reading.
    const Map& map() const { return map_; }
    operator const Map&() const { return map_; }
    allocator_type get_allocator() const { return map_.get_allocator(); }
    const mapped_type& at(const key_type& key) const { return map_.at(key); }
    const_iterator begin() const { return map_.begin(); }
    const_iterator end() const { return map_.end(); }
    const_iterator cbegin() const { return map_.cbegin(); }
    const_iterator cend() const { return map_.cend(); }
    const_reverse_iterator rbegin() const { return map_.rbegin(); }
    const_reverse_iterator rend() const { return map_.rend(); }
    const_reverse_iterator crbegin() const { return map_.crbegin(); }
    const_reverse_iterator crend() const { return map_.crend(); }
    bool empty() const { return map_.empty(); }
    size_type size() const { return map_.size(); }
    size_type max_size() const { return map_.max_size(); }
    size_type count(const key_type& key) const { return map_.count(key); }
    bool contains(const key_type& key) const { return map_.contains(key); }
    const_iterator find(const key_type& key) const { return map_.find(key); }
    std::pair<const_iterator, const_iterator> equal_range(const key_type& key) const
    {
        return map_.equal_range(key);
    }
    const_iterator lower_bound(const key_type& key) const { return map_.lower_bound(key); }
    const_iterator upper_bound(const key_type& key) const { return map_.upper_bound(key); }
    key_compare key_comp() const { return map_.key_comp(); }
    Map::value_compare value_comp() const { return map_.value_comp(); }

    // Access to write through: the map stays open.
    Map& map() { return open(); }
    operator Map&() { return open(); }
    mapped_type& operator[](const key_type& key) { return open()[key]; }
    mapped_type& operator[](key_type&& key) { return open()[std::move(key)]; }
    mapped_type& at(const key_type& key) { return open().at(key); }
    iterator begin() { return open().begin(); }
    iterator end() { return open().end(); }
    reverse_iterator rbegin() { return open().rbegin(); }
    reverse_iterator rend() { return open().rend(); }
    iterator find(const key_type& key) { return open().find(key); }
    std::pair<iterator, iterator> equal_range(const key_type& key) { return open().equal_range(key); }
    iterator lower_bound(const key_type& key) { return open().lower_bound(key); }
    iterator upper_bound(const key_type& key) { return open().upper_bound(key); }
    template <typename... Args> decltype(auto) insert(Args&&... args)
    {
        return open().insert(std::forward<Args>(args)...);
    }
    // Braced fields cannot pass through the forwarding overload.
    std::pair<iterator, bool> insert(const value_type& field) { return open().insert(field); }
    std::pair<iterator, bool> insert(value_type&& field) { return open().insert(std::move(field)); }
    iterator insert(const_iterator hint, const value_type& field) { return open().insert(hint, field); }
    void insert(std::initializer_list<value_type> fields) { open().insert(fields); }
    template <typename... Args> decltype(auto) insert_or_assign(Args&&... args)
    {
        return open().insert_or_assign(std::forward<Args>(args)...);
    }
    template <typename... Args> decltype(auto) emplace(Args&&... args)
    {
        return open().emplace(std::forward<Args>(args)...);
    }
    template <typename... Args> decltype(auto) emplace_hint(Args&&... args)
    {
        return open().emplace_hint(std::forward<Args>(args)...);
    }
    template <typename... Args> decltype(auto) try_emplace(Args&&... args)
    {
        return open().try_emplace(std::forward<Args>(args)...);
    }
    iterator erase(const_iterator at) { return open().erase(at); }
    iterator erase(iterator at) { return open().erase(at); }
    iterator erase(const_iterator first, const_iterator last) { return open().erase(first, last); }
    template <typename Map2> void merge(Map2& source) { open().merge(source); }
    template <typename Map2> void merge(Map2&& source) { open().merge(std::move(source)); }

    // Changes that hand out nothing to write through later.
    size_type erase(const key_type& key)
    {
        forget();
        return map_.erase(key);
    }
    void clear() noexcept
    {
        forget();
        map_.clear();
    }
    node_type extract(const_iterator at)
    {
        forget();
        return map_.extract(at);
    }
    node_type extract(const key_type& key)
    {
        forget();
        return map_.extract(key);
    }
    // Sets one field; unlike operator[] it leaves the map closed.
    void set(const key_type& key, mapped_type value)
    {
        forget();
        map_.insert_or_assign(key, std::move(value));
    }
    void swap(FieldMap& other) noexcept
    {
        map_.swap(other.map_);
        std::swap(note_, other.note_);
    }
    friend void swap(FieldMap& a, FieldMap& b) noexcept { a.swap(b); }
    template <typename Pred> friend size_type erase_if(FieldMap& fields, Pred pred)
    {
        fields.forget();
        return std::erase_if(fields.map_, pred);
    }

    friend bool operator==(const FieldMap& a, const FieldMap& b) { return a.map_ == b.map_; }
    friend bool operator==(const FieldMap& a, const Map& b) { return a.map_ == b; }
    friend auto operator<=>(const FieldMap& a, const FieldMap& b) { return a.map_ <=> b.map_; }
    friend auto operator<=>(const FieldMap& a, const Map& b) { return a.map_ <=> b; }

private:
    friend struct FieldMapNote;

    // The top bit: open for good. The rest: the note, 0 for none.
    static constexpr std::uint64_t open_bit = std::uint64_t{1} << 63;

    Map& open()
    {
        note_ = open_bit;
        return map_;
    }
    void forget() { note_ &= open_bit; }

    Map map_;
    mutable std::uint64_t note_ = 0;
};

// The model's side of the note: the render that proved an entry's fields equal to a remembered
// evaluation leaves that evaluation's number on them, and the next render trusts a matching number.
struct FieldMapNote {
    static bool matches(const FieldMap& fields, std::uint64_t note)
    {
        return note != 0 && fields.note_ == note;
    }
    // Leaves `note` on closed fields; open ones keep no note.
    static void leave(const FieldMap& fields, std::uint64_t note)
    {
        if (!(fields.note_ & FieldMap::open_bit))
            fields.note_ = note;
    }
    // A number no other remembered evaluation in this process has had.
    static std::uint64_t fresh()
    {
        static std::atomic<std::uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }
};

}  // namespace Pelora
