#pragma once

// MaxWidthContainer: caps its child's width and centres it horizontally. It has no layout; it
// places the child itself, so that the child keeps its height-for-width behaviour.

#include <QWidget>

#include <utility>
#include <vector>

namespace Pelora::Desktop {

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
    void forget_answers();
    // Every answer recorded since the last republish still holds.
    bool answers_hold() const;
    QSize hint_now() const;
    QSize minimum_hint_now() const;
    int height_now(int capped_width) const;

    // The (capped width, height) answers given, oldest first; while shown they are reused, so a
    // width is always answered the same way until the child changes.
    mutable std::vector<std::pair<int, int>> heights;
    // The first size hints given since the last republish.
    mutable QSize told_hint;
    mutable QSize told_minimum_hint;
    // Whether height-for-width was reported since the last republish: -1 not asked, else 0 or 1.
    mutable int told_height_for_width = -1;
    // Every answer since the last republish is recorded above (the parent's layout can only
    // have kept those). Nothing has been told before the first question.
    mutable bool record_complete = true;
    QWidget* child_ = nullptr;
    int max_width_ = 0;
    bool fixed_mode_ = false;
};

}  // namespace Pelora::Desktop
