#include "desktop/view.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/accessibility.h"
#include "desktop/box_widget.h"
#include "desktop/root_container.h"
#include "model/app.h"

namespace Pelora::Desktop {

namespace {

std::string parent_path_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The half-open range of paths strictly below `path` in byte order: "path/" up to "path0".
template <class Map>
std::pair<typename Map::iterator, typename Map::iterator> descendants(Map& map, const std::string& path)
{
    return {map.lower_bound(path + '/'), map.lower_bound(path + char('/' + 1))};
}

}  // namespace

DesktopView::DesktopView(PApp& app) : model(app) {}

DesktopView::~DesktopView()
{
    if (root)
        model.set_render_hook({});
    delete timer_context.data();
    // Children of text nodes are made but never placed; they belong to nobody else.
    for (auto& [path, d] : nodes)
        if (d.outer && !d.outer->parent() && d.outer != root_guard.data())
            delete d.outer;
    nodes.clear();
    modals.clear();
    delete root_guard.data();
}

RootContainer* DesktopView::build()
{
    install_accessibility();
    root = new RootContainer;
    root_guard = root;
    timer_context = new QObject(root);
    root_layout = new QVBoxLayout(root);
    root_layout->setContentsMargins(0, 0, 0, 0);

    render_now();

    root->width_handler = [this](int width) {
        for (auto& [path, modal] : modals)
            if (modal.dim)
                modal.dim->setGeometry(root->rect());
        const bool narrow_changed = model.set_width(width);
        const bool height_changed = model.set_viewport_height(root->height());
        if (narrow_changed || height_changed)
            render_now();
        relayout_floats();
    };
    root->maximized_handler = [this](bool maximized) {
        if (model.set_maximized(maximized))
            render_now();
    };
    model.set_render_hook([this] { schedule_render(); });
    return root;
}

void DesktopView::render_now()
{
    apply(model.render());
}

void DesktopView::schedule_render()
{
    if (render_pending || !timer_context)
        return;
    render_pending = true;
    QTimer::singleShot(0, timer_context.data(), [this] {
        render_pending = false;
        render_now();
    });
}

void DesktopView::schedule_video_check()
{
    if (video_check_pending || videos.empty() || !timer_context)
        return;
    video_check_pending = true;
    QTimer::singleShot(50, timer_context.data(), [this] {
        video_check_pending = false;
        video_check();
    });
}

void DesktopView::apply(const std::vector<RenderPatch>& patches)
{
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
    relayout_floats();
    refresh_dims();
    schedule_video_check();
}

void DesktopView::insert(const RenderPatch& patch)
{
    if (show_as_modal(patch))
        return;
    QWidget* widget = build_subtree(patch.node);
    attach(widget, patch.parent_path, patch.index, patch.node);
    show_attached(widget);
    float_overlays(patch.node);
    relayout_floats();
    if (DNode* parent = find_node(patch.parent_path))
        restretch(*parent);
}

void DesktopView::remove(const std::string& path)
{
    if (auto modal = modals.find(path); modal != modals.end()) {
        if (modal->second.dialog)
            modal->second.dialog->deleteLater();
        if (modal->second.dim)
            modal->second.dim->deleteLater();
        modals.erase(modal);
    }
    auto found = nodes.find(path);
    if (found == nodes.end())
        return;
    QWidget* outer = found->second.outer;
    release_floats(found->second, path);
    nodes.erase(found);
    auto [first, last] = descendants(nodes, path);
    for (auto it = first; it != last; ++it) {
        // Descendants that were never placed (children of a text node) are not inside `outer`.
        QWidget* lone = it->second.outer;
        if (lone && !lone->parent())
            lone->deleteLater();
    }
    nodes.erase(first, last);
    forget_floats(path);
    if (outer) {
        outer->setParent(nullptr);
        outer->deleteLater();
    }
    if (DNode* parent = find_node(parent_path_of(path)))
        restretch(*parent);
}

void DesktopView::replace(const RenderPatch& patch)
{
    // The patch's index is always 0; the node keeps the place its old widget had among its
    // siblings instead of jumping to the front.
    int position = -1;
    QBoxLayout* layout = nullptr;
    if (DNode* old = find_node(patch.path); old && old->outer) {
        layout = holder_layout(patch.path);
        position = layout ? layout->indexOf(old->outer) : -1;
    }
    remove(patch.path);
    if (position < 0) {
        insert(patch);
        return;
    }
    if (show_as_modal(patch))
        return;
    QWidget* widget = build_subtree(patch.node);
    if (layout == root_layout) {
        root_layout->insertWidget(position, widget);
    } else if (DNode* parent = find_node(patch.parent_path); parent && parent->box_layout == layout) {
        place_child(*parent, position, widget, patch.node);
    }
    show_attached(widget);
    float_overlays(patch.node);
    relayout_floats();
    if (DNode* parent = find_node(patch.parent_path))
        restretch(*parent);
}

void DesktopView::show_attached(QWidget* widget)
{
    // A subtree whose parent is missing stays unattached: showing it would open a stray window.
    // Under a parent that is not shown yet (the first render) the widget appears with it, so it
    // is not shown, polished and laid out on its own first.
    QWidget* parent = widget->parentWidget();
    if (parent && parent->isVisible())
        widget->setVisible(true);
}

void DesktopView::report_click(const std::string& path)
{
    model.dispatch(path, "click");
    render_now();
}

void DesktopView::report_input(const std::string& path, const std::string& text)
{
    model.dispatch(path, "input:" + text);
    schedule_render();
}

void DesktopView::report_select(const std::string& path, const std::string& value)
{
    model.dispatch(path, "select:" + value);
    render_now();
}

void DesktopView::window_command(const std::string& intent)
{
    QWidget* window = root ? root->window() : nullptr;
    if (!window)
        return;
    if (intent == "window:minimize")
        window->showMinimized();
    else if (intent == "window:maximize")
        window->isMaximized() ? window->showNormal() : window->showMaximized();
    else if (intent == "window:close")
        window->close();
}

DesktopView::DNode* DesktopView::find_node(const std::string& path)
{
    auto found = nodes.find(path);
    return found == nodes.end() ? nullptr : &found->second;
}

DesktopView::DNode* DesktopView::parent_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? nullptr : find_node(path.substr(0, slash));
}

}  // namespace Pelora::Desktop
