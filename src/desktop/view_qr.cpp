// QR nodes. Until the QR widget arrives they are made as plain boxes.
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::create_qr(const RenderNode& node, DNode& d)
{
    create_box(node, d);
}

void DesktopView::update_qr(const RenderNode&, DNode&) {}

void DesktopView::push_qr_opacity(DNode&, double) {}

}  // namespace Pelora::Desktop
