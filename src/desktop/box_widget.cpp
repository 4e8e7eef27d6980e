/*
 * Paints a box from its style record and turns mouse and key events into clicks, system window
 * moves or system window resizes. A mouse press is offered to the click handler first, then to
 * resizing at an edge, then to moving the window, and is otherwise ignored. Mouse and keyboard
 * clicks both go through press(), whose handler may destroy the widget. The setters store state
 * and schedule a repaint, and paintEvent() draws from it; the focus ring depends on both the
 * current focus and how it arrived.
 */
#include "desktop/box_widget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QWindow>

#include <algorithm>

#include "desktop/caption_item.h"
#include "desktop/focus_ring.h"
#include "desktop/painter_paths.h"

namespace Pelora::Desktop {

namespace {

constexpr int edge_band = 8;

// Null until the top-level widget has a native window, so callers test the result.
QWindow* top_level_handle(QWidget* widget)
{
    QWidget* top = widget->window();
    return top ? top->windowHandle() : nullptr;
}

Qt::CursorShape cursor_for(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    // Corners carry two flags, so they are matched before the single sides, which would otherwise
    // claim them.
    if ((top && left) || (bottom && right))
        return Qt::SizeFDiagCursor;
    if ((bottom && left) || (top && right))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    if (top || bottom)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace

// In a 100 by 40 box the point (5, 35) gives left and bottom, since 5 <= 8 and 35 >= 32. Left and
// top are tested first, so they win where a box is so small that opposite bands overlap.
Qt::Edges resize_edges(QPoint position, QSize size)
{
    Qt::Edges edges;
    const int x = position.x(), y = position.y();
    if (x <= edge_band)
        edges |= Qt::LeftEdge;
    else if (x >= size.width() - edge_band)
        edges |= Qt::RightEdge;
    if (y <= edge_band)
        edges |= Qt::TopEdge;
    else if (y >= size.height() - edge_band)
        edges |= Qt::BottomEdge;
    return edges;
}

VBoxWidget::VBoxWidget(QWidget* parent) : QWidget(parent) {}

void VBoxWidget::set_role(Role value)
{
    role_ = value;
    setFocusPolicy(value == Role::Plain ? Qt::NoFocus : Qt::TabFocus);
}

// Creates the record on first use. Code that only reads tests handlers_ itself, so asking
// allocates nothing.
VBoxWidget::Handlers& VBoxWidget::handlers()
{
    if (!handlers_)
        handlers_ = std::make_unique<Handlers>();
    return *handlers_;
}

void VBoxWidget::set_resize_handler(std::function<void()> handler)
{
    // An empty handler needs no record, but it must still be stored in an existing one to clear
    // the handler set before.
    if (handler || handlers_)
        handlers().resize = std::move(handler);
}

void VBoxWidget::set_checked_query(std::function<bool()> query)
{
    if (query || handlers_)
        handlers().checked = std::move(query);
}

bool VBoxWidget::press()
{
    if (!clickable())
        return false;
    // A screen reader, when one listens, hears a check box's new state.
    const bool announce =
        role_ == Role::CheckBox && handlers_ && handlers_->checked && QAccessible::isActive();
    // Read before the click, as the handler may change the answer.
    const bool was_checked = announce && is_checked();
    // The handler may render and so replace this very widget; only a guarded pointer may follow.
    QPointer<VBoxWidget> alive(this);
    click_handler();
    if (announce && alive && is_checked() != was_checked) {
        // The bit says which state changed, not its new value, so it is set for unchecking too.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    return true;
}

void VBoxWidget::set_style(Layers::SharedStyle value)
{
    node_style = std::move(value);
    update();
}

void VBoxWidget::set_opacity(double value)
{
    if (value == opacity)
        return;
    opacity = value;
    update();
}

void VBoxWidget::set_caption(const CaptionItem* item)
{
    if (item == caption_)
        return;
    // The box does not delete the item, yet paintEvent() calls through this pointer, so it must be
    // replaced or set to null before the item is destroyed.
    caption_ = item;
    update();
}

void VBoxWidget::stand_in_for_layout(QSize hint, Qt::Orientations expanding)
{
    // Expanding differs from the default Preferred by the one flag an expanding spacer would
    // have passed on to the box.
    const QSizePolicy policy(expanding & Qt::Horizontal ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                             expanding & Qt::Vertical ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    if (hint == stand_in_hint_ && policy == sizePolicy())
        return;
    stand_in_hint_ = hint;
    setSizePolicy(policy);
    // setSizePolicy() notifies the parent layout only when the policy differs; a change of hint
    // alone needs this call.
    updateGeometry();
}

QSize VBoxWidget::sizeHint() const
{
    // A hint of 0 by 0 is valid and counts. An installed layout takes over even if the hint was
    // not reset.
    return stand_in_hint_.isValid() && !layout() ? stand_in_hint_ : QWidget::sizeHint();
}

QSize VBoxWidget::minimumSizeHint() const
{
    return stand_in_hint_.isValid() && !layout() ? stand_in_hint_ : QWidget::minimumSizeHint();
}

bool VBoxWidget::hasHeightForWidth() const
{
    // A height fixed at 40 makes both limits 40, so the answer is false whatever the layout says.
    return minimumHeight() != maximumHeight() && QWidget::hasHeightForWidth();
}

void VBoxWidget::mousePressEvent(QMouseEvent* event)
{
    // A clickable box never moves or resizes the window.
    if (clickable()) {
        event->accept();
        press();
        return;
    }
    QWindow* handle = top_level_handle(this);
    if (resize_window && handle) {
        const Qt::Edges edges = resize_edges(event->position().toPoint(), size());
        // Away from the edges this falls through, so a box with both flags resizes at its rim and
        // moves the window from its middle.
        if (edges) {
            handle->startSystemResize(edges);
            event->accept();
            return;
        }
    }
    if (drag_window && handle) {
        handle->startSystemMove();
        event->accept();
        return;
    }
    // An ignored press goes on to the parent widget, which lets a plain box inside a button still
    // click it.
    event->ignore();
}

void VBoxWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (resize_window && event->buttons() == Qt::NoButton)
        setCursor(cursor_for(resize_edges(event->position().toPoint(), size())));
    QWidget::mouseMoveEvent(event);
}

void VBoxWidget::leaveEvent(QEvent* event)
{
    // Children without a cursor of their own inherit this one, so a resize cursor left set would
    // show over them.
    if (resize_window)
        unsetCursor();
    QWidget::leaveEvent(event);
}

void VBoxWidget::paintEvent(QPaintEvent*)
{
    const bool has_fill = !node_style->fill.empty();
    const double border = node_style->border_thickness;
    const bool has_border = border > 0 && !node_style->border_fill.empty();
    const bool has_ring = ring_shown_ && hasFocus();
    if (!has_fill && !has_border && !has_ring) {
        if (caption_) {
            QPainter painter(this);
            caption_->paint(painter);
        }
        return;
    }

    QPainter painter(this);
    // The caption paints with the state a fresh painter has, as its own label did.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (opacity < 1)
        painter.setOpacity(std::max(opacity, 0.0));

    // Shrinking by half the border keeps the whole stroke inside the widget.
    const double half = std::max(border, 0.0) / 2;
    // With a border of 4, a 100 by 40 box gets a 96 by 36 path at (2, 2), and the stroke covers 0
    // to 4 on each side. The fill uses the same path and reaches under the stroke, so the border
    // is painted after it.
    const QRectF rect = QRectF(this->rect()).adjusted(half, half, -half, -half);
    const QPainterPath path = rounded_path(rect, node_style->radius_top_left, node_style->radius_top_right,
                                           node_style->radius_bottom_right, node_style->radius_bottom_left);
    if (has_fill)
        painter.fillPath(path, fill_brush(node_style->fill, node_style->fill_gradient, rect));
    if (has_border) {
        QPen pen(fill_brush(node_style->border_fill, node_style->border_gradient, rect), border);
        painter.strokePath(path, pen);
    }
    if (has_ring)
        paint_focus_ring(painter, QRectF(this->rect()), node_style, focus_ring_color(node_style, palette()));
    // Drops the box's opacity before the caption paints, because CaptionItem works its own opacity
    // into its text colour.
    painter.restore();
    if (caption_)
        caption_->paint(painter);
}

void VBoxWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (handlers_ && handlers_->resize)
        handlers_->resize();
}

void VBoxWidget::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool activates = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    // The Enter key of the number pad arrives with KeypadModifier, which must not count as a held
    // modifier.
    const Qt::KeyboardModifiers extra = event->modifiers() & ~Qt::KeypadModifier;
    if (role_ != Role::Plain && activates && extra == Qt::NoModifier && clickable()) {
        event->accept();
        // Holding the key down sends one click, not one per repeat.
        if (!event->isAutoRepeat())
            press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VBoxWidget::focusInEvent(QFocusEvent* event)
{
    // The ring is for focus the user moved there from the keyboard (or the program did on its
    // behalf); a window that becomes active again shows the ring only if it was shown before.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        ring_shown_ = event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void VBoxWidget::focusOutEvent(QFocusEvent* event)
{
    // ring_shown_ stays as it was, so that focusInEvent() can bring the ring back when the window
    // is activated again; until then hasFocus() keeps it unpainted.
    update();
    QWidget::focusOutEvent(event);
}

}  // namespace Pelora::Desktop
