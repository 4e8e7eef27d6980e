// Editor nodes. Until the editor widget arrives they are made as plain boxes, and values pushed
// by the model (SetValue) have no widget to go to.
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::create_editor(const RenderNode& node, DNode& d)
{
    create_box(node, d);
}

void DesktopView::update_editor(const RenderNode&, DNode&) {}

void DesktopView::set_value(const RenderPatch&) {}

}  // namespace Pelora::Desktop
