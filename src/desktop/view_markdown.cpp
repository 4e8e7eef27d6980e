// Markdown nodes. Until the markdown widget arrives they are made as plain boxes.
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::create_markdown(const RenderNode& node, DNode& d)
{
    create_box(node, d);
}

void DesktopView::update_markdown(const RenderNode&, DNode&) {}

}  // namespace Pelora::Desktop
