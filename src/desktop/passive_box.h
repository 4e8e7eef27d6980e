#pragma once

// PassiveBox: a box that paints nothing and takes no input, laid out as an item of its parent's
// layout instead of as a widget of its own. A widget costs far more than a layout item (creation,
// showing, accessibility, paint dispatch and a few kilobytes each), and in a long list such boxes
// (a growing filler, say) are a large share of all widgets. To the parent's layout it answers
// exactly what the item of a plain box widget (size policy Preferred both ways, no fixed sizes)
// carrying this layout would, and it lays its own items into the rectangle that widget would get.
// Without items it answers what such a box answers before its layout is made: the padding as its
// size, expanding along its direction as its spacers would make it.

#include <vector>

#include "desktop/box_layout.h"
#include "desktop/layout_rules.h"
#include "desktop/node_controller.h"
#include "model/render_node.h"

namespace Pelora::Desktop {

class PassiveBox : public BoxLayout {
    Q_OBJECT
public:
    explicit PassiveBox(Direction direction) : BoxLayout(direction) {}

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    // The box is always there for its parent, even with nothing inside, as its widget would be.
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect& rect) override;
    // Where it was laid out last, kept (as a widget keeps its geometry) while it waits to be laid
    // out again; geometry() is empty meanwhile, which tells the box layout to lay it out again.
    QRect placed() const { return placed_; }

private:
    // What the box's widget would answer for itself (its sizeHint and minimumSizeHint).
    QSize own_hint() const;
    QSize own_minimum() const;
    QSize padding() const;

    QRect placed_;
};

// Whether a node is a box that needs no widget of its own for what it is now: a plain Box that
// paints nothing (no fill, no border) and takes no input (no intent), at full opacity, neither
// scrolled, wrapped in margins or a width cap, sized, floated, folded nor moved. Where it sits
// and what it holds decide the rest (see DesktopView::passive_holder).
bool needs_no_widget(const RenderNode& node);

// The widgets placed in a layout and in the passive boxes inside it, in layout order.
std::vector<QWidget*> widgets_in(const QLayout* layout);

// The controller of a passive box: the box (the layout of its children, whose widgets live in
// the widget that holds the box), and the style last given, from which a widget is made when the
// node comes to need one.
class PassiveController : public NodeController {
public:
    PassiveController(const RenderNode& node, NodeHost& host, QWidget* holder);

    QWidget* widget() const override { return nullptr; }
    PassiveBox* passive() const override { return box_; }
    ChildBox* children() override { return &children_; }
    void update(const RenderNode& node) override;
    void size(const RenderNode&) override {}
    void set_opacity(double) override {}
    bool collapses() const override { return false; }
    // The node at `path` as last given, without its children (a passive box shows no text).
    RenderNode node(const std::string& path) const;

private:
    NodeHost& host_;
    // Owned by the layout that holds it once placed.
    PassiveBox* box_;
    std::string name_;
    ChildBox children_;
    Layers::SharedStyle style_;
};

}  // namespace Pelora::Desktop
