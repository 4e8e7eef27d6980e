#pragma once

// The list bindings and check boxes of one evaluation, in the order evaluation found them. The
// maps of the model are a function of this sequence (cleared, then written in order, so a later
// binding of the same path wins), which lets a render leave them alone when the sequence is that
// of the last render, and lets a reused subtree contribute its records without re-evaluation.

#include <cstdint>
#include <string>
#include <vector>

namespace Pelora {

class PApp;

struct BookRecord {
    bool checkbox = false;  // otherwise a list binding
    std::string path;
    std::string list, item, field;
    bool operator==(const BookRecord&) const = default;
};

// The records of one reused subtree, with an identity that changes whenever they do.
struct BookUnit {
    std::vector<BookRecord> records;
    std::uint64_t id = 0;
};

class BookLog {
public:
    void clear();
    // A record slot to fill, reusing the storage of an earlier evaluation.
    BookRecord& add(bool checkbox);
    // The records of a subtree that was not evaluated again; `unit` must outlive the log's use.
    void add_unit(const BookUnit& unit);
    // The same for a unit known to have records, under the identity `id` it has.
    void add_unit(const BookUnit* unit, std::uint64_t id)
    {
        if (slots_ == slot_list_.size())
            slot_list_.emplace_back();
        slot_list_[slots_++] = Slot{unit, id};
    }

    std::size_t size() const { return slots_; }
    // Moves the plain records added since `mark` into `unit` (a new identity when they differ from
    // the unit's records) and puts the unit in their place. False, with nothing changed, when a
    // unit was added since `mark`.
    bool fold(std::size_t mark, BookUnit& unit, std::uint64_t& next_id);

    bool same_as(const BookLog& other) const;
    // Clears the model's list bindings and check box paths and writes this sequence into them.
    void write_to(PApp& app) const;

private:
    struct Slot {
        const BookUnit* unit = nullptr;
        std::uint64_t key = 0;  // the unit's identity, or the index of a plain record
    };
    std::vector<Slot> slot_list_;
    std::vector<BookRecord> records_;
    std::size_t slots_ = 0;
    std::size_t used_ = 0;
};

}  // namespace Pelora
