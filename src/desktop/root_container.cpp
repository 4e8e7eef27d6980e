/*
 * Passes a top-level widget's resize, focus, Escape and window state events to optional handlers.
 * An unset handler is skipped, and for focus moves and Escape a handler that answers false leaves
 * the event to QWidget.
 */
#include "desktop/root_container.h"

#include <QEvent>
#include <QKeyEvent>

#include "desktop/layout_rules.h"

namespace Pelora::Desktop {

RootContainer::RootContainer() : QWidget(nullptr) {}

void RootContainer::setVisible(bool visible)
{
    // Only the change from hidden to shown needs this, and it must come before QWidget::setVisible
    // puts the window on screen.
    if (visible && !isVisible())
        lay_out_before_show(this);
    QWidget::setVisible(visible);
}

void RootContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width_handler)
        width_handler(width());
}

bool RootContainer::focusNextPrevChild(bool next)
{
    if (focus_handler && focus_handler(next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void RootContainer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && escape_handler &&
        escape_handler()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RootContainer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && maximized_handler)
        maximized_handler(isMaximized());
}

}  // namespace Pelora::Desktop
