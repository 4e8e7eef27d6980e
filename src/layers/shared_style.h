#pragma once

// A computed style record shared by every render node, patch and widget that shows it. Copying a
// handle copies a pointer; a write goes through edit(), which first makes a private copy when the
// record is shared. Long lists evaluate most of their nodes to a handful of records, so the render
// tree, the patches that carry it and the view's widgets hold pointers instead of full records.

#include <memory>

#include "layers/style.h"

namespace Layers {

class SharedStyle {
public:
    // The default record.
    SharedStyle() noexcept = default;
    // A record of its own. Implicit, so that a style converts as a value would.
    SharedStyle(ComputedStyle value) : record_(std::make_shared<ComputedStyle>(std::move(value))) {}

    const ComputedStyle& get() const noexcept { return record_ ? *record_ : defaults(); }
    const ComputedStyle& operator*() const noexcept { return get(); }
    const ComputedStyle* operator->() const noexcept { return &get(); }
    operator const ComputedStyle&() const noexcept { return get(); }

    // The record for writing; copied first when another handle shares it.
    ComputedStyle& edit()
    {
        if (!record_ || record_.use_count() != 1)
            record_ = std::make_shared<ComputedStyle>(get());
        return *record_;
    }

    // Both handles point at one record, so they are equal without comparing fields.
    bool shares_record_with(const SharedStyle& other) const noexcept { return record_ == other.record_; }

    // Field by field, like the records themselves (a NaN field never compares equal).
    friend bool operator==(const SharedStyle& a, const SharedStyle& b) { return a.get() == b.get(); }
    friend bool operator==(const SharedStyle& a, const ComputedStyle& b) { return a.get() == b; }

private:
    static const ComputedStyle& defaults() noexcept
    {
        static const ComputedStyle record;
        return record;
    }

    // Null for the default record: a default or moved-from handle allocates nothing.
    std::shared_ptr<ComputedStyle> record_;
};

}  // namespace Layers
