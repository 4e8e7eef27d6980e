#include "desktop/max_width.h"

#include <QEvent>
#include <cstdio>

#include <algorithm>

namespace Pelora::Desktop {
long g_mwc_sh=0, g_mwc_min=0, g_mwc_hfw=0; int g_log=0;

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

namespace {

// The child's own height limits (a fixed Size.Height, a collapsed maximum of 0) apply to the
// container too; a layout would honour them for the child itself but cannot see through us.
int limited_height(const QWidget* child, int height)
{
    return std::max(std::min(height, child->maximumHeight()), child->minimumHeight());
}

}  // namespace

QSize MaxWidthContainer::sizeHint() const
{
    ++g_mwc_sh;
    QSize hint = child->sizeHint();
    if (max_width < hint.width() && child->hasHeightForWidth())
        hint.setHeight(child->heightForWidth(max_width));
    hint.setWidth(fixed_mode ? max_width : std::min(hint.width(), max_width));
    hint.setHeight(limited_height(child, std::max(hint.height(), child->minimumSizeHint().height())));
    return hint;
}

QSize MaxWidthContainer::minimumSizeHint() const
{
    ++g_mwc_min;
    const int height = child->minimumHeight() > 0 ? child->minimumHeight() : child->minimumSizeHint().height();
    return {0, limited_height(child, height)};
}

int MaxWidthContainer::heightForWidth(int width) const
{
    ++g_mwc_hfw; if (g_log && g_mwc_hfw % 97 == 0) fprintf(stderr, "[%d dirty? w=%d]", width, child->width());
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
