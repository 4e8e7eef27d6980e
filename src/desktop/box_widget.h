#pragma once

// VBoxWidget: the widget of every box-like node. It paints the node's fill (solid or vertical
// gradient), its border inside the widget and its per-corner radii, and turns presses into clicks,
// system window moves or system window resizes. Buttons and check boxes also take keyboard focus,
// show a focus ring and press on Space or Enter.

#include <QWidget>

#include <functional>

#include "layers/shared_style.h"

namespace Pelora::Desktop {

// The window edges under a point of a box of the given size: an 8-pixel band along each side.
Qt::Edges resize_edges(QPoint position, QSize size);

class VBoxWidget : public QWidget {
    Q_OBJECT
public:
    // What the box is to the keyboard and to assistive technology.
    enum class Role { Plain, Button, CheckBox };

    explicit VBoxWidget(QWidget* parent = nullptr);

    // Buttons and check boxes take focus from the keyboard only, so a mouse user sees no ring.
    void set_role(Role value);
    Role role() const { return role_; }
    // Runs the click handler, as a press of the mouse does; false when the box has none.
    bool press();

    // Keeps the record (shared with the render tree) and repaints.
    void set_style(Layers::SharedStyle value);
    // Repaints only when the value changes.
    void set_opacity(double value);
    // For a box whose children's layout is not made yet: the size hint that empty layout would
    // give it, and the directions its spacers would make it expand in. An invalid hint (the
    // layout is made) gives the sizes back to the layout.
    void stand_in_for_layout(QSize hint, Qt::Orientations expanding);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    std::function<void()> click_handler;
    std::function<void()> resize_handler;
    // The node's style record, as last set.
    Layers::SharedStyle node_style;
    bool drag_window = false;
    bool resize_window = false;
    double opacity = 1.0;
    // For check boxes: answers whether the node is checked now; may be empty.
    std::function<bool()> checked;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Role role_ = Role::Plain;
    // Focus arrived by keyboard or by the program, not by a mouse press.
    bool ring_shown_ = false;
    QSize stand_in_hint_;
};

}  // namespace Pelora::Desktop
