// Editor nodes: a text field whose edits go to the model as "input:"; values the model pushes
// (SetValue) are shown without being reported back.
#include "desktop/editor_widget.h"

#include <QLineEdit>
#include <QTextEdit>

#include "desktop/layout_rules.h"
#include "desktop/node_controller.h"

namespace Pelora::Desktop {

namespace {

class EditorController : public NodeController {
public:
    EditorController(const RenderNode& node, NodeHost& host) : editor_(new EditorWidget)
    {
        editor_->set_style(node.style);
        editor_->configure(node.style, node.style->placeholder, node.text, true);
        // What the user typed before the node was made again wins over the node's text.
        if (const std::string* typed = host.typed_value(node.path); typed && *typed != node.text)
            editor_->set_value(*typed);
        editor_->on_change = [&host, path = node.path](const std::string& text) {
            host.report_input(path, text);
        };
        apply_fixed_size(editor_, node.style);
    }

    QWidget* widget() const override { return editor_; }
    void update(const RenderNode& node) override
    {
        editor_->set_style(node.style);
        editor_->configure(node.style, node.style->placeholder, node.text, false);
    }
    void set_value(const std::string& value) override { editor_->set_value(value); }
    void set_opacity(double value) override { editor_->set_opacity(value); }
    bool collapses() const override { return false; }
    VBoxWidget* box() const override { return editor_; }
    QWidget* focus_target() const override
    {
        return editor_->multiline ? static_cast<QWidget*>(editor_->text_edit) : editor_->line_edit;
    }

private:
    EditorWidget* editor_;
};

}  // namespace

std::unique_ptr<NodeController> make_editor_controller(const RenderNode& node, NodeHost& host)
{
    return std::make_unique<EditorController>(node, host);
}

}  // namespace Pelora::Desktop
