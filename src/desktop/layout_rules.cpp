#include "desktop/layout_rules.h"

#include <QCoreApplication>
#include <QFont>
#include <QLayout>
#include <QResizeEvent>
#include <QWidget>

#include "desktop/box_layout.h"
#include "desktop/box_widget.h"
#include "desktop/max_width.h"
#include "desktop/passive_box.h"
#include "model/render_node.h"

namespace Pelora::Desktop {

BoxDirection direction_for(const std::string& direction)
{
    const bool horizontal = direction.starts_with("Row");
    const bool reverse = direction.ends_with("-Reverse");
    if (horizontal)
        return {reverse ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight, true};
    return {reverse ? QBoxLayout::BottomToTop : QBoxLayout::TopToBottom, false};
}

CrossAlign cross_align_of(const std::string& align)
{
    if (align == "Start")
        return CrossAlign::Start;
    if (align == "End")
        return CrossAlign::End;
    if (align == "Stretch")
        return CrossAlign::Stretch;
    return CrossAlign::Center;
}

Justify justify_of(const std::string& justify)
{
    if (justify == "Start")
        return Justify::Start;
    if (justify == "End")
        return Justify::End;
    return Justify::Center;
}

Qt::Alignment alignment_for(bool horizontal, CrossAlign align)
{
    switch (align) {
    case CrossAlign::Stretch:
        return {};
    case CrossAlign::Start:
        return horizontal ? Qt::AlignTop : Qt::AlignLeft;
    case CrossAlign::End:
        return horizontal ? Qt::AlignBottom : Qt::AlignRight;
    case CrossAlign::Center:
        break;
    }
    return horizontal ? Qt::AlignVCenter : Qt::AlignHCenter;
}

void apply_fixed_size(QWidget* widget, const Layers::ComputedStyle& style)
{
    // Limits are only written when they change: the first write gives a widget a record of its
    // own for them, which most widgets, holding the defaults, never need.
    if (style.width > 0) {
        widget->setFixedWidth(static_cast<int>(style.width));
    } else {
        if (widget->minimumWidth() != 0)
            widget->setMinimumWidth(0);
        if (widget->maximumWidth() != QWIDGETSIZE_MAX)
            widget->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (style.height > 0) {
        widget->setFixedHeight(static_cast<int>(style.height));
    } else {
        if (widget->minimumHeight() != 0)
            widget->setMinimumHeight(0);
        if (widget->maximumHeight() != QWIDGETSIZE_MAX)
            widget->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

QMargins box_margins(const Layers::ComputedStyle& style)
{
    const int border = static_cast<int>(style.border_thickness);
    return {border + static_cast<int>(style.padding_left), border + static_cast<int>(style.padding_top),
            border + static_cast<int>(style.padding_right), border + static_cast<int>(style.padding_bottom)};
}

void apply_font_family(QFont& font, const std::string& family)
{
    if (family.empty())
        return;
    if (family == "monospace")
        font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFamily(QString::fromStdString(family));
}

void set_layout_quietly(QWidget* holder, QLayout* layout)
{
    // Without a parent the layout has nobody to post to; this only marks it as needing a pass,
    // so that taking it on below posts nothing either. A shown widget needs the request.
    if (!holder->isVisible())
        layout->invalidate();
    holder->setLayout(layout);
}

void drop_polish_requests()
{
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
}

namespace {

// Gives every widget the size its parent's layout gives it, outermost first, without laying out
// any layout for good: a layout that is not yet in force posts nothing when it places widgets.
void size_outside_first(QWidget* widget)
{
    widget->ensurePolished();
    if (QLayout* layout = widget->layout()) {
        // Its resize event would put the layout in force; showing delivers it once it is.
        layout->setGeometry(widget->testAttribute(Qt::WA_LayoutOnEntireRect) ? widget->rect()
                                                                             : widget->contentsRect());
    } else if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        // Delivered as showing would deliver it: widgets that place their children themselves
        // (a scroll area, a width cap) place them on it.
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &event);
    }
    for (QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow() &&
            !static_cast<QWidget*>(child)->isHidden())
            size_outside_first(static_cast<QWidget*>(child));
}

// Puts every layout in force, innermost first: each tells its outer layout, which is not in
// force yet and so posts nothing, and a widget without a layout (a width cap) hears nothing
// while it is hidden.
void lay_out_inside_first(QWidget* widget)
{
    for (QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            lay_out_inside_first(static_cast<QWidget*>(child));
    if (QLayout* layout = widget->layout())
        layout->activate();
}

}  // namespace

void lay_out_before_show(QWidget* top)
{
    size_outside_first(top);
    lay_out_inside_first(top);
}

SpacerFactors spacer_factors(bool any_grow, bool scrollable, Justify justify)
{
    if (any_grow)
        return {0, 0};
    if (scrollable || justify == Justify::Start)
        return {0, 1};
    if (justify == Justify::End)
        return {1, 0};
    return {1, 1};
}

bool cap_as_item(const Layers::ComputedStyle& style)
{
    return style.max_width > 0 && style.overlay.empty();
}

bool capped_at(const QLayout* layout, int index)
{
    QLayoutItem* item = layout->itemAt(index);
    return item && (dynamic_cast<CapItem*>(item) || qobject_cast<MaxWidthContainer*>(item->widget()));
}

bool any_child_grows(const RenderNode& node)
{
    const bool row = direction_for(node.style->direction).horizontal;
    for (const RenderNode& child : node.children) {
        const bool capped_in_row = row && child.style->max_width > 0;
        if (child.style->grow != 0 && !capped_in_row)
            return true;
    }
    return false;
}

void ChildBox::adopt(const Layers::ComputedStyle& style, PassiveBox* box, QWidget* holder, bool grows)
{
    layout_ = box;
    content_ = holder;
    passive_ = true;
    finished_ = false;
    spacers_ = false;
    restyle(style);
    scrollable = false;
    any_grow = grows;
    const SpacerFactors factors = spacer_factors(any_grow, scrollable, justify);
    lead_stretch_ = factors.leading;
    trail_stretch = factors.trailing;
    lead_count = 1;
}

QWidget* ChildBox::content() const
{
    // A passive box placed in a layout finds its widget through it; it may have moved (into or
    // out of a scroll area).
    if (passive_ && layout_ && layout_->parentWidget())
        return layout_->parentWidget();
    return content_;
}

void ChildBox::make(const Layers::ComputedStyle& style, QWidget* content, bool grows, bool deferred)
{
    layout_ = nullptr;
    content_ = nullptr;
    passive_ = false;
    finished_ = false;
    spacers_ = false;
    restyle(style);
    content_ = content;
    scrollable = !style.scroll.empty();
    any_grow = grows;
    const SpacerFactors factors = spacer_factors(any_grow, scrollable, justify);
    lead_stretch_ = factors.leading;
    trail_stretch = factors.trailing;
    lead_count = 1;
    // Only a box can stand in for its own empty layout.
    if (deferred && qobject_cast<VBoxWidget*>(content))
        stand_in_for_layout();
    else
        layout();
}

QBoxLayout* ChildBox::layout()
{
    if (layout_ && spacers_)
        return layout_;
    if (!layout_) {
        if (auto* box = qobject_cast<VBoxWidget*>(content_))
            box->stand_in_for_layout({}, {});
        layout_ = new BoxLayout(direction_);
        set_layout_quietly(content_, layout_);
        apply_style_to_layout();
    }
    spacers_ = true;
    layout_->addStretch(lead_stretch_);
    if (finished_)
        layout_->addStretch(trail_stretch);
    return layout_;
}

void ChildBox::finish()
{
    finished_ = true;
    if (layout_ && spacers_)
        layout_->addStretch(trail_stretch);
}

void ChildBox::restyle(const Layers::ComputedStyle& style)
{
    const BoxDirection direction = direction_for(style.direction);
    direction_ = direction.direction;
    horizontal = direction.horizontal;
    border_width = static_cast<int>(style.border_thickness);
    margins_ = box_margins(style);
    base_bottom_margin = border_width + static_cast<int>(style.padding_bottom);
    spacing_ = static_cast<int>(style.spacing);
    align = cross_align_of(style.align);
    justify = justify_of(style.justify);
    if (layout_)
        apply_style_to_layout();
    else if (content_)
        stand_in_for_layout();
}

void ChildBox::apply_style_to_layout()
{
    layout_->setDirection(direction_);
    layout_->setContentsMargins(margins_);
    layout_->setSpacing(spacing_);
}

void ChildBox::stand_in_for_layout() const
{
    // The spacers of an empty layout have no size and expand along its direction only.
    if (auto* box = qobject_cast<VBoxWidget*>(content_))
        box->stand_in_for_layout(
            QSize(margins_.left() + margins_.right(), margins_.top() + margins_.bottom()),
            horizontal ? Qt::Horizontal : Qt::Vertical);
}

void ChildBox::place(int position, QWidget* widget, const RenderNode& child)
{
    const bool capped = child.style->max_width > 0;
    const Qt::Alignment alignment = capped ? Qt::Alignment() : alignment_for(horizontal, align);
    const int stretch = horizontal && capped ? 0 : static_cast<int>(child.style->grow);
    auto* container = qobject_cast<MaxWidthContainer*>(widget);
    if (horizontal && container)
        container->set_fixed_mode(true);
    if (!container && cap_as_item(child.style)) {
        auto* item = new CapItem(widget, static_cast<int>(child.style->max_width), horizontal);
        static_cast<BoxLayout*>(layout())->insert_widget_item(position, item, stretch);
        return;
    }
    layout()->insertWidget(position, widget, stretch, alignment);
}

void ChildBox::place(int position, PassiveBox* box, const RenderNode& child)
{
    // A passive box is never width-capped; its alignment is set before its parent asks for it.
    box->setAlignment(alignment_for(horizontal, align));
    layout()->insertLayout(position, box, static_cast<int>(child.style->grow));
}

void ChildBox::realign(const std::function<std::unordered_map<const QWidget*, double>()>& grows)
{
    if (!layout_)
        return;
    std::unordered_map<const QWidget*, double> known;
    bool grows_known = false;
    const Qt::Alignment aligned = alignment_for(horizontal, align);
    for (int i = 0; i < layout_->count(); ++i) {
        QLayoutItem* item = layout_->itemAt(i);
        QWidget* widget = item->widget();
        if (auto* passive = qobject_cast<PassiveBox*>(item->layout()))
            passive->setAlignment(aligned);
        // A caption the box paints is an item of its own, aligned like the children.
        if (!widget && !item->layout() && !item->spacerItem())
            item->setAlignment(aligned);
        if (!widget)
            continue;
        auto* container = qobject_cast<MaxWidthContainer*>(widget);
        auto* cap = container ? nullptr : dynamic_cast<CapItem*>(item);
        if (!container && !cap) {
            item->setAlignment(aligned);
            continue;
        }
        if (container)
            container->set_fixed_mode(horizontal);
        else
            cap->set_fixed_mode(horizontal);
        item->setAlignment({});
        if (!grows_known) {
            known = grows();
            grows_known = true;
        }
        if (auto grow = known.find(widget); grow != known.end())
            layout_->setStretch(i, horizontal ? 0 : static_cast<int>(grow->second));
    }
}

void ChildBox::restretch()
{
    const int count = layout_ ? layout_->count() : 0;
    bool any = false;
    for (int i = 0; i < count && !any; ++i) {
        QLayoutItem* item = layout_->itemAt(i);
        QWidget* widget = item->widget();
        // Spacers and the caption do not count; passive boxes are children like widgets.
        const bool child = widget ? !(horizontal && capped_at(layout_, i))
                                  : qobject_cast<PassiveBox*>(item->layout()) != nullptr;
        if (!child)
            continue;
        any = layout_->stretch(i) > 0;
    }
    any_grow = any;
    const SpacerFactors factors = spacer_factors(any, scrollable, justify);
    lead_stretch_ = factors.leading;
    trail_stretch = factors.trailing;
    if (count > 0) {
        layout_->setStretch(0, factors.leading);
        layout_->setStretch(count - 1, factors.trailing);
    }
}

}  // namespace Pelora::Desktop
