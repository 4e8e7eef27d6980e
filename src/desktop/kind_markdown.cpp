// Markdown nodes: the node's text rendered as Markdown, as tall as its document.
#include "desktop/markdown_widget.h"
#include "desktop/node_controller.h"

namespace Pelora::Desktop {

namespace {

class MarkdownController : public NodeController {
public:
    explicit MarkdownController(const RenderNode& node) : markdown_(new MarkdownWidget(node.style))
    {
        markdown_->set_text(node.text);
    }

    QWidget* widget() const override { return markdown_; }
    void update(const RenderNode& node) override
    {
        markdown_->apply_style(node.style);
        markdown_->set_text(node.text);
    }
    // The widget takes its height from its document.
    void size(const RenderNode&) override {}
    // Markdown has no opacity of its own.
    void set_opacity(double) override {}
    bool collapses() const override { return false; }

private:
    MarkdownWidget* markdown_;
};

}  // namespace

std::unique_ptr<NodeController> make_markdown_controller(const RenderNode& node, NodeHost&)
{
    return std::make_unique<MarkdownController>(node);
}

}  // namespace Pelora::Desktop
