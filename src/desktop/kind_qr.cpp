// QR nodes: the node's Data painted as a QR code.
#include "desktop/layout_rules.h"
#include "desktop/node_controller.h"
#include "desktop/qr_widget.h"

namespace Pelora::Desktop {

namespace {

class QrController : public NodeController {
public:
    explicit QrController(const RenderNode& node) : qr_(new QrWidget(node.style))
    {
        // A width or height above 0 fixes that side and any other value leaves it free, so a style
        // of 120 by 0 fixes only the width.
        apply_fixed_size(qr_, node.style);
    }

    QWidget* widget() const override { return qr_; }
    // Restyles the same widget and hands it the data again; no size is written here.
    void update(const RenderNode& node) override
    {
        qr_->set_style(node.style);
        qr_->set_data(node.style->data);
    }
    void set_opacity(double value) override { qr_->set_opacity(value); }

private:
    QrWidget* qr_;
};

}  // namespace

std::unique_ptr<NodeController> make_qr_controller(const RenderNode& node, NodeHost&)
{
    return std::make_unique<QrController>(node);
}

}  // namespace Pelora::Desktop
