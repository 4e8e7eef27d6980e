// Markdown nodes: the node's text rendered as Markdown, as tall as its document.
#include "desktop/markdown_widget.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::create_markdown(const RenderNode& node, DNode& d)
{
    auto* markdown = new MarkdownWidget(node.style);
    markdown->set_text(node.text);
    d.markdown = markdown;
    d.widget = markdown;
}

void DesktopView::update_markdown(const RenderNode& node, DNode& d)
{
    if (!d.markdown)
        return;
    d.markdown->apply_style(node.style);
    d.markdown->set_text(node.text);
}

}  // namespace Pelora::Desktop
