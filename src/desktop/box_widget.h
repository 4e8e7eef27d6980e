#pragma once

// VBoxWidget: the widget of every box-like node. It paints the node's fill (solid or vertical
// gradient), its border inside the widget and its per-corner radii, and turns presses into clicks,
// system window moves or system window resizes.

#include <QWidget>

#include <functional>

#include "layers/style.h"

namespace Pelora::Desktop {

// The window edges under a point of a box of the given size: an 8-pixel band along each side.
Qt::Edges resize_edges(QPoint position, QSize size);

class VBoxWidget : public QWidget {
    Q_OBJECT
public:
    explicit VBoxWidget(QWidget* parent = nullptr);

    // Copies the record and repaints.
    void set_style(const Layers::ComputedStyle& value);
    // Repaints only when the value changes.
    void set_opacity(double value);

    std::function<void()> click_handler;
    std::function<void()> resize_handler;
    // The node's style record, as last set.
    Layers::ComputedStyle node_style;
    bool drag_window = false;
    bool resize_window = false;
    double opacity = 1.0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace Pelora::Desktop
