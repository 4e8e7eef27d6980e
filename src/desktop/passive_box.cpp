#include "desktop/passive_box.h"

#include <QLayout>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "desktop/layout_rules.h"

namespace Pelora::Desktop {

namespace {

constexpr Qt::Alignment horizontal_mask = Qt::AlignHorizontal_Mask;
constexpr Qt::Alignment vertical_mask = Qt::AlignVertical_Mask;

}  // namespace

QSize PassiveBox::padding() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

QSize PassiveBox::own_hint() const
{
    if (count() == 0)
        return padding();
    // A widget's hint from its layout: the layout's hint, its height taken for that width.
    QSize hint = BoxLayout::sizeHint();
    if (BoxLayout::hasHeightForWidth())
        hint.setHeight(BoxLayout::heightForWidth(hint.width()));
    return hint;
}

QSize PassiveBox::own_minimum() const
{
    return count() == 0 ? padding() : BoxLayout::minimumSize();
}

QSize PassiveBox::sizeHint() const
{
    // The widget's hint, never below its minimum hint; its own limits are free.
    return own_hint().expandedTo(own_minimum());
}

QSize PassiveBox::minimumSize() const
{
    // Preferred may shrink, so the minimum is the minimum hint.
    return own_minimum().expandedTo(QSize(0, 0));
}

QSize PassiveBox::maximumSize() const
{
    // Preferred may grow, so the widget's free maximum stands unless the alignment frees it more.
    const Qt::Alignment a = alignment();
    if ((a & horizontal_mask) && (a & vertical_mask))
        return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX};
    QSize s(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (a & horizontal_mask)
        s.setWidth(QLAYOUTSIZE_MAX);
    if (a & vertical_mask)
        s.setHeight(QLAYOUTSIZE_MAX);
    return s;
}

Qt::Orientations PassiveBox::expandingDirections() const
{
    // Preferred takes on the directions its layout expands in; an empty layout's spacers expand
    // along it. An alignment in a direction stops expansion in it.
    Qt::Orientations e;
    if (count() == 0) {
        const Direction d = direction();
        e = d == LeftToRight || d == RightToLeft ? Qt::Horizontal : Qt::Vertical;
    } else {
        e = BoxLayout::expandingDirections();
    }
    const Qt::Alignment a = alignment();
    if (a & horizontal_mask)
        e &= ~Qt::Horizontal;
    if (a & vertical_mask)
        e &= ~Qt::Vertical;
    return e;
}

bool PassiveBox::hasHeightForWidth() const
{
    return count() != 0 && BoxLayout::hasHeightForWidth();
}

// A widget item answers 0 rather than -1 when its widget has no height for width.
int PassiveBox::heightForWidth(int width) const
{
    return count() == 0 ? 0 : std::max(BoxLayout::heightForWidth(width), 0);
}

int PassiveBox::minimumHeightForWidth(int width) const
{
    return count() == 0 ? 0 : std::max(BoxLayout::minimumHeightForWidth(width), 0);
}

void PassiveBox::setGeometry(const QRect& rect)
{
    // The rectangle the box's widget would take within `rect`, as a widget item places it.
    const Qt::Alignment a = alignment();
    QSize s = rect.size().boundedTo(maximumSize());
    if (a & (horizontal_mask | vertical_mask)) {
        const QSize preferred = sizeHint();
        if (a & horizontal_mask)
            s.setWidth(std::min(s.width(), preferred.width()));
        if (a & vertical_mask)
            s.setHeight(
                std::min(s.height(), hasHeightForWidth() ? heightForWidth(s.width()) : preferred.height()));
    }
    const QWidget* holder = parentWidget();
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(holder ? holder->layoutDirection() : Qt::LeftToRight, a);
    int x = rect.x(), y = rect.y();
    if (horizontal & Qt::AlignRight)
        x += rect.width() - s.width();
    else if (!(horizontal & Qt::AlignLeft))
        x += (rect.width() - s.width()) / 2;
    if (a & Qt::AlignBottom)
        y += rect.height() - s.height();
    else if (!(a & Qt::AlignTop))
        y += (rect.height() - s.height()) / 2;
    // The items are laid into that rectangle as the widget's own layout would lay them into the
    // widget: the box layout must not apply this item's alignment a second time.
    setAlignment(Qt::Alignment());
    const QRect placed(x, y, s.width(), s.height());
    BoxLayout::setGeometry(placed);
    placed_ = placed;
    setAlignment(a);
}

bool needs_no_widget(const RenderNode& node)
{
    const Layers::ComputedStyle& s = node.style;
    // Nothing painted, nothing pressed, nothing of its own shown.
    const bool paints_nothing = s.fill.empty() && s.border_fill.empty() && s.border_thickness <= 0 &&
                                s.opacity == 1 && node.text.empty();
    const bool takes_no_input = s.intent.empty() && s.scroll.empty();
    // Nothing the view does to a box's widget beyond placing it in its parent's layout.
    const bool placed_only = s.margin_left == 0 && s.margin_top == 0 && s.margin_right == 0 &&
                             s.margin_bottom == 0 && s.width <= 0 && s.height <= 0 && s.max_width <= 0 &&
                             s.overlay.empty() && !s.collapsed && s.offset_x == 0 && s.offset_y == 0 &&
                             s.rotation == 0;
    return node.kind == NodeKind::Box && paints_nothing && takes_no_input && placed_only;
}

std::vector<QWidget*> widgets_in(const QLayout* layout)
{
    std::vector<QWidget*> widgets;
    auto walk = [&](auto& self, const QLayout* at) -> void {
        for (int i = 0; i < at->count(); ++i) {
            QLayoutItem* item = at->itemAt(i);
            if (QWidget* widget = item->widget())
                widgets.push_back(widget);
            else if (const auto* inner = qobject_cast<const PassiveBox*>(item->layout()))
                self(self, inner);
        }
    };
    walk(walk, layout);
    return widgets;
}

PassiveController::PassiveController(const RenderNode& node, NodeHost& host, QWidget* holder)
    : host_(host), box_(new PassiveBox(direction_for(node.style->direction).direction)), name_(node.name)
{
    // Automation finds the box by the node's name, as it finds widgets.
    if (host.names_objects())
        box_->setObjectName(QString::fromStdString(node.name));
    children_.adopt(node.style, box_, holder, any_child_grows(node));
    style_ = node.style;
}

RenderNode PassiveController::node(const std::string& path) const
{
    RenderNode node;
    node.kind = NodeKind::Box;
    node.name = name_;
    node.path = path;
    node.style = style_;
    return node;
}

void PassiveController::update(const RenderNode& node)
{
    style_ = node.style;
    children_.restyle(node.style);
    children_.realign([this, &node] { return host_.child_grows(node.path); });
    box_->invalidate();
    children_.restretch();
}

}  // namespace Pelora::Desktop
