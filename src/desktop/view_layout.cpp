// The view's layout rules: directions, alignments, fixed sizes, where a child goes in its
// parent's box layout, and the factors of the spacers around the children.
#include <QFont>

#include <algorithm>

#include "desktop/box_widget.h"
#include "desktop/max_width.h"
#include "desktop/view.h"
#include "desktop/wrap_label.h"

namespace Pelora::Desktop {

// Turns style strings and numbers into Qt box-layout settings and places node widgets with them.
// attach finds the parent and a position, then place_child picks stretch and alignment; restretch
// reads those stretches back to set the factors of the first and last layout items, so it has to
// run after the children change. A direction that does not begin with "Row" becomes a column,
// while "Row-Reverse" gives RightToLeft.
BoxDirection direction_for(const std::string& direction)
{
    const bool horizontal = direction.starts_with("Row");
    const bool reverse = direction.ends_with("-Reverse");
    if (horizontal)
        return {reverse ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight, true};
    return {reverse ? QBoxLayout::BottomToTop : QBoxLayout::TopToBottom, false};
}

// Works on the cross axis: vertical in a row, horizontal in a column. The empty alignment for
// "Stretch" lets the widget fill its cell, and unknown values centre it.
Qt::Alignment alignment_for(bool horizontal, const std::string& align)
{
    if (align == "Stretch")
        return {};
    if (horizontal)
        return align == "Start" ? Qt::AlignTop : align == "End" ? Qt::AlignBottom : Qt::AlignVCenter;
    return align == "Start" ? Qt::AlignLeft : align == "End" ? Qt::AlignRight : Qt::AlignHCenter;
}

void apply_fixed_size(QWidget* widget, const Layers::ComputedStyle& style)
{
    if (style.width > 0) {
        widget->setFixedWidth(static_cast<int>(style.width));
    } else {
        // setFixedWidth sets both limits, so both are reset here to free a widget that had a fixed
        // width before.
        widget->setMinimumWidth(0);
        widget->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (style.height > 0) {
        widget->setFixedHeight(static_cast<int>(style.height));
    } else {
        widget->setMinimumHeight(0);
        widget->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void apply_font_family(QFont& font, const std::string& family)
{
    if (family.empty())
        return;
    if (family == "monospace")
        font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFamily(QString::fromStdString(family));
}

// The two spacers share the space left over: {1, 1} centres the children, {0, 1} packs them at the
// start. A growing child takes that space itself, so both spacers drop to 0.
SpacerFactors spacer_factors(bool any_grow, bool scrollable, const std::string& justify)
{
    if (any_grow)
        return {0, 0};
    if (scrollable || justify == "Start")
        return {0, 1};
    if (justify == "End")
        return {1, 0};
    return {1, 1};
}

void DesktopView::place_child(DNode& parent, int position, QWidget* widget, const RenderNode& child)
{
    const bool capped = child.style.max_width > 0;
    const Qt::Alignment alignment = capped ? Qt::Alignment() : alignment_for(parent.horizontal, parent.align);
    // A capped child in a row gets no stretch and its container goes into fixed mode. The cast
    // truncates, so a grow of 0.5 counts as 0.
    const int stretch = parent.horizontal && capped ? 0 : static_cast<int>(child.style.grow);
    if (parent.horizontal && capped)
        if (auto* container = qobject_cast<MaxWidthContainer*>(widget))
            container->set_fixed_mode(true);
    parent.box_layout->insertWidget(position, widget, stretch, alignment);
}

void DesktopView::attach(QWidget* widget, const std::string& parent_path, int index, const RenderNode& node)
{
    if (parent_path.empty()) {
        root_layout->addWidget(widget);
        return;
    }
    DNode* parent = find_node(parent_path);
    if (!parent || !parent->box_layout)
        return;
    // Floated siblings have left the layout, so their number comes off the index: index 3 with one
    // leading item and one floated sibling gives 3 + 1 - 1 = 3.
    int position = index + parent->lead_count - (index > 0 ? parent->floated_count : 0);
    // Surviving siblings keep their old order, so an index may point past the children; the
    // trailing spacer always stays last.
    position = std::clamp(position, 0, std::max(parent->box_layout->count() - 1, 0));
    place_child(*parent, position, widget, node);
}

void DesktopView::restretch(DNode& d)
{
    QBoxLayout* layout = d.box_layout;
    if (!layout)
        return;
    const int count = layout->count();
    bool any = false;
    for (int i = 0; i < count && !any; ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        // Spacers have no widget, and a width-capped child in a row does not count as growing.
        if (!widget || (d.horizontal && qobject_cast<MaxWidthContainer*>(widget)))
            continue;
        any = layout->stretch(i) > 0;
    }
    d.any_grow = any;
    const SpacerFactors factors = spacer_factors(any, d.scrollable, d.justify);
    d.trail_stretch = factors.trailing;
    if (count > 0) {
        layout->setStretch(0, factors.leading);
        layout->setStretch(count - 1, factors.trailing);
    }
}

void DesktopView::push_opacity(DNode& d, double value)
{
    push_icon_opacity(d, value);
    if (d.box)
        d.box->set_opacity(value);
    if (d.label)
        d.label->set_opacity(value);
    push_media_opacity(d, value);
    push_qr_opacity(d, value);
}

DesktopView::DNode* DesktopView::node_with_outer(const QWidget* widget)
{
    for (auto& [path, d] : nodes)
        if (d.outer == widget)
            return &d;
    return nullptr;
}

QBoxLayout* DesktopView::holder_layout(const std::string& path)
{
    // A path without a slash is a top-level node, held by the root's layout; callers must expect
    // null for others.
    if (path.find('/') == std::string::npos)
        return root_layout;
    DNode* parent = parent_of(path);
    return parent ? parent->box_layout : nullptr;
}

}  // namespace Pelora::Desktop
