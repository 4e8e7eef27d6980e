// Combo box nodes: a drop-down of the node's options; a choice goes to the model as "select:".
#include "desktop/combo_widget.h"
#include "desktop/layout_rules.h"
#include "desktop/node_controller.h"

namespace Pelora::Desktop {

namespace {

// Connects a combo box widget to its node: style, options and selection flow from the node to the
// widget, and choices flow back to the host under the node's path.
class ComboController : public NodeController {
public:
    ComboController(const RenderNode& node, NodeHost& host) : combo_(new ComboWidget)
    {
        combo_->set_style(node.style);
        combo_->configure(node.style, node.options(), node.selected());
        // Attached after the first configure, so filling in the options here cannot report a
        // choice. The path is copied, but the host is held by reference and must outlive the
        // handler.
        combo_->on_change = [&host, path = node.path](const std::string& value) {
            host.report_select(path, value);
        };
        apply_fixed_size(combo_, node.style);
    }

    QWidget* widget() const override { return combo_; }
    void update(const RenderNode& node) override
    {
        combo_->set_style(node.style);
        combo_->configure(node.style, node.options(), node.selected());
    }
    void set_opacity(double value) override { combo_->set_opacity(value); }
    bool collapses() const override { return false; }
    VBoxWidget* box() const override { return combo_; }
    // Keyboard focus belongs to the inner combo, not to the outer widget that widget() returns.
    QWidget* focus_target() const override { return combo_->combo; }

private:
    ComboWidget* combo_;
};

}  // namespace

std::unique_ptr<NodeController> make_combo_controller(const RenderNode& node, NodeHost& host)
{
    return std::make_unique<ComboController>(node, host);
}

}  // namespace Pelora::Desktop
