// QR nodes: the node's Data painted as a QR code.
#include "desktop/qr_widget.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::create_qr(const RenderNode& node, DNode& d)
{
    auto* qr = new QrWidget(node.style);
    apply_fixed_size(qr, node.style);
    d.qr = qr;
    d.widget = qr;
}

void DesktopView::update_qr(const RenderNode& node, DNode& d)
{
    if (!d.qr)
        return;
    d.qr->set_style(node.style);
    d.qr->set_data(node.style.data);
}

void DesktopView::push_qr_opacity(DNode& d, double value)
{
    if (d.qr)
        d.qr->set_opacity(value);
}

}  // namespace Pelora::Desktop
