// Editor nodes: a text field whose edits go to the model as "input:"; values the model pushes
// (SetValue) are shown without being reported back.
#include "desktop/editor_widget.h"
#include "desktop/view.h"
#include "model/app.h"

namespace Pelora::Desktop {

void DesktopView::create_editor(const RenderNode& node, DNode& d)
{
    auto* editor = new EditorWidget;
    editor->set_style(node.style);
    editor->configure(node.style, node.style.placeholder, node.text, true);
    // What the user typed before the node was made again wins over the node's text.
    if (auto typed = model.input_values.find(node.path);
        typed != model.input_values.end() && typed->second != node.text)
        editor->set_value(typed->second);
    editor->on_change = [this, path = node.path](const std::string& text) { report_input(path, text); };
    apply_fixed_size(editor, node.style);
    d.box = editor;
    d.editor = editor;
    d.widget = editor;
}

void DesktopView::update_editor(const RenderNode& node, DNode& d)
{
    if (d.editor)
        d.editor->configure(node.style, node.style.placeholder, node.text, false);
}

void DesktopView::set_value(const RenderPatch& patch)
{
    if (DNode* d = find_node(patch.path); d && d->editor)
        d->editor->set_value(patch.node.text);
}

}  // namespace Pelora::Desktop
