#include "desktop/max_width.h"

#include <QEvent>

#include <algorithm>

namespace Pelora::Desktop {

MaxWidthContainer::MaxWidthContainer(QWidget* child_widget, int cap)
    : QWidget(nullptr), child(child_widget), max_width(cap)
{
    child->setParent(this);
    child->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MaxWidthContainer::set_fixed_mode(bool on)
{
    if (on == fixed_mode)
        return;
    fixed_mode = on;
    forget_heights();
    setMaximumWidth(on ? max_width : QWIDGETSIZE_MAX);
    setSizePolicy(on ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Preferred);
    updateGeometry();
    place();
}

void MaxWidthContainer::set_max_width(int cap)
{
    if (cap == max_width)
        return;
    max_width = cap;
    forget_heights();
    if (fixed_mode)
        setMaximumWidth(cap);
    updateGeometry();
    place();
}

void MaxWidthContainer::place()
{
    const int w = std::min(width(), max_width);
    child->setGeometry((width() - w) / 2, 0, w, height());
}

bool MaxWidthContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == child && event->type() == QEvent::LayoutRequest) {
        forget_heights();
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

bool MaxWidthContainer::event(QEvent* event)
{
    // Without a layout of our own, a change of the child's size limits arrives as a layout
    // request to us; the parent's layout must hear of it.
    if (event->type() == QEvent::LayoutRequest) {
        forget_heights();
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void MaxWidthContainer::forget_heights()
{
    heights.clear();
}

namespace {

// The child's own height limits (a fixed Size.Height, a collapsed maximum of 0) apply to the
// container too; a layout would honour them for the child itself but cannot see through us.
int limited_height(const QWidget* child, int height)
{
    return std::max(std::min(height, child->maximumHeight()), child->minimumHeight());
}

} // namespace

QSize MaxWidthContainer::sizeHint() const
{
    QSize hint = child->sizeHint();
    if (max_width < hint.width() && child->hasHeightForWidth())
        hint.setHeight(child->heightForWidth(max_width));
    hint.setWidth(fixed_mode ? max_width : std::min(hint.width(), max_width));
    hint.setHeight(limited_height(child, std::max(hint.height(), child->minimumSizeHint().height())));
    return hint;
}

QSize MaxWidthContainer::minimumSizeHint() const
{
    const int height =
        child->minimumHeight() > 0 ? child->minimumHeight() : child->minimumSizeHint().height();
    return {0, limited_height(child, height)};
}

int MaxWidthContainer::heightForWidth(int width) const
{
    // Layouts ask at more than one width in a pass (a scroll area at its minimum and at its
    // real width); the child's layout keeps only the last one, so every capped child of a long
    // list was laid out again on every change. The answers are kept while we are shown: any
    // change of the child reaches us as a layout request first.
    const int capped = std::min(width, max_width);
    if (isVisible())
        for (const auto& [w, h] : heights)
            if (w == capped)
                return h;
    const int height = child->hasHeightForWidth() ? limited_height(child, child->heightForWidth(capped))
                                                  : child->heightForWidth(capped);
    if (isVisible()) {
        if (heights.size() >= 4)
            heights.erase(heights.begin());
        heights.emplace_back(capped, height);
    }
    return height;
}

bool MaxWidthContainer::hasHeightForWidth() const
{
    return child->hasHeightForWidth();
}

void MaxWidthContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MaxWidthContainer::showEvent(QShowEvent* event)
{
    forget_heights();
    QWidget::showEvent(event);
    place();
}

void MaxWidthContainer::hideEvent(QHideEvent* event)
{
    forget_heights();
    QWidget::hideEvent(event);
}

} // namespace Pelora::Desktop
