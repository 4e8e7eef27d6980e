/*
 * Turns the model's render patches into changes of a live widget tree and sends user actions back.
 * A model change schedules a render, render_now fetches the patches, and apply carries them out by
 * looking nodes up in nodes_ by path. Work that concerns a whole parent, such as spacers and held
 * layouts, is collected during the patch list and done once at its end. Floating panels and modal
 * dialogs are brought up to date after that, then the focus is restored. Deferred calls hang on
 * timer_context_, which dies with the root or the view, so none can reach a dead view.
 */
#include "desktop/view.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include "desktop/accessibility.h"
#include "desktop/floating_panels.h"
#include "desktop/focus_keeper.h"
#include "desktop/layout_rules.h"
#include "desktop/modal_overlays.h"
#include "desktop/passive_box.h"
#include "desktop/root_container.h"
#include "model/app.h"

namespace Pelora::Desktop {

namespace {

// Tells the view when assistive technology has become active.
class ActivationWatch : public QAccessible::ActivationObserver {
public:
    explicit ActivationWatch(std::function<void()> became_active) : became_active_(std::move(became_active))
    {
    }
    void accessibilityActiveChanged(bool active) override
    {
        // Deactivation is ignored: names that were turned on stay on.
        if (active)
            became_active_();
    }

private:
    std::function<void()> became_active_;
};

}  // namespace

DesktopView::DesktopView(PApp& app) : model_(app) {}

DesktopView::~DesktopView()
{
    // Qt holds a plain pointer to the observer, so it is withdrawn before the unique_ptr frees it.
    if (name_observer_)
        QAccessible::removeActivationObserver(name_observer_.get());
    if (root_)
        model_.set_render_hook({});
    // Cancels pending timers and cuts the scroll bar connections, which capture this view, before
    // the state they use is torn down. The pointer is null when the root has already taken the
    // context with it.
    delete timer_context_.data();
    // Children of text nodes are made but never placed; they belong to nobody else.
    for (auto& [path, d] : nodes_)
        if (d.outer && !d.outer->parent() && d.outer != root_guard_.data())
            delete d.outer;
    nodes_.clear();
    floats_.reset();
    modals_.reset();
    if (!widgets_left_)
        delete root_guard_.data();
}

void DesktopView::set_object_names(bool on)
{
    if (on == object_names_)
        return;
    if (!on) {
        // An assistive tool that is already reading keeps its names.
        if (QAccessible::isActive())
            return;
        object_names_ = false;
        // Installed once and kept: switching names off again later reuses it, and name_all returns
        // early when names are already on.
        if (!name_observer_) {
            name_observer_ = std::make_unique<ActivationWatch>([this] { name_all(); });
            QAccessible::installActivationObserver(name_observer_.get());
        }
        return;
    }
    name_all();
}

void DesktopView::name_all()
{
    if (object_names_)
        return;
    // Set before the tree is looked for, so that with no render yet the nodes made later are still
    // named.
    object_names_ = true;
    if (!model_.last_tree)
        return;
    // The model's last tree is what the widgets show: each node names what was made for it.
    auto name = [this](const auto& self, const RenderNode& node) -> void {
        if (const ViewNode* d = find_node(nodes_, node.path)) {
            const QString text = QString::fromStdString(node.name);
            if (QWidget* widget = d->widget())
                widget->setObjectName(text);
            else if (PassiveBox* box = d->controller->passive())
                box->setObjectName(text);
        }
        for (const RenderNode& child : node.children)
            self(self, child);
    };
    name(name, *model_.last_tree);
}

bool DesktopView::leave_widgets_at_exit()
{
    RootContainer* root = root_guard_.data();
    if (!root || !videos_.empty())
        return false;
    // The window gives up the focus while the view and the model still listen, so that no focus
    // event can reach a widget later.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == root)
        focus->clearFocus();
    if (QApplication::activeWindow() == root)
        QApplication::setActiveWindow(nullptr);
    // These handlers capture the view, which may be destroyed while the window stays, so they are
    // emptied here.
    root->width_handler = {};
    root->maximized_handler = {};
    root->focus_handler = {};
    root->escape_handler = {};
    // Kept reachable, so that leak checkers do not report the tree.
    static auto* const left = new std::vector<QPointer<QWidget>>();
    left->emplace_back(root);
    // Tells the destructor to leave the root alone; the rest of the view is still taken down.
    widgets_left_ = true;
    return true;
}

RootContainer* DesktopView::build()
{
    install_accessibility();
    root_ = new RootContainer;
    root_guard_ = root_;
    timer_context_ = new QObject(root_);
    root_layout_ = new QVBoxLayout(root_);
    root_layout_->setContentsMargins(0, 0, 0, 0);
    // The dialogs, the floating panels and the timer context must exist before the first render,
    // because applying its patches uses them.
    modals_ = std::make_unique<ModalOverlays>(root_);
    modals_->focus_handler = [this](QWidget* dialog, bool next) { return move_focus(dialog, next); };
    FloatingPanels::Hooks hooks;
    hooks.scrim_click = [this](const std::string& path) { report_click(path); };
    hooks.put_back = [this](const std::string& path, QWidget* outer, const RenderNode& node) {
        put_back(path, outer, node);
    };
    floats_ = std::make_unique<FloatingPanels>(nodes_, root_, std::move(hooks));

    render_now();
    // The window keeps the focus itself until the user moves it, so that activating the window
    // focuses no button that a stray Space would press.
    root_->setFocus(Qt::OtherFocusReason);
    // The window is shown by its owner once this returns.
    drop_polish_requests();

    root_->width_handler = [this](int width) {
        modals_->fit_to_root();
        // Both setters have to run, so their answers are stored first: calling them inside the ||
        // would skip the height whenever the width changed something.
        const bool narrow_changed = model_.set_width(width);
        const bool height_changed = model_.set_viewport_height(root_->height());
        if (narrow_changed || height_changed)
            render_now();
        floats_->relayout();
    };
    root_->focus_handler = [this](bool next) { return move_focus(root_, next); };
    root_->escape_handler = [this] { return close_on_escape(); };
    root_->maximized_handler = [this](bool maximized) {
        if (model_.set_maximized(maximized))
            render_now();
    };
    // Hooked up last, so model changes during the first render schedule no second one through this
    // hook.
    model_.set_render_hook([this] { schedule_render(); });
    return root_;
}

void DesktopView::render_now()
{
    apply(model_.render());
}

void DesktopView::schedule_render()
{
    if (render_pending_ || !timer_context_)
        return;
    render_pending_ = true;
    QTimer::singleShot(0, timer_context_.data(), [this] {
        // Cleared before rendering, so that a request made during the render gets a turn of its
        // own instead of being lost.
        render_pending_ = false;
        render_now();
    });
}

void DesktopView::schedule_video_check()
{
    if (video_check_pending_ || videos_.empty() || !timer_context_)
        return;
    // Later requests within the 50 ms neither add a timer nor extend this one, so steady scrolling
    // still gets its checks.
    video_check_pending_ = true;
    QTimer::singleShot(50, timer_context_.data(), [this] {
        video_check_pending_ = false;
        video_check();
    });
}

void DesktopView::apply(const std::vector<RenderPatch>& patches)
{
    // Focus, cursor and selection survive every in-place change of the widget tree.
    FocusKeeper focus;
    // apply may be entered again while patches are being applied. The inner call puts back the
    // outer one's flag, and just the outermost call runs finish_patches.
    const bool nested = applying_;
    applying_ = true;
    for (const RenderPatch& patch : patches) {
        switch (patch.op) {
        case RenderPatch::Insert:
            insert(patch);
            break;
        case RenderPatch::Remove:
            remove(patch.path);
            break;
        case RenderPatch::Update:
            update_in_place(patch.path, patch.node);
            break;
        case RenderPatch::Replace:
            replace(patch);
            break;
        case RenderPatch::SetValue:
            set_value(patch);
            break;
        }
    }
    applying_ = nested;
    if (!nested)
        finish_patches();
    after_patches();
    focus.restore();
    // A focused node that went away took the focus with it; it moves on to a node that can take
    // it, as Tab would.
    if (QWidget* window = focus.lost_in())
        move_focus(window, true);
}

void DesktopView::after_patches()
{
    if (floats_)
        floats_->relayout();
    if (modals_)
        modals_->refresh();
    schedule_video_check();
}

void DesktopView::insert(const RenderPatch& patch)
{
    if (show_as_modal(patch))
        return;
    // What floats needs a box widget to float from.
    if (!patch.node.style->overlay.empty())
        if (ViewNode* parent = find_node(nodes_, patch.parent_path); parent && parent->controller->passive())
            give_widget(patch.parent_path,
                        static_cast<const PassiveController&>(*parent->controller).node(patch.parent_path));
    QWidget* widget = build_subtree(patch.node);
    attach(widget, patch.parent_path, patch.index, patch.node);
    // The widget is null when the node became a passive box; show_built then finds the box through
    // its path.
    show_built(widget, patch.path);
    floats_->float_subtree(patch.node);
    floats_->relayout();
    restretch(patch.parent_path);
}

void DesktopView::remove(const std::string& path)
{
    modals_->remove(path);
    auto found = nodes_.find(path);
    if (found == nodes_.end())
        return;
    // Copied out now because the map entry is erased before the widget is let go.
    QWidget* outer = found->second.outer;
    if (PassiveBox* box = found->second.controller->passive()) {
        // Its children's widgets live in the widget that holds it.
        for (QWidget* widget : widgets_in(box)) {
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        if (auto* holder = qobject_cast<QLayout*>(box->parent()))
            holder->removeItem(box);
        delete box;
    }
    floats_->release(path);
    stop_collapse(found->second);
    nodes_.erase(found);
    // The node's own entry is gone by now; this range covers what was below it in the tree.
    auto [first, last] = descendants(nodes_, path);
    for (auto it = first; it != last; ++it) {
        // Descendants that were never placed (children of a text node) are not inside `outer`.
        QWidget* lone = it->second.outer;
        if (lone && !lone->parent())
            lone->deleteLater();
    }
    nodes_.erase(first, last);
    floats_->forget(path);
    if (outer) {
        outer->setParent(nullptr);
        // Deletion is deferred because report_click renders at once, so the widget going away may
        // still be inside its own event handler.
        outer->deleteLater();
    }
    restretch(parent_path_of(path));
}

void DesktopView::replace(const RenderPatch& patch)
{
    // The patch's index is always 0; the node keeps the place its old widget had among its
    // siblings instead of jumping to the front.
    int position = -1;
    QBoxLayout* layout = nullptr;
    if (const ViewNode* old = find_node(nodes_, patch.path)) {
        layout = holder_layout(patch.path);
        // Must be read before remove, which takes the old widget out of the layout and erases its
        // record.
        position = position_in(layout, *old);
    }
    remove(patch.path);
    // The old node was unknown or not sitting in that layout, so there is no place to keep and the
    // patch is treated as a plain insert.
    if (position < 0) {
        insert(patch);
        return;
    }
    if (show_as_modal(patch))
        return;
    QWidget* widget = build_subtree(patch.node);
    // After remove, the remembered layout pointer serves for comparison alone; the layout to
    // insert into is reached again through the root or the parent's current record.
    if (layout == root_layout_) {
        root_layout_->insertWidget(position, widget);
    } else if (ViewNode* parent = find_node(nodes_, patch.parent_path);
               parent && parent->children() && parent->children()->made() == layout) {
        place_child(*parent->children(), position, widget, patch.node);
    }
    show_built(widget, patch.path);
    floats_->float_subtree(patch.node);
    floats_->relayout();
    restretch(patch.parent_path);
}

void DesktopView::show_built(QWidget* widget, const std::string& path)
{
    if (widget) {
        show_attached(widget);
    } else if (const ViewNode* d = find_node(nodes_, path); d && d->controller->passive()) {
        show_attached(d->controller->passive());
    }
}

void DesktopView::set_value(const RenderPatch& patch)
{
    if (ViewNode* d = find_node(nodes_, patch.path))
        d->controller->set_value(patch.node.text);
}

bool DesktopView::show_as_modal(const RenderPatch& patch)
{
    if (patch.node.style->overlay != "Modal" || !root_)
        return false;
    // The callback refers to the caller's patch, so it is valid just for the duration of this
    // call.
    modals_->show(patch.path, [&] { return build_subtree(patch.node); });
    return true;
}

void DesktopView::finish_patches()
{
    std::vector<std::string> paths;
    // applying_ is off by now, so restretch below acts at once instead of queuing. Spacers are
    // settled before the held layouts are released, so that those are laid out with the final
    // factors.
    paths.swap(restretch_paths_);
    for (const std::string& path : paths)
        restretch(path);
    release_layouts();
    if (polish_requests_left_) {
        polish_requests_left_ = false;
        drop_polish_requests();
    }
}

void DesktopView::restretch(const std::string& path)
{
    if (applying_) {
        // Drops a repeat of the last path alone, which is cheap and covers a long run of inserts
        // under one parent: a, a, b, a is queued as a, b, a. A parent removed later in the list is
        // simply not found when its turn comes.
        if (restretch_paths_.empty() || restretch_paths_.back() != path)
            restretch_paths_.push_back(path);
        return;
    }
    if (ViewNode* node = find_node(nodes_, path))
        if (ChildBox* children = node->children())
            children->restretch();
}

void DesktopView::report_click(const std::string& path)
{
    model_.dispatch(path, "click");
    render_now();
}

void DesktopView::report_input(const std::string& path, const std::string& text)
{
    model_.dispatch(path, "input:" + text);
    // Unlike a click, typing is rendered on a later event-loop turn, after the input handler has
    // returned, and several changes in one turn share a render.
    schedule_render();
}

void DesktopView::report_select(const std::string& path, const std::string& value)
{
    model_.dispatch(path, "select:" + value);
    render_now();
}

void DesktopView::window_command(const std::string& intent)
{
    QWidget* window = root_ ? root_->window() : nullptr;
    if (!window)
        return;
    if (intent == "window:minimize")
        window->showMinimized();
    else if (intent == "window:maximize")
        window->isMaximized() ? window->showNormal() : window->showMaximized();
    else if (intent == "window:close")
        window->close();
}

const std::string* DesktopView::typed_value(const std::string& path) const
{
    auto typed = model_.input_values.find(path);
    // The answer points into the model's own map, so it must be used before that entry can change
    // or go; null means nothing was typed for this path.
    return typed == model_.input_values.end() ? nullptr : &typed->second;
}

void DesktopView::watch_scroll_bar(QScrollBar* bar)
{
    // Seeded with the present value, so that the first change yields a true distance and not one
    // measured from zero.
    scroll_positions_[bar] = bar->value();
    QObject::connect(bar, &QScrollBar::valueChanged, timer_context_.data(),
                     [this, bar](int value) { scrolled(bar, value); });
    // The map is keyed by address, so the entry goes with the bar; otherwise a later bar at the
    // same address would inherit its position.
    QObject::connect(bar, &QObject::destroyed, timer_context_.data(),
                     [this, bar] { scroll_positions_.erase(bar); });
}

void DesktopView::forget_scroll_bar(QScrollBar* bar)
{
    scroll_positions_.erase(bar);
}

void DesktopView::scrolled(QScrollBar* bar, int value)
{
    int& stored = scroll_positions_[bar];
    const int old = stored;
    // Stored even when the move is not reported, so that the next distance excludes it. From 40 to
    // 100 reports 60; if a sliding bar then moves it to 120, a user scroll to 130 reports 10.
    stored = value;
    if (value == old)
        return;
    // A sliding bar moves the content itself; that is not the user scrolling.
    if (!floats_->bar_sliding() && model_.scroll_by(value - old))
        render_now();
    schedule_video_check();
}

bool DesktopView::has_state(const std::string& path, const std::string& state) const
{
    const auto states = model_.node_states.find(path);
    return states != model_.node_states.end() && states->second.count(state) > 0;
}

std::unordered_map<const QWidget*, double> DesktopView::child_grows(const std::string& path) const
{
    // One pass over the subtree instead of a scan of every node per child.
    std::unordered_map<const QWidget*, double> grows;
    // The trailing slash keeps siblings with a longer name out. For app/list, app/list/0 is taken,
    // app/list/0/1 is skipped because of its further slash, and app/list2 does not match. Children
    // without an outer widget, such as passive boxes, are left out.
    const std::string prefix = path + '/';
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix); ++it)
        if (it->second.outer && it->first.find('/', prefix.size()) == std::string::npos)
            grows.emplace(it->second.outer, it->second.grow);
    return grows;
}

const ViewNode* DesktopView::parent_of(const std::string& path) const
{
    // The parent of app/list/3 is app/list; a path without a slash has no parent and gives null.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? nullptr : find_node(nodes_, path.substr(0, slash));
}

}  // namespace Pelora::Desktop
