// Text nodes: a wrapping label in the node's colour and font.
#include "desktop/layout_rules.h"
#include "desktop/node_controller.h"
#include "desktop/wrap_label.h"

namespace Pelora::Desktop {

namespace {

// Creation and update both pass this value, so a label is not built with one size and updated with
// another.
constexpr int text_pixel_size = 28;

class TextController : public NodeController {
public:
    TextController(const RenderNode& node, QWidget* parent)
        : label_(make_node_label(node, text_pixel_size, parent))
    {
        label_->setWordWrap(node.style->wrap);
        apply_fixed_size(label_, node.style);
    }

    QWidget* widget() const override { return label_; }
    void update(const RenderNode& node) override
    {
        update_node_label(label_, node, text_pixel_size);
        // Wrap is written again because the new style may differ from the one the constructor
        // read.
        label_->setWordWrap(node.style->wrap);
    }
    void set_opacity(double value) override { label_->set_opacity(value); }

private:
    WrapLabel* label_;
};

}  // namespace

std::unique_ptr<NodeController> make_text_controller(const RenderNode& node, NodeHost& host)
{
    // Only the parent widget is taken from the host; the controller keeps no reference to the host
    // itself.
    return std::make_unique<TextController>(node, host.creation_parent());
}

}  // namespace Pelora::Desktop
