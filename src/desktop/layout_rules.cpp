#include "desktop/layout_rules.h"

#include <QCoreApplication>
#include <QFont>
#include <QWidget>

#include "desktop/box_layout.h"
#include "desktop/max_width.h"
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

void ChildBox::make(const Layers::ComputedStyle& style, QWidget* content, bool grows)
{
    layout = new BoxLayout(direction_for(style.direction).direction);
    set_layout_quietly(content, layout);
    restyle(style);
    scrollable = !style.scroll.empty();
    any_grow = grows;
    const SpacerFactors factors = spacer_factors(any_grow, scrollable, justify);
    layout->addStretch(factors.leading);
    trail_stretch = factors.trailing;
    lead_count = 1;
}

void ChildBox::restyle(const Layers::ComputedStyle& style)
{
    const BoxDirection direction = direction_for(style.direction);
    layout->setDirection(direction.direction);
    horizontal = direction.horizontal;
    border_width = static_cast<int>(style.border_thickness);
    layout->setContentsMargins(border_width + static_cast<int>(style.padding_left),
                               border_width + static_cast<int>(style.padding_top),
                               border_width + static_cast<int>(style.padding_right),
                               border_width + static_cast<int>(style.padding_bottom));
    base_bottom_margin = border_width + static_cast<int>(style.padding_bottom);
    layout->setSpacing(static_cast<int>(style.spacing));
    align = style.align;
    justify = style.justify;
}

void ChildBox::place(int position, QWidget* widget, const RenderNode& child)
{
    const bool capped = child.style.max_width > 0;
    const Qt::Alignment alignment = capped ? Qt::Alignment() : alignment_for(horizontal, align);
    const int stretch = horizontal && capped ? 0 : static_cast<int>(child.style.grow);
    if (horizontal && capped)
        if (auto* container = qobject_cast<MaxWidthContainer*>(widget))
            container->set_fixed_mode(true);
    layout->insertWidget(position, widget, stretch, alignment);
}

void ChildBox::restretch()
{
    const int count = layout->count();
    bool any = false;
    for (int i = 0; i < count && !any; ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        if (!widget || (horizontal && qobject_cast<MaxWidthContainer*>(widget)))
            continue;
        any = layout->stretch(i) > 0;
    }
    any_grow = any;
    const SpacerFactors factors = spacer_factors(any, scrollable, justify);
    trail_stretch = factors.trailing;
    if (count > 0) {
        layout->setStretch(0, factors.leading);
        layout->setStretch(count - 1, factors.trailing);
    }
}

}  // namespace Pelora::Desktop
