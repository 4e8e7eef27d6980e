#pragma once

// Width caps: a child no wider than its cap, centred in the width its parent's layout gives it
// (or, in fixed mode inside rows, kept at the cap width). CapItem does this as an item of the
// parent's layout; MaxWidthContainer is a widget of its own, used where the capped node is not in
// a layout of the view's boxes (the root, floating bars and sheets).

#include <QLayoutItem>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Pelora::Desktop {

class BoxLayout;

// What a cap answers for a child: its size hint, minimum size hint and height at a capped width.
QSize capped_hint(const QWidget* child, int cap, bool fixed_mode);
QSize capped_minimum_hint(const QWidget* child);
int capped_height(const QWidget* child, int capped_width);

// What a cap has told its parent's layout since that layout last asked afresh. A change inside
// the child that leaves every told answer as it was need not reach the layout: for a long list,
// laying every sibling out again cost far more than the change itself.
class ToldAnswers {
public:
    // Each notes an answer as given; one unlike the answer told before leaves the record
    // incomplete (the layout may have kept either).
    void hint(QSize answer);
    void minimum(QSize answer);
    void height_for_width(bool answer);
    void height(int width, int answer);
    // The height told at a width.
    std::optional<int> told_height(int width) const;
    // Nothing has been told since the record was started.
    bool untouched() const;
    void forget();
    // Every answer told still holds, given the answers as they are now.
    template <typename HasHeightForWidth, typename Hint, typename Minimum, typename Height>
    bool hold(HasHeightForWidth has_height_for_width, Hint hint_now, Minimum minimum_now,
              Height height_now) const
    {
        if (!complete_)
            return false;
        if (height_for_width_ >= 0 && has_height_for_width() != (height_for_width_ == 1))
            return false;
        if (hint_.isValid() && hint_now() != hint_)
            return false;
        if (minimum_.isValid() && minimum_now() != minimum_)
            return false;
        for (const auto& [w, h] : heights_)
            if (height_now(w) != h)
                return false;
        return true;
    }

private:
    // The (capped width, height) answers, oldest first.
    std::vector<std::pair<int, int>> heights_;
    QSize hint_;
    QSize minimum_;
    // -1 not asked, else 0 or 1.
    signed char height_for_width_ = -1;
    // Every answer told is recorded above (the layout can only have kept those).
    bool complete_ = true;
};

// A cap in its parent's layout, in place of the widget item of a MaxWidthContainer holding the
// child: it answers the layout exactly what that item would, and gives the child the rectangle
// the container would have given it. A widget costs far more than a layout item (creation,
// polish, show events, paint walks), and every card of a long list was capped.
class CapItem : public QWidgetItem {
public:
    CapItem(QWidget* child, int cap, bool fixed_mode);
    ~CapItem() override;

    // The caller invalidates the layout holding the item.
    void set_fixed_mode(bool on);
    void set_max_width(int cap);
    int max_width() const { return max_width_; }
    bool fixed_mode() const { return fixed_mode_; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    // A container is there for its parent even when its child is hidden.
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    QSizePolicy::ControlTypes controlTypes() const override { return QSizePolicy::DefaultType; }
    void setGeometry(const QRect& rect) override;
    // The rectangle a container would have had; the child sits centred in it.
    QRect geometry() const override { return placed_; }

    // The child has just laid itself out and asks its parent's layout to lay out again: true
    // when every answer that layout may have kept still holds, so that it need not. The child
    // is placed again (its own limits may have changed). Otherwise the record starts afresh,
    // as the layout will ask again.
    bool child_changed();

private:
    QSize container_maximum() const;
    QSize hint_now() const;
    QSize minimum_now() const;
    int height_now(int width) const;
    bool answers_hold() const;
    void place_child();
    // Starts the answers kept afresh when the layout of the child's parent was invalidated.
    void refresh_kept() const;

    QRect placed_;
    // Answers kept, as a widget item keeps its widget's, while what they come from stands: for a
    // child with a box layout of its own, that layout (any change inside the child invalidates
    // it) and the child's own limits; else the layout of the child's parent widget, which a
    // child whose answers change asks for a new pass. Under 0 nothing is kept.
    mutable std::uint64_t kept_at_ = 0;
    mutable QSize kept_limits_[2];
    mutable QSize kept_hint_;
    mutable QSize kept_minimum_;
    mutable std::pair<int, int> kept_heights_[2];
    mutable unsigned char kept_height_count_ = 0;
    mutable signed char kept_height_for_width_ = -1;
    // What the layout was told since it last laid out for this item's sake, as a container
    // records it.
    mutable ToldAnswers told_;
    bool fixed_mode_ = false;
    int max_width_ = 0;
};

// Called by a box layout about to be invalidated: true when the invalidation is only a capped
// child of its widget laying itself out with all its answers unchanged. A container kept the
// parent's layout from hearing of such changes; without it, one new title in a long list of
// capped cards laid out and repainted the whole list.
bool cap_keeps_layout(const QLayout* layout);

// The cap item at `index` of a layout, or null.
CapItem* cap_item_at(const QLayout* layout, int index);

class MaxWidthContainer : public QWidget {
    Q_OBJECT
public:
    // Takes `child` as its own child; no parent.
    MaxWidthContainer(QWidget* child, int cap);
    // An empty container under `parent`, for a child made inside it and handed over with
    // take_child before the container is laid out or shown.
    MaxWidthContainer(int cap, QWidget* parent);
    void take_child(QWidget* child);

    // In fixed mode the container keeps the cap width instead of expanding (used inside rows).
    void set_fixed_mode(bool on);
    void set_max_width(int cap);

    QWidget* child() const { return child_; }
    int max_width() const { return max_width_; }
    bool fixed_mode() const { return fixed_mode_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    // The child asked for a new layout: the parent's layout hears of it only when what it may
    // have been told about our size has changed.
    void child_changed();
    // Makes the parent's layout ask again, and starts a fresh record of what it is told.
    void republish();
    // Every answer told since the last republish still holds.
    bool answers_hold() const;
    QSize hint_now() const;
    QSize minimum_hint_now() const;
    int height_now(int capped_width) const;

    // What the parent's layout was told since the last republish. While shown, the heights told
    // are reused, so a width is always answered the same way until the child changes.
    mutable ToldAnswers told_;
    QWidget* child_ = nullptr;
    int max_width_ = 0;
    bool fixed_mode_ = false;
};

}  // namespace Pelora::Desktop
