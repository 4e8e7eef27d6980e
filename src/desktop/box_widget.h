#pragma once

// VBoxWidget: the widget of every box-like node. It paints the node's fill (solid or vertical
// gradient), its border inside the widget and its per-corner radii, and turns presses into clicks,
// system window moves or system window resizes. Buttons and check boxes also take keyboard focus,
// show a focus ring and press on Space or Enter.

#include <QWidget>

#include <functional>
#include <memory>

#include "layers/shared_style.h"

namespace Pelora::Desktop {

class CaptionItem;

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
    // A caption item in the box's layout, painted over the box's own fill, border and ring (as a
    // caption label in front of them was); null for none.
    void set_caption(const CaptionItem* item);
    const CaptionItem* caption() const { return caption_; }
    // For a box whose children's layout is not made yet: the size hint that empty layout would
    // give it, and the directions its spacers would make it expand in. An invalid hint (the
    // layout is made) gives the sizes back to the layout.
    void stand_in_for_layout(QSize hint, Qt::Orientations expanding);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A box of fixed height has that height at every width, so its parent's layout need not ask
    // for one: a list of such boxes holding wrapped texts was measured whole, entry by entry,
    // each time it was laid out again.
    bool hasHeightForWidth() const override;

    // Runs on a click (press, Space or Enter); an empty one makes the box not clickable.
    std::function<void()> click_handler;
    bool clickable() const { return bool(click_handler); }
    // Runs after every resize.
    void set_resize_handler(std::function<void()> handler);
    // For check boxes: answers whether the node is checked now.
    void set_checked_query(std::function<bool()> query);
    // What the checked query answers; false without one.
    bool is_checked() const { return handlers_ && handlers_->checked && handlers_->checked(); }

    // The node's style record, as last set.
    Layers::SharedStyle node_style;
    bool drag_window = false;
    bool resize_window = false;
    double opacity = 1.0;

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
    // Only panel hosts and check boxes have these: most boxes of a long list keep one null
    // pointer instead of two empty functions.
    struct Handlers {
        std::function<void()> resize;
        std::function<bool()> checked;
    };
    Handlers& handlers();

    std::unique_ptr<Handlers> handlers_;
    Role role_ = Role::Plain;
    // Focus arrived by keyboard or by the program, not by a mouse press.
    bool ring_shown_ = false;
    QSize stand_in_hint_;
    const CaptionItem* caption_ = nullptr;
};

}  // namespace Pelora::Desktop
