#pragma once

// DesktopView: the bridge between the application model and Qt widgets. build() makes the root
// widget and shows the first render; after that every render's patches are applied to the widgets
// that already exist, keyed by node path, and user actions go back to the model as event texts.

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "layers/style.h"
#include "model/patch.h"
#include "model/render_node.h"

class QGraphicsOpacityEffect;
class QScrollArea;
class QScrollBar;
class QVariantAnimation;
class QVBoxLayout;

namespace Pelora {
class PApp;
}

namespace Pelora::Desktop {

class RootContainer;
class VBoxWidget;
class WrapLabel;
class IconWidget;
class EditorWidget;
class ComboWidget;
class MediaWidget;
class VideoWidget;
class MarkdownWidget;
class QrWidget;

// Layout helpers shared by the view and the widgets.
struct BoxDirection {
    QBoxLayout::Direction direction = QBoxLayout::TopToBottom;
    bool horizontal = false;
};
// "Row..." runs along a row, "...-Reverse" reverses; anything else is a column.
BoxDirection direction_for(const std::string& direction);
// Alignment of a child across the layout's axis: "Stretch" fills, "Start"/"End", else centred.
Qt::Alignment alignment_for(bool horizontal, const std::string& align);
// Size.Width / Size.Height above 0 fix that dimension; otherwise it is free.
void apply_fixed_size(QWidget* widget, const Layers::ComputedStyle& style);
// Stretch factors of the spacers before and after a box's children.
struct SpacerFactors {
    int leading = 0;
    int trailing = 0;
};
// Growing children take all free space; otherwise justify decides (scrolling boxes pack at the
// start): "Start" (0, 1), "End" (1, 0), anything else (1, 1).
SpacerFactors spacer_factors(bool any_grow, bool scrollable, const std::string& justify);
// "monospace" also asks for the monospace style hint; an empty family changes nothing.
void apply_font_family(QFont& font, const std::string& family);

class DesktopView {
public:
    struct DNode {
        int kind = 0;
        QWidget* widget = nullptr;
        QWidget* outer = nullptr;
        QVBoxLayout* margin_layout = nullptr;
        QBoxLayout* box_layout = nullptr;
        VBoxWidget* box = nullptr;
        WrapLabel* label = nullptr;
        IconWidget* icon = nullptr;
        EditorWidget* editor = nullptr;
        ComboWidget* combo = nullptr;
        MediaWidget* media = nullptr;
        MarkdownWidget* markdown = nullptr;
        QrWidget* qr = nullptr;
        int lead_count = 0;
        int floated_count = 0;
        int trail_stretch = 0;
        double grow = 0;
        bool any_grow = false;
        bool horizontal = false;
        std::string align;
        std::string justify;
        bool scrollable = false;
        int border_width = 0;
        int base_bottom_margin = 0;
        bool bar_floating = false;
        bool is_sheet = false;
        bool is_modal_sheet = false;
        bool collapsed = false;
        QVariantAnimation* collapse_animation = nullptr;
        std::string float_parent;
        double bar_offset = 0;
        bool animating = false;
        QGraphicsOpacityEffect* bar_effect = nullptr;
        double opacity = 1.0;
        double effective_opacity = 1.0;
        bool side_floating = false;
        VBoxWidget* scrim = nullptr;
        QGraphicsOpacityEffect* scrim_effect = nullptr;
        double side_offset = 0;
        double side_max_width = 0;
    };

    struct ModalOverlay {
        QWidget* dialog = nullptr;
        QWidget* dim = nullptr;
    };

    explicit DesktopView(PApp& app);
    // Deletes the root widget when it still exists, so no widget can call back into a dead view.
    ~DesktopView();
    DesktopView(const DesktopView&) = delete;
    DesktopView& operator=(const DesktopView&) = delete;

    // Makes the root, shows the first render and installs the model's render hook.
    RootContainer* build();
    // Makes the widget and wrappers of one node (not its children), registers its DNode and
    // answers the outermost wrapper.
    QWidget* create_widget(const RenderNode& node);
    QWidget* build_subtree(const RenderNode& node);

    void apply(const std::vector<RenderPatch>& patches);
    void render_now();
    // Several requests in one event-loop turn give one render.
    void schedule_render();
    void schedule_video_check();

    // Patch operations.
    void insert(const RenderPatch& patch);
    void remove(const std::string& path);
    void replace(const RenderPatch& patch);
    // Only editors take values pushed by the model.
    void set_value(const RenderPatch& patch);
    void update_in_place(const std::string& path, const RenderNode& node);
    void opacity_update(DNode& d, const std::string& path, double value);

    // Layout rules.
    void attach(QWidget* widget, const std::string& parent_path, int index, const RenderNode& node);
    void place_child(DNode& parent, int position, QWidget* widget, const RenderNode& child);
    void restretch(DNode& d);
    void push_opacity(DNode& d, double value);
    // Makes an inserted widget visible once it sits under a shown parent.
    void show_attached(QWidget* widget);
    DNode* find_node(const std::string& path);
    DNode* parent_of(const std::string& path);
    // The DNode whose outer is `widget`, or null (a scan over every node).
    DNode* node_with_outer(const QWidget* widget);
    // The layout that holds a node's outer: the parent's box layout, or the root layout.
    QBoxLayout* holder_layout(const std::string& path);

    // Events to the model.
    void report_click(const std::string& path);
    void report_input(const std::string& path, const std::string& text);
    void report_select(const std::string& path, const std::string& value);
    void window_command(const std::string& intent);

    PApp& model;
    RootContainer* root = nullptr;
    bool render_pending = false;
    std::vector<VideoWidget*> videos;
    bool video_check_pending = false;
    QVBoxLayout* root_layout = nullptr;
    std::map<std::string, DNode> nodes;
    std::map<std::string, ModalOverlay> modals;
    std::unordered_map<QScrollBar*, int> scroll_positions;
    // The nodes floated as bars or side sheets, and the bars that are sliding, kept by the floats
    // code so that the placement after every patch list and every scroll look at those alone.
    std::set<std::string> floated;
    std::set<std::string> sliding_bars;

    // Per-kind creation and update. Each kind's widget lives in its own file (view_<kind>.cpp);
    // a kind whose widget has not arrived is made as a plain box there.
    void create_text(const RenderNode& node, DNode& d);
    void create_box(const RenderNode& node, DNode& d);
    void create_icon(const RenderNode& node, DNode& d);
    void create_editor(const RenderNode& node, DNode& d);
    void create_combo(const RenderNode& node, DNode& d);
    void create_image(const RenderNode& node, DNode& d);
    void create_video(const RenderNode& node, DNode& d);
    void create_markdown(const RenderNode& node, DNode& d);
    void create_qr(const RenderNode& node, DNode& d);
    // Typed widget updates; each does nothing when the node has no widget of its kind.
    void update_label(const RenderNode& node, DNode& d);
    void update_icon(const RenderNode& node, DNode& d);
    void update_editor(const RenderNode& node, DNode& d);
    void update_combo(const RenderNode& node, DNode& d);
    void update_media(const RenderNode& node, DNode& d);
    void update_markdown(const RenderNode& node, DNode& d);
    void update_qr(const RenderNode& node, DNode& d);
    // Sizing of icons and media, which do not use apply_fixed_size.
    void size_icon(const RenderNode& node, DNode& d);
    void size_media(const RenderNode& node, DNode& d);
    // Opacity of the kinds that paint themselves.
    void push_icon_opacity(DNode& d, double value);
    void push_media_opacity(DNode& d, double value);
    void push_qr_opacity(DNode& d, double value);
    void video_check();

    // Floating panels, overlays and collapsing (view_floats.cpp, view_modal.cpp, view_collapse.cpp).
    // Answers true when the patch's node was shown as a modal dialog instead of being inserted.
    bool show_as_modal(const RenderPatch& patch);
    // Repaints the dim layers of the modal dialogs.
    void refresh_dims();
    void float_overlays(const RenderNode& node);
    void relayout_floats();
    void overlay_step(DNode& d, const std::string& path, const RenderNode& node);
    void collapse(DNode& d, const std::string& path, bool collapsed);
    // Offsets are fractions of the panel's own size pushed out of view: 0 shown, 1 hidden.
    void float_bar(DNode& d, const std::string& path, double offset);
    void float_side(DNode& d, const std::string& path, double offset, double cap);
    void place_bar(DNode& d, double offset);
    void place_side(DNode& d, double offset);
    void bottom_inset(DNode& d, int pixels);
    // Puts a bar whose overlay went away back as its parent's first child.
    void unfloat(DNode& d, const std::string& path, const RenderNode& node);
    void slide_bar(const std::string& path, double from, double to);
    void slide_side(const std::string& path, double from, double to);
    // Before a node goes away: gives back its float parent's inset and count, drops its scrim and
    // stops its animations.
    void release_floats(DNode& d, const std::string& path);
    // Sets `animating` and keeps `sliding_bars` in step with it.
    void set_animating(DNode& d, const std::string& path, bool on);
    // Drops a node and its descendants from the float sets when their records go away.
    void forget_floats(const std::string& path);

    // Box building pieces shared with the in-place update.
    // Made for the style's Layout.Scroll, with scroll bars in the style's colours.
    QWidget* make_scroll_wrapper(VBoxWidget* box, const Layers::ComputedStyle& style);
    void make_box_layout(const Layers::ComputedStyle& style, DNode& d, QWidget* content, bool any_grow);
    void make_wrappers(const RenderNode& node, DNode& d);
    // The node still wants exactly the wrappers it has (a margin wrapper, a width cap).
    bool wrappers_match(const RenderNode& node, const DNode& d) const;
    void scrolled(QScrollBar* bar, int value);
    WrapLabel* make_label(const RenderNode& node, int default_size);
    void apply_label_font(WrapLabel* label, const Layers::ComputedStyle& style, int default_size);
    void rebuild_layout(DNode& d, const std::string& path, const RenderNode& node);
    // The outers of a node's direct children that have DNodes.
    std::unordered_map<const QWidget*, DNode*> child_outers(const std::string& path);
    void rebuild_wrappers(DNode& d, const std::string& path, const RenderNode& node);
    void forget_scroll_area(QScrollArea* area);

private:
    QPointer<RootContainer> root_guard;
    // Context of deferred calls: dies with the root or with the view, whichever goes first.
    QPointer<QObject> timer_context;
};

}  // namespace Pelora::Desktop
