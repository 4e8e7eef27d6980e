// The ordered record of list bindings and check boxes, compared between renders and written into
// the model's maps only when it changed.

#include "model/book_log.h"

#include "model/app.h"

namespace Pelora {

// Only the counters go back to zero. Records and slots stay allocated, so entries at or past the
// counters are stale and must not be read.
void BookLog::clear()
{
    slots_ = 0;
    used_ = 0;
}

// The record may still hold strings from an earlier evaluation, and same_as compares every field,
// so the caller must set or clear all of them. The reference lasts until the next add, which may
// reallocate.
BookRecord& BookLog::add(bool checkbox)
{
    if (used_ == records_.size())
        records_.emplace_back();
    if (slots_ == slot_list_.size())
        slot_list_.emplace_back();
    slot_list_[slots_++] = Slot{nullptr, used_};
    BookRecord& record = records_[used_++];
    record.checkbox = checkbox;
    return record;
}

void BookLog::add_unit(const BookUnit& unit)
{
    // A unit without records contributes nothing, whether it was evaluated or reused.
    if (unit.records.empty())
        return;
    if (slots_ == slot_list_.size())
        slot_list_.emplace_back();
    slot_list_[slots_++] = Slot{&unit, unit.id};
}

bool BookLog::fold(std::size_t mark, BookUnit& unit, std::uint64_t& next_id)
{
    for (std::size_t i = mark; i < slots_; ++i)
        if (slot_list_[i].unit)
            return false;
    // Every slot from mark on is plain here, so their records are the contiguous tail of records_.
    // With mark 2, used_ 4 and slot 2 holding key 1, first is 1 and count is 3.
    const std::size_t first = mark < slots_ ? slot_list_[mark].key : used_;
    const std::size_t count = used_ - first;
    bool same = unit.records.size() == count;
    for (std::size_t i = 0; same && i < count; ++i)
        same = unit.records[i] == records_[first + i];
    if (!same) {
        unit.records.assign(records_.begin() + static_cast<std::ptrdiff_t>(first),
                            records_.begin() + static_cast<std::ptrdiff_t>(used_));
        unit.id = ++next_id;
    }
    // Both counters rewind before add_unit, so the unit takes the slot at mark. If the unit is
    // empty, nothing is added and the log simply ends at mark.
    slots_ = mark;
    used_ = first;
    add_unit(unit);
    return true;
}

bool BookLog::same_as(const BookLog& other) const
{
    if (slots_ != other.slots_)
        return false;
    for (std::size_t i = 0; i < slots_; ++i) {
        const Slot& a = slot_list_[i];
        const Slot& b = other.slot_list_[i];
        if ((a.unit == nullptr) != (b.unit == nullptr))
            return false;
        // Units compare by identity alone, which holds because fold issues a new id when the
        // records differ. Plain records compare by content, since their index may vary.
        if (a.unit ? a.key != b.key : !(records_[a.key] == other.records_[b.key]))
            return false;
    }
    return true;
}

void BookLog::write_to(PApp& app) const
{
    app.list_bindings.clear();
    app.checkbox_paths.clear();
    auto write = [&](const BookRecord& record) {
        if (record.checkbox)
            app.checkbox_paths.insert(record.path);
        else
            app.list_bindings[record.path] = ListBinding{record.list, record.item, record.field};
    };
    for (std::size_t i = 0; i < slots_; ++i) {
        const Slot& slot = slot_list_[i];
        if (slot.unit) {
            for (const auto& record : slot.unit->records)
                write(record);
        } else {
            write(records_[slot.key]);
        }
    }
}

}  // namespace Pelora
