// Updating a node's existing widgets in place, so focus, scroll positions, media and animations
// survive re-renders; only a change of scrollability or of the wrappers rebuilds anything.
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <unordered_map>

#include "desktop/box_widget.h"
#include "desktop/max_width.h"
#include "desktop/scroll_bars.h"
#include "desktop/view.h"
#include "desktop/wrap_label.h"

namespace Pelora::Desktop {

namespace {

void set_box_margins(QBoxLayout* layout, const Layers::ComputedStyle& s)
{
    const int border = static_cast<int>(s.border_thickness);
    layout->setContentsMargins(
        border + static_cast<int>(s.padding_left), border + static_cast<int>(s.padding_top),
        border + static_cast<int>(s.padding_right), border + static_cast<int>(s.padding_bottom));
}

// The scroll area between a box and the content widget that carries its box layout, if any.
QScrollArea* scroll_area_between(QWidget* box, QWidget* content)
{
    for (QWidget* w = content; w && w != box; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    return nullptr;
}

}  // namespace

std::unordered_map<const QWidget*, DesktopView::DNode*> DesktopView::child_outers(const std::string& path)
{
    // One pass over the subtree instead of a scan of every node per child.
    std::unordered_map<const QWidget*, DNode*> owners;
    const std::string prefix = path + '/';
    for (auto it = nodes.lower_bound(prefix); it != nodes.end() && it->first.starts_with(prefix); ++it)
        if (it->second.outer && it->first.find('/', prefix.size()) == std::string::npos)
            owners.emplace(it->second.outer, &it->second);
    return owners;
}

void DesktopView::update_in_place(const std::string& path, const RenderNode& node)
{
    DNode* found = find_node(path);
    if (!found)
        return;
    DNode& d = *found;
    const Layers::ComputedStyle& s = node.style;

    d.grow = s.grow;
    opacity_update(d, path, s.opacity);

    if (d.box)
        d.box->set_style(s);
    if (d.box_layout) {
        if (s.scroll.empty() == d.scrollable)
            rebuild_layout(d, path, node);
        const BoxDirection direction = direction_for(s.direction);
        QBoxLayout* layout = d.box_layout;
        layout->setDirection(direction.direction);
        d.horizontal = direction.horizontal;
        set_box_margins(layout, s);
        d.border_width = static_cast<int>(s.border_thickness);
        d.base_bottom_margin = d.border_width + static_cast<int>(s.padding_bottom);
        layout->setSpacing(static_cast<int>(s.spacing));
        d.align = s.align;
        d.justify = s.justify;
        d.scrollable = !s.scroll.empty();
        // A new theme or state may recolour the bars; an unchanged colour costs nothing.
        if (d.scrollable)
            style_scroll_bars(scroll_area_between(d.box, layout->parentWidget()), s);

        std::unordered_map<const QWidget*, DNode*> owners;
        bool owners_known = false;
        const Qt::Alignment aligned = alignment_for(d.horizontal, d.align);
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            QWidget* widget = item->widget();
            if (!widget)
                continue;
            if (auto* container = qobject_cast<MaxWidthContainer*>(widget)) {
                container->set_fixed_mode(d.horizontal);
                item->setAlignment({});
                if (!owners_known) {
                    owners = child_outers(path);
                    owners_known = true;
                }
                if (auto owner = owners.find(widget); owner != owners.end())
                    layout->setStretch(i, d.horizontal ? 0 : static_cast<int>(owner->second->grow));
            } else {
                item->setAlignment(aligned);
            }
        }
        layout->invalidate();
        restretch(d);
    }

    if (wrappers_match(node, d)) {
        if (d.margin_layout)
            d.margin_layout->setContentsMargins(
                static_cast<int>(s.margin_left), static_cast<int>(s.margin_top),
                static_cast<int>(s.margin_right), static_cast<int>(s.margin_bottom));
        if (auto* container = qobject_cast<MaxWidthContainer*>(d.outer))
            container->set_max_width(static_cast<int>(s.max_width));
    } else {
        rebuild_wrappers(d, path, node);
    }

    update_editor(node, d);
    update_combo(node, d);
    update_label(node, d);
    update_media(node, d);
    update_qr(node, d);
    update_markdown(node, d);
    update_icon(node, d);

    if (d.icon)
        size_icon(node, d);
    else if (d.media)
        size_media(node, d);
    else if (!d.markdown)
        apply_fixed_size(d.widget, s);

    if (!d.icon && !d.editor && !d.combo && !d.markdown)
        collapse(d, path, s.collapsed);

    if (DNode* parent = parent_of(path); parent && parent->box_layout) {
        const int index = parent->box_layout->indexOf(d.outer);
        if (index >= 0) {
            const bool capped_in_row = parent->horizontal && qobject_cast<MaxWidthContainer*>(d.outer);
            parent->box_layout->setStretch(index, capped_in_row ? 0 : static_cast<int>(s.grow));
            restretch(*parent);
        }
    }

    overlay_step(d, path, node);
}

void DesktopView::update_label(const RenderNode& node, DNode& d)
{
    if (!d.label)
        return;
    const QString text = QString::fromStdString(node.text);
    if (d.label->text() != text)
        d.label->setText(text);
    d.label->set_color(QString::fromStdString(node.style.text_color));
    // A state may change a text's font or wrapping as well as its colour.
    const bool is_text = d.kind == static_cast<int>(NodeKind::Text);
    apply_label_font(d.label, node.style, is_text ? 28 : 18);
    if (is_text)
        d.label->setWordWrap(node.style.wrap);
}

void DesktopView::rebuild_layout(DNode& d, const std::string& path, const RenderNode& node)
{
    QBoxLayout* old_layout = d.box_layout;
    QWidget* old_content = old_layout->parentWidget();
    QScrollArea* old_area = scroll_area_between(d.box, old_content);
    WrapLabel* caption = nullptr;

    std::vector<QWidget*> kept;
    while (QLayoutItem* item = old_layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            kept.push_back(widget);
        delete item;
    }
    for (QWidget* widget : kept) {
        widget->setParent(nullptr);
        if (widget == d.label)
            caption = d.label;
    }
    delete old_layout;
    d.box_layout = nullptr;
    if (old_area) {
        forget_scroll_area(old_area);
        old_area->hide();
        old_area->setParent(nullptr);
        old_area->deleteLater();
    }
    delete d.box->layout();

    const Layers::ComputedStyle& s = node.style;
    QWidget* content = s.scroll.empty() ? d.box : make_scroll_wrapper(d.box, s);
    make_box_layout(s, d, content, d.any_grow);
    const auto owners = child_outers(path);
    for (QWidget* widget : kept) {
        const bool capped = qobject_cast<MaxWidthContainer*>(widget) != nullptr;
        const auto owner = owners.find(widget);
        const int stretch =
            (d.horizontal && capped) || owner == owners.end() ? 0 : static_cast<int>(owner->second->grow);
        d.box_layout->addWidget(widget, stretch,
                                capped ? Qt::Alignment() : alignment_for(d.horizontal, d.align));
        widget->show();
    }
    d.box_layout->addStretch(d.trail_stretch);
    // The caption stays in front of the children, so later inserts must count it.
    if (caption)
        d.lead_count = 2;
    if (QScrollArea* area = scroll_area_between(d.box, content))
        area->show();
}

void DesktopView::forget_scroll_area(QScrollArea* area)
{
    scroll_positions.erase(area->verticalScrollBar());
}

void DesktopView::rebuild_wrappers(DNode& d, const std::string& path, const RenderNode& node)
{
    if (d.bar_floating || !d.outer || !d.widget)
        return;
    QBoxLayout* layout = holder_layout(path);
    if (!layout)
        return;
    const int position = layout->indexOf(d.outer);
    if (position < 0)
        return;
    const int stretch = layout->stretch(position);
    const Qt::Alignment alignment = layout->itemAt(position)->alignment();
    delete layout->takeAt(position);

    d.widget->setParent(nullptr);
    d.margin_layout = nullptr;
    if (d.outer != d.widget) {
        d.outer->setParent(nullptr);
        d.outer->deleteLater();
    }
    make_wrappers(node, d);
    const DNode* parent = parent_of(path);
    if (parent && parent->horizontal)
        if (auto* container = qobject_cast<MaxWidthContainer*>(d.outer))
            container->set_fixed_mode(true);
    layout->insertWidget(position, d.outer, stretch, alignment);
    d.widget->show();
    d.outer->show();
}

void DesktopView::opacity_update(DNode& d, const std::string& path, double value)
{
    d.opacity = value;
    const DNode* parent = parent_of(path);
    const double effective = value * (parent ? parent->effective_opacity : 1.0);
    // Descendants derive their value from this one; when it holds, so do theirs.
    if (effective == d.effective_opacity)
        return;
    d.effective_opacity = effective;
    push_opacity(d, effective);
    const std::string prefix = path + '/';
    for (auto it = nodes.lower_bound(prefix); it != nodes.end() && it->first.starts_with(prefix); ++it) {
        const DNode* above = parent_of(it->first);
        const double value_below = it->second.opacity * (above ? above->effective_opacity : 1.0);
        if (value_below != it->second.effective_opacity) {
            it->second.effective_opacity = value_below;
            push_opacity(it->second, value_below);
        }
    }
}

}  // namespace Pelora::Desktop
