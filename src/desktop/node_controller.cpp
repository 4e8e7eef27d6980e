/*
 * Chooses the controller for a render node by its kind, and holds the label and font rules for
 * nodes that show text. make_controller looks the kind up in a constant table of factories and
 * falls back to the box controller. Labels are created by make_node_label and brought up to date
 * by update_node_label; both go through apply_label_font, so the first render and later ones get
 * their font by the same rules.
 */
#include "desktop/node_controller.h"

#include <QFont>

#include <algorithm>
#include <utility>

#include "desktop/layout_rules.h"
#include "desktop/wrap_label.h"

namespace Pelora::Desktop {

// Each kind's controller lives in its own kind_<name>.cpp and is registered here.
std::unique_ptr<NodeController> make_box_controller(const RenderNode&, NodeHost&);
// These share the ControllerFactory signature, which lets the table hold them as plain function
// pointers. A new kind needs both a declaration here and a row there.
std::unique_ptr<NodeController> make_text_controller(const RenderNode&, NodeHost&);
std::unique_ptr<NodeController> make_icon_controller(const RenderNode&, NodeHost&);
std::unique_ptr<NodeController> make_editor_controller(const RenderNode&, NodeHost&);
std::unique_ptr<NodeController> make_combo_controller(const RenderNode&, NodeHost&);
std::unique_ptr<NodeController> make_image_controller(const RenderNode&, NodeHost&);
std::unique_ptr<NodeController> make_video_controller(const RenderNode&, NodeHost&);
std::unique_ptr<NodeController> make_markdown_controller(const RenderNode&, NodeHost&);
std::unique_ptr<NodeController> make_qr_controller(const RenderNode&, NodeHost&);

namespace {

// Kinds not listed (Box, Button, Check Box, Link, Host, Scanner) are boxes.
constexpr std::pair<NodeKind, ControllerFactory> registered[] = {
    {NodeKind::Text, make_text_controller},         {NodeKind::Icon, make_icon_controller},
    {NodeKind::Editor, make_editor_controller},     {NodeKind::ComboBox, make_combo_controller},
    {NodeKind::Image, make_image_controller},       {NodeKind::Video, make_video_controller},
    {NodeKind::Markdown, make_markdown_controller}, {NodeKind::QR, make_qr_controller},
};

}  // namespace

std::unique_ptr<NodeController> make_controller(const RenderNode& node, NodeHost& host)
{
    // A kind whose row was forgotten raises no error: the loop simply ends and the node becomes a
    // box.
    for (const auto& [kind, factory] : registered)
        if (kind == node.kind)
            return factory(node, host);
    return make_box_controller(node, host);
}

void NodeController::size(const RenderNode& node)
{
    apply_fixed_size(widget(), node.style);
}

WrapLabel* make_node_label(const RenderNode& node, int default_size, QWidget* parent)
{
    auto* label = new WrapLabel(QString::fromStdString(node.text), parent);
    label->set_color(QString::fromStdString(node.style->text_color));
    apply_label_font(label, node.style, default_size);
    return label;
}

QFont node_font(QFont font, const Layers::ComputedStyle& s, int default_size)
{
    // The fraction is cut off, not rounded: 13.9 becomes 13. Zero or a negative size counts as
    // unset.
    font.setPixelSize(s.font_size > 0 ? static_cast<int>(s.font_size) : default_size);
    const int weight = s.font_weight > 0 ? static_cast<int>(s.font_weight) : 400;
    // setWeight accepts 1 to 1000, so 1200 becomes 1000. An unset weight has already become 400
    // and is not raised to 1.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    apply_font_family(font, s.font_family);
    return font;
}

void apply_label_font(WrapLabel* label, const Layers::ComputedStyle& s, int default_size)
{
    // Starting from the label's own font carries over whatever node_font leaves alone. The
    // comparison below spares the label a font change, and the new layout it brings, when a render
    // alters nothing.
    const QFont font = node_font(label->font(), s, default_size);
    if (font != label->font())
        label->setFont(font);
}

void update_node_label(WrapLabel* label, const RenderNode& node, int default_size)
{
    const QString text = QString::fromStdString(node.text);
    if (label->text() != text)
        label->setText(text);
    label->set_color(QString::fromStdString(node.style->text_color));
    // A state may change a text's font as well as its colour.
    apply_label_font(label, node.style, default_size);
}

}  // namespace Pelora::Desktop
