// Combo box nodes. Until the combo widget arrives they are made as plain boxes.
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::create_combo(const RenderNode& node, DNode& d)
{
    create_box(node, d);
}

void DesktopView::update_combo(const RenderNode&, DNode&) {}

}  // namespace Pelora::Desktop
