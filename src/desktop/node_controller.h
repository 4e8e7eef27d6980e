#pragma once

// NodeController: what the view does with the widgets of one node kind. The view makes one
// controller per node through the factory registered for the node's kind; the controller makes
// the node's widget, keeps the per-kind state, and applies later renders of the node to it.
// NodeHost is the part of the view a controller may call back into.

#include <QWidget>

#include <memory>
#include <string>
#include <unordered_map>

#include "model/render_node.h"

class QScrollBar;

namespace Pelora::Desktop {

struct ChildBox;
class PassiveBox;
class VBoxWidget;
class VideoWidget;
class WrapLabel;

class NodeHost {
public:
    // User actions, reported to the model.
    virtual void report_click(const std::string& path) = 0;
    virtual void report_input(const std::string& path, const std::string& text) = 0;
    virtual void report_select(const std::string& path, const std::string& value) = 0;
    virtual void window_command(const std::string& intent) = 0;
    // What the user typed into the editor at `path` before its node was made again, or null.
    virtual const std::string* typed_value(const std::string& path) const = 0;
    // Takes part in the choice of the one video that plays, until the widget is destroyed.
    virtual void track_video(VideoWidget* video) = 0;
    // The vertical bar of a scroll area: its movements scroll the model.
    virtual void watch_scroll_bar(QScrollBar* bar) = 0;
    virtual void forget_scroll_bar(QScrollBar* bar) = 0;
    // The Layout.Grow of each direct child of `path` that has widgets, by its outer widget.
    virtual std::unordered_map<const QWidget*, double> child_grows(const std::string& path) const = 0;
    // Whether the model gives the node at `path` the state (a check box's "Checked", say).
    virtual bool has_state(const std::string& path, const std::string& state) const = 0;
    // The widget a new node's widget is made in: the one whose layout will hold it, while a
    // subtree is built, so that it is made in place rather than moved there. Null otherwise.
    virtual QWidget* creation_parent() const = 0;
    // Whether new widgets (and passive boxes) take their nodes' names as Qt object names.
    virtual bool names_objects() const = 0;

protected:
    ~NodeHost() = default;
};

class NodeController {
public:
    virtual ~NodeController() = default;

    // The widget made for the node (inside any margin wrapper or width cap).
    virtual QWidget* widget() const = 0;
    // Applies a new render of the same node to the widgets it has.
    virtual void update(const RenderNode& node) = 0;
    // A value the model pushes into the widget (only editors take one).
    virtual void set_value(const std::string&) {}
    // Sizes the widget from the node's style after an update.
    virtual void size(const RenderNode& node);
    // Shows the node at this effective opacity.
    virtual void set_opacity(double value) = 0;
    // Whether Collapsed folds this node's height (widgets that size themselves do not fold).
    virtual bool collapses() const { return true; }
    // The layout of the node's children, for kinds that place children.
    virtual ChildBox* children() { return nullptr; }
    // The box that paints the node, for kinds built on one; floating panels hang from it.
    virtual VBoxWidget* box() const { return nullptr; }
    // For a box laid out without a widget (whose widget() is null): its item in the parent's
    // layout.
    virtual PassiveBox* passive() const { return nullptr; }
    // The widget that takes keyboard focus for the node, or null when the node takes none.
    virtual QWidget* focus_target() const { return nullptr; }
};

using ControllerFactory = std::unique_ptr<NodeController> (*)(const RenderNode& node, NodeHost& host);

// The controller for the node's kind, with the node's widget made.
std::unique_ptr<NodeController> make_controller(const RenderNode& node, NodeHost& host);

// A label showing the node's text in its colour and font (used by texts and button captions).
WrapLabel* make_node_label(const RenderNode& node, int default_size, QWidget* parent = nullptr);
// The font a node's text shows in: `font` with the style's size (or `default_size`), weight and
// family; a style without a family keeps the one `font` has.
QFont node_font(QFont font, const Layers::ComputedStyle& style, int default_size);
void apply_label_font(WrapLabel* label, const Layers::ComputedStyle& style, int default_size);
void update_node_label(WrapLabel* label, const RenderNode& node, int default_size);

}  // namespace Pelora::Desktop
