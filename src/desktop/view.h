#pragma once

// DesktopView: the bridge between the application model and Qt widgets. build() makes the root
// widget and shows the first render; after that every render's patches are applied to the widgets
// that already exist, keyed by node path, and user actions go back to the model as event texts.
// The view routes patches; each node kind's widgets are its controller's business, floating
// panels and modal dialogs have classes of their own.

#include <QAccessible>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/floating_panels.h"
#include "desktop/layout_rules.h"
#include "desktop/node_controller.h"
#include "desktop/view_node.h"
#include "model/patch.h"
#include "model/render_node.h"

class QBoxLayout;
class QScrollBar;
class QVariantAnimation;
class QVBoxLayout;

namespace Pelora {
class PApp;
}

namespace Pelora::Desktop {

using FloatState = FloatingPanels::State;
class MaxWidthContainer;
class ModalOverlays;
class RootContainer;
class VideoWidget;

class DesktopView : public NodeHost {
public:
    explicit DesktopView(PApp& app);
    // Deletes the root widget when it still exists, so no widget can call back into a dead view.
    ~DesktopView();
    DesktopView(const DesktopView&) = delete;
    DesktopView& operator=(const DesktopView&) = delete;

    // Makes the root, shows the first render and installs the model's render hook.
    RootContainer* build();
    // For the end of the program, once its event loop has ended: leaves the window's widgets to
    // the operating system instead of deleting them one by one (for a long list that cost several
    // percent of a whole run, Qt walking every subtree once per level). The window gives up the
    // focus first; with no event loop left, nothing in the tree can call back. A view that shows
    // videos deletes its widgets as usual, so their players stop in order. Answers whether the
    // widgets were left; the view may then be destroyed, but the window stays.
    bool leave_widgets_at_exit();
    void apply(const std::vector<RenderPatch>& patches);
    void render_now();
    // Widgets carry their nodes' names as Qt object names, which automation and assistive tools
    // find them by. A program that uses neither can leave the names off: that spares one name
    // record per widget, which for a long list is several megabytes. While names are off, the
    // view turns them on by itself once assistive technology becomes active. Turning them on
    // names every widget and passive box shown so far, exactly as if they had been named when
    // they were made.
    void set_object_names(bool on);
    bool object_names() const { return object_names_; }
    // Several requests in one event-loop turn give one render.
    void schedule_render();
    bool render_pending() const { return render_pending_; }
    void schedule_video_check();

    // User actions, reported to the model.
    void report_click(const std::string& path) override;
    void report_input(const std::string& path, const std::string& text) override;
    void report_select(const std::string& path, const std::string& value) override;
    void window_command(const std::string& intent) override;

    // What the shown nodes are made of, for tests and tools; paths are full node paths.
    std::size_t node_count() const { return nodes_.size(); }
    bool has_node(const std::string& path) const { return nodes_.count(path) != 0; }
    std::optional<NodeKind> kind_of(const std::string& path) const;
    // The widget made for the node, and its outermost widget in its parent's layout (a cap
    // container, the margin wrapper or the widget; a width cap in the layout is an item holding
    // it); both null for a passive box (see passive_holder), which geometry_of still answers for.
    QWidget* widget_of(const std::string& path) const;
    QWidget* outer_of(const std::string& path) const;
    // The widget's rectangle in root coordinates (empty for an unknown path).
    QRect geometry_of(const std::string& path) const;
    // The layout of the node's children, for kinds that place children.
    QBoxLayout* child_layout_of(const std::string& path) const;
    // The opacity the node's widgets are shown at (its own times its ancestors').
    double opacity_of(const std::string& path) const;
    bool is_collapsed(const std::string& path) const;
    QVariantAnimation* collapse_animation_of(const std::string& path) const;
    // Children of the node floated out of its layout as bars or side sheets.
    int floated_children_of(const std::string& path) const;
    QWidget* scrim_of(const std::string& path) const;
    // A node floated out of its parent's layout as a bar or a sheet; none for any other node.
    std::optional<FloatState> float_state_of(const std::string& path) const;
    // The layout of the node's margin wrapper, when it has one.
    QVBoxLayout* margin_layout_of(const std::string& path) const;
    std::size_t modal_count() const;
    QWidget* modal_dialog_of(const std::string& path) const;
    QWidget* modal_dim_of(const std::string& path) const;
    // Every live video widget, in creation order.
    const std::vector<VideoWidget*>& videos() const { return videos_; }
    // The last value seen of a watched vertical scroll bar; none for a bar not watched.
    std::optional<int> scroll_position(QScrollBar* bar) const;

private:
    // NodeHost.
    const std::string* typed_value(const std::string& path) const override;
    void track_video(VideoWidget* video) override;
    void watch_scroll_bar(QScrollBar* bar) override;
    void forget_scroll_bar(QScrollBar* bar) override;
    std::unordered_map<const QWidget*, double> child_grows(const std::string& path) const override;
    bool has_state(const std::string& path, const std::string& state) const override;
    QWidget* creation_parent() const override { return creation_parent_; }
    bool names_objects() const override { return object_names_; }
    // Names every widget and passive box shown so far, and those made from now on.
    void name_all();

    // Patch operations.
    void insert(const RenderPatch& patch);
    void remove(const std::string& path);
    void replace(const RenderPatch& patch);
    void set_value(const RenderPatch& patch);
    void update_in_place(const std::string& path, const RenderNode& node);
    // A "Modal" node inserted on its own becomes a dialog; true when it did.
    bool show_as_modal(const RenderPatch& patch);

    // Making widgets (view_create.cpp).
    // Makes the widget and wrappers of one node (not its children), records it and answers the
    // outermost wrapper.
    // A passive box gets no widget (the answer is null) but a layout item, placed like one.
    QWidget* create_widget(const RenderNode& node);
    // The widget a new node's passive box would keep its children's widgets in, or null when
    // the node gets a widget: it needs none (needs_no_widget), none of its children floats,
    // and the widget it would sit in shows the arrow cursor every box shows (so that the pointer
    // over it looks the same).
    QWidget* passive_holder(const RenderNode& node) const;
    // Makes a widget for a passive box that has come to need one, in its place, and moves its
    // children into it.
    void give_widget(const std::string& path, const RenderNode& node);
    // Puts a child's widget (or its passive box when it has none) at a layout position.
    void place_child(ChildBox& children, int position, QWidget* widget, const RenderNode& child);
    // Where the node's outer widget or passive box sits in `layout`, or -1.
    int position_in(const QLayout* layout, const ViewNode& d) const;
    QWidget* build_subtree(const RenderNode& node);
    // Wraps the node's widget as its style asks; a margin wrapper or width cap already made for
    // the widget to be made inside is used instead of a new one.
    void make_wrappers(const RenderNode& node, ViewNode& d, QWidget* margin_wrapper = nullptr,
                       MaxWidthContainer* cap = nullptr);
    // The node still wants exactly the wrappers it has (a margin wrapper, a width cap).
    bool wrappers_match(const RenderNode& node, const ViewNode& d) const;
    void rebuild_wrappers(ViewNode& d, const std::string& path, const RenderNode& node);
    // A new width for a cap that is an item of the parent's layout.
    void set_cap_width(ViewNode& d, const std::string& path, int cap);
    // Puts a widget under its parent: at a child index, or at the front when it comes back from
    // floating.
    void attach(QWidget* widget, const std::string& parent_path, int index, const RenderNode& node);
    void put_back(const std::string& path, QWidget* outer, const RenderNode& node);
    // Makes an inserted widget visible once it sits under a shown parent.
    void show_attached(QWidget* widget);
    // The same for a passive box just placed: its children's widgets.
    void show_attached(PassiveBox* box);
    // Shows what build_subtree made for the node at `path` (its widget, or its passive box).
    void show_built(QWidget* widget, const std::string& path);
    // While a patch list is applied, a shown parent that takes new widgets is laid out once at
    // the end (release_layouts) instead of once per new widget: a list filled while shown was
    // laid out again for every entry, which took time growing with the square of its length.
    void hold_layout(QWidget* parent);
    void release_layouts();
    // What the patch list left to do once: held layouts, spacers, polish requests.
    void finish_patches();
    // The layout that holds a node's outer: the parent's child layout, or the root layout.
    QBoxLayout* holder_layout(const std::string& path) const;
    // Recomputes the spacer factors of the node's child layout, if it has one.
    void restretch(const std::string& path);

    // In-place updates (view_update.cpp).
    void update_opacity(ViewNode& d, const std::string& path, double value);
    void update_stretch_in_parent(const ViewNode& d, const std::string& path, const RenderNode& node);
    // Folds or unfolds the node's height with an animation (view_collapse.cpp).
    void collapse(ViewNode& d, const std::string& path, bool collapsed);
    void stop_collapse(ViewNode& d);

    void after_patches();
    // Keyboard focus (view_focus.cpp). The nodes that take focus inside `scope` (the root or a
    // dialog), in reading order, leaving out what cannot be seen.
    std::vector<QWidget*> focus_chain(QWidget* scope) const;
    bool move_focus(QWidget* scope, bool next);
    // Closes an open side sheet through its scrim; false when none is open.
    bool close_on_escape();

    void scrolled(QScrollBar* bar, int value);
    void video_check();
    const ViewNode* parent_of(const std::string& path) const;

    PApp& model_;
    RootContainer* root_ = nullptr;
    bool widgets_left_ = false;
    // While a subtree is built: the widget whose layout takes the next child made.
    QWidget* creation_parent_ = nullptr;
    QVBoxLayout* root_layout_ = nullptr;
    NodeMap nodes_;
    std::unique_ptr<FloatingPanels> floats_;
    std::unique_ptr<ModalOverlays> modals_;
    std::vector<VideoWidget*> videos_;
    std::unordered_map<QScrollBar*, int> scroll_positions_;
    bool render_pending_ = false;
    bool applying_ = false;
    std::vector<QPointer<QLayout>> held_layouts_;
    // Parents whose spacers are recomputed, and whether new widgets wait for their polish
    // requests to be dropped, once the patch list is applied: each costs a pass over all the
    // parent's children or the whole event queue.
    std::vector<std::string> restretch_paths_;
    bool polish_requests_left_ = false;
    bool video_check_pending_ = false;
    QPointer<RootContainer> root_guard_;
    // Context of deferred calls: dies with the root or with the view, whichever goes first.
    QPointer<QObject> timer_context_;
    bool object_names_ = true;
    // Turns the names on when assistive technology becomes active while they are off.
    std::unique_ptr<QAccessible::ActivationObserver> name_observer_;
};

}  // namespace Pelora::Desktop
