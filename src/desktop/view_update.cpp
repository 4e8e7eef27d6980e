// Updating a node's existing widgets in place, so focus, scroll positions, media and animations
// survive re-renders: the kind's controller updates its widgets, the view the wrappers, opacity,
// collapse, stretch in the parent and floating that every kind shares.
#include <QScrollArea>
#include <QVBoxLayout>

#include "desktop/floating_panels.h"
#include "desktop/max_width.h"
#include "desktop/passive_box.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::update_in_place(const std::string& path, const RenderNode& node)
{
    ViewNode* found = find_node(nodes_, path);
    if (!found)
        return;
    ViewNode& d = *found;
    const Layers::ComputedStyle& s = node.style;
    // A passive box that now needs a widget gets one in place; the reverse keeps its widget.
    // What comes to float needs a box widget to float from.
    if (!s.overlay.empty())
        if (ViewNode* parent = find_node(nodes_, parent_path_of(path));
            parent && parent->controller->passive())
            give_widget(
                parent_path_of(path),
                static_cast<const PassiveController&>(*parent->controller).node(parent_path_of(path)));
    if (d.controller->passive() && !needs_no_widget(node))
        give_widget(path, node);

    d.grow = s.grow;
    update_opacity(d, path, s.opacity);
    d.controller->update(node);

    if (wrappers_match(node, d)) {
        if (d.margin_layout())
            d.margin_layout()->setContentsMargins(
                static_cast<int>(s.margin_left), static_cast<int>(s.margin_top),
                static_cast<int>(s.margin_right), static_cast<int>(s.margin_bottom));
        if (auto* container = qobject_cast<MaxWidthContainer*>(d.outer))
            container->set_max_width(static_cast<int>(s.max_width));
        else if (d.cap_item && d.cap_width != static_cast<int>(s.max_width))
            set_cap_width(d, path, static_cast<int>(s.max_width));
    } else {
        rebuild_wrappers(d, path, node);
    }

    d.controller->size(node);
    if (d.controller->collapses())
        collapse(d, path, s.collapsed);
    update_stretch_in_parent(d, path, node);
    floats_->update(path, node);
}

void DesktopView::update_stretch_in_parent(const ViewNode& d, const std::string& path, const RenderNode& node)
{
    const ViewNode* parent = parent_of(path);
    ChildBox* children = parent ? parent->children() : nullptr;
    // A parent whose layout is not made yet does not hold this child.
    QBoxLayout* layout = children ? children->made() : nullptr;
    if (!layout)
        return;
    const int index = position_in(layout, d);
    if (index < 0)
        return;
    const bool capped_in_row =
        children->horizontal && (d.cap_item || qobject_cast<MaxWidthContainer*>(d.outer));
    layout->setStretch(index, capped_in_row ? 0 : static_cast<int>(node.style->grow));
    children->restretch();
}

void DesktopView::set_cap_width(ViewNode& d, const std::string& path, int cap)
{
    d.cap_width = cap;
    QBoxLayout* layout = holder_layout(path);
    if (CapItem* item = cap_item_at(layout, layout ? layout->indexOf(d.outer) : -1)) {
        item->set_max_width(cap);
        layout->invalidate();
    }
}

void DesktopView::update_opacity(ViewNode& d, const std::string& path, double value)
{
    d.opacity = value;
    const ViewNode* parent = parent_of(path);
    const double effective = value * (parent ? parent->effective_opacity : 1.0);
    // Descendants derive their value from this one; when it holds, so do theirs.
    if (effective == d.effective_opacity)
        return;
    d.effective_opacity = effective;
    d.controller->set_opacity(effective);
    auto [first, last] = descendants(nodes_, path);
    for (auto it = first; it != last; ++it) {
        const ViewNode* above = parent_of(it->first);
        const double value_below = it->second.opacity * (above ? above->effective_opacity : 1.0);
        if (value_below != it->second.effective_opacity) {
            it->second.effective_opacity = value_below;
            it->second.controller->set_opacity(value_below);
        }
    }
}

}  // namespace Pelora::Desktop
