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
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

QSize MaxWidthContainer::sizeHint() const
{
    QSize hint = child->sizeHint();
    if (max_width < hint.width() && child->hasHeightForWidth())
        hint.setHeight(child->heightForWidth(max_width));
    hint.setWidth(fixed_mode ? max_width : std::min(hint.width(), max_width));
    return hint;
}

QSize MaxWidthContainer::minimumSizeHint() const
{
    return {0, child->minimumSizeHint().height()};
}

int MaxWidthContainer::heightForWidth(int width) const
{
    return child->heightForWidth(std::min(width, max_width));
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
    QWidget::showEvent(event);
    place();
}

}  // namespace Pelora::Desktop
