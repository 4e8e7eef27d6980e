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

    // In fixed mode the container keeps the cap width instead of expanding (used inside rows).
    void set_fixed_mode(bool on);
    void set_max_width(int cap);

    QWidget* child = nullptr;
    int max_width = 0;
    bool fixed_mode = false;

    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();
    void forget_heights();

    // Recent (capped width, height) answers of the child, newest last.
    mutable std::vector<std::pair<int, int>> heights;
};

} // namespace Pelora::Desktop
