#include "desktop/root_container.h"

#include <QEvent>

namespace Pelora::Desktop {

RootContainer::RootContainer() : QWidget(nullptr) {}

void RootContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width_handler)
        width_handler(width());
}

void RootContainer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && maximized_handler)
        maximized_handler(isMaximized());
}

}  // namespace Pelora::Desktop
