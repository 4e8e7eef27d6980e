// Icon nodes. Until the icon widget arrives they are made as plain boxes.
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::create_icon(const RenderNode& node, DNode& d)
{
    create_box(node, d);
}

void DesktopView::update_icon(const RenderNode&, DNode&) {}

void DesktopView::size_icon(const RenderNode&, DNode&) {}

void DesktopView::push_icon_opacity(DNode&, double) {}

}  // namespace Pelora::Desktop
