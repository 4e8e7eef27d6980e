// Overlays ("Modal", bottom bars and sheets, side sheets) and collapsing. Until the floating
// panels arrive, overlay nodes are laid out in place like any other node and collapsing is
// immediate.
#include "desktop/view.h"

namespace Pelora::Desktop {

bool DesktopView::show_as_modal(const RenderPatch&)
{
    return false;
}

void DesktopView::float_overlays(const RenderNode&) {}

void DesktopView::relayout_floats() {}

void DesktopView::overlay_step(DNode&, const std::string&, const RenderNode&) {}

void DesktopView::collapse(DNode& d, const std::string&, bool collapsed)
{
    d.collapsed = collapsed;
    // Expanded, the widget keeps the maximum height its sizing has just given it, so a fixed
    // Size.Height survives.
    if (collapsed && d.widget)
        d.widget->setMaximumHeight(0);
}

}  // namespace Pelora::Desktop
