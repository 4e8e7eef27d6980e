#pragma once

// FloatingPanels: nodes whose Overlay takes them out of their parent's layout. Bars and bottom
// sheets are anchored to the parent box's bottom edge, side sheets to its right edge with a dimming
// scrim behind them. Each is pushed out of view by a fraction of its own size (0 shown, 1 hidden),
// and changes of that fraction slide.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "desktop/view_node.h"

class QGraphicsOpacityEffect;

namespace Pelora::Desktop {

class VBoxWidget;

class FloatingPanels {
public:
    // What a floating panel is, as the outside may read it.
    struct State {
        // Anchored to the bottom edge (bars and sheets) or to the right edge (side sheets).
        bool bottom = true;
        bool sheet = false;
        bool modal_sheet = false;
        bool sliding = false;
        std::string parent;
        // How far it is pushed out of view: 0 shown, 1 hidden.
        double offset = 0;
    };

    struct Hooks {
        // A click on a side sheet's scrim, reported for the sheet's node.
        std::function<void(const std::string& path)> scrim_click;
        // Puts a node's outer back into its parent's layout (or the root's) as the first child.
        std::function<void(const std::string& path, QWidget* outer, const RenderNode& node)> put_back;
    };

    // `root` hosts the slides; `nodes` is the view's record of every node.
    FloatingPanels(NodeMap& nodes, QWidget* root, Hooks hooks);

    // Floats every node of a new subtree that asks for an overlay.
    void float_subtree(const RenderNode& node);
    // A new render of a node: floats it, slides it, or puts it back into its parent's layout.
    void update(const std::string& path, const RenderNode& node);
    // Places every panel at rest again (after patch lists, resizes, scrolls and collapses).
    void relayout();
    // Before a node goes away: gives back its parent's inset and count and drops its scrim.
    void release(const std::string& path);
    // Forgets the node and its descendants without touching any widget (their records are gone).
    void forget(const std::string& path);
    // Forgets the node alone: its record is being made anew.
    void forget_one(const std::string& path) { panels_.erase(path); }

    bool is_floating(const std::string& path) const;
    bool is_floating_bar(const std::string& path) const;
    // A bar is sliding: it moves the content itself, which is not the user scrolling.
    bool bar_sliding() const;
    QWidget* scrim_of(const std::string& path) const;
    // The side sheet the model has open (or is opening), the last one in path order; empty when
    // none is.
    std::string open_side_sheet() const;
    // The panel that holds keyboard focus while it is open: an open side sheet or modal sheet.
    std::string focus_trap() const;
    // None when the node does not float.
    std::optional<State> state_of(const std::string& path) const;

private:
    enum class Edge { Bottom, Right };
    struct Panel {
        Edge edge = Edge::Bottom;
        std::string parent;
        double offset = 0;
        // Where the panel is headed: the offset of its last render, reached once a slide ends.
        double target = 0;
        bool sheet = false;
        bool modal_sheet = false;
        bool sliding = false;
        // A side sheet's width cap (0: the parent's width).
        double max_width = 0;
        QGraphicsOpacityEffect* effect = nullptr;
        QPointer<VBoxWidget> scrim;
        QGraphicsOpacityEffect* scrim_effect = nullptr;
    };

    // Takes the node out of its parent's layout as a child of the parent's box; null when the
    // parent has no box or the node no widgets.
    Panel* lift(const std::string& path, Edge edge);
    void float_bar(const std::string& path, const std::string& overlay, double offset);
    void float_side(const std::string& path, double offset, double cap);
    void unfloat(const std::string& path, const RenderNode& node);
    // Puts the panel at `offset` of its slide.
    void place(const std::string& path, Panel& panel, double offset);
    void place_bar(QWidget* outer, Panel& panel, double offset);
    void place_side(QWidget* outer, Panel& panel, double offset);
    void bottom_inset(const Panel& panel, int pixels);
    void show_panel(const std::string& path, const Panel& panel, bool visible);
    // Slides the panel from `from` to `to`, along its own edge.
    void slide(const std::string& path, double from, double to);
    QWidget* outer_of(const std::string& path) const;

    NodeMap& nodes_;
    QPointer<QWidget> root_;
    Hooks hooks_;
    std::map<std::string, Panel> panels_;
};

}  // namespace Pelora::Desktop
