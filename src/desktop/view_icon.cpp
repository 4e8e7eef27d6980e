// Icon nodes: an SVG icon named by the node's Source, recoloured to its text colour.
#include "desktop/view.h"
#include "svg/icon_widget.h"

namespace Pelora::Desktop {

// Builds an IconWidget from a node's computed style and keeps it current. Later calls reach it
// through d.icon and do nothing where that is null.
void DesktopView::create_icon(const RenderNode& node, DNode& d)
{
    const Layers::ComputedStyle& s = node.style;
    auto* icon = new IconWidget(s.source);
    icon->set_fit(s.fit);
    icon->set_color(s.text_color);
    icon->set_rotation(s.rotation);
    apply_icon_size(icon, s.width, s.height);
    d.icon = icon;
    d.widget = icon;
}

// Width and height are not touched here, so a style change that alters them needs size_icon as
// well.
void DesktopView::update_icon(const RenderNode& node, DNode& d)
{
    if (!d.icon)
        return;
    const Layers::ComputedStyle& s = node.style;
    d.icon->set_fit(s.fit);
    d.icon->set_color(s.text_color);
    d.icon->set_icon_name(s.source);
    d.icon->set_rotation(s.rotation);
}

void DesktopView::size_icon(const RenderNode& node, DNode& d)
{
    if (d.icon)
        apply_icon_size(d.icon, node.style.width, node.style.height);
}

void DesktopView::push_icon_opacity(DNode& d, double value)
{
    if (d.icon)
        d.icon->set_opacity(value);
}

}  // namespace Pelora::Desktop
