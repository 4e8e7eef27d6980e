// Icon nodes: an SVG icon named by the node's Source, recoloured to its text colour.
#include "desktop/node_controller.h"
#include "svg/icon_widget.h"

namespace Pelora::Desktop {

namespace {

class IconController : public NodeController {
public:
    explicit IconController(const RenderNode& node) : icon_(new IconWidget(node.style->source))
    {
        const Layers::ComputedStyle& s = node.style;
        icon_->set_fit(s.fit);
        icon_->set_color(s.text_color);
        icon_->set_rotation(s.rotation);
        apply_icon_size(icon_, s.width, s.height);
    }

    QWidget* widget() const override { return icon_; }
    void update(const RenderNode& node) override
    {
        const Layers::ComputedStyle& s = node.style;
        icon_->set_fit(s.fit);
        icon_->set_color(s.text_color);
        icon_->set_icon_name(s.source);
        icon_->set_rotation(s.rotation);
    }
    // The icon's own aspect ratio derives a missing side.
    void size(const RenderNode& node) override
    {
        apply_icon_size(icon_, node.style->width, node.style->height);
    }
    void set_opacity(double value) override { icon_->set_opacity(value); }
    bool collapses() const override { return false; }

private:
    IconWidget* icon_;
};

}  // namespace

std::unique_ptr<NodeController> make_icon_controller(const RenderNode& node, NodeHost&)
{
    return std::make_unique<IconController>(node);
}

}  // namespace Pelora::Desktop
