// Combo box nodes: a drop-down of the node's options; a choice goes to the model as "select:".
#include "desktop/combo_widget.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::create_combo(const RenderNode& node, DNode& d)
{
    auto* combo = new ComboWidget;
    combo->set_style(node.style);
    combo->configure(node.style, node.options, node.selected);
    combo->on_change = [this, path = node.path](const std::string& value) { report_select(path, value); };
    apply_fixed_size(combo, node.style);
    d.box = combo;
    d.combo = combo;
    d.widget = combo;
}

void DesktopView::update_combo(const RenderNode& node, DNode& d)
{
    if (d.combo)
        d.combo->configure(node.style, node.options, node.selected);
}

}  // namespace Pelora::Desktop
