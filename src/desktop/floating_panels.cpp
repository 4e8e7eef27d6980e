/*
 * Lifts overlay nodes out of their parent's layout and keeps one record per floating node, keyed
 * by node path. float_subtree and update decide what a node's style asks for; lift then reparents
 * its widget into the parent's box, and place turns an offset into geometry, opacity and, for
 * pinned bars, a bottom margin for the content beneath. slide animates the offset by calling place
 * on each step, while relayout repeats place for panels at rest. Because the records hold paths,
 * widgets are looked up afresh each time. release has to run while the parent's record still
 * exists, since it undoes the margin and count there; forget merely drops records.
 */
#include "desktop/floating_panels.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>

#include "desktop/box_widget.h"
#include "desktop/layout_rules.h"
#include "desktop/max_width.h"

namespace Pelora::Desktop {

namespace {

constexpr int slide_duration_ms = 200;

// The overlays that share the bottom edge. "SideSheet" is left out because the callers test for it
// separately and give it its own path.
bool is_bar_overlay(const std::string& overlay)
{
    return overlay == "PinnedBottom" || overlay == "BottomSheet" || overlay == "ModalSheet";
}

void take_out_of_layout(QWidget* widget)
{
    // removeWidget ends the layout's control but leaves the widget's parent unchanged; lift
    // reparents it afterwards. A widget without a parent or a layout needs nothing here.
    if (QWidget* holder = widget->parentWidget())
        if (QLayout* layout = holder->layout())
            layout->removeWidget(widget);
}

// Slides are children of the root named after their node, so a new slide can find the old one.
QString slide_name(const std::string& path)
{
    return QStringLiteral("slide:") + QString::fromStdString(path);
}

QVariantAnimation* running_slide(QWidget* root, const std::string& path)
{
    if (!root)
        return nullptr;
    return root->findChild<QVariantAnimation*>(slide_name(path), Qt::FindDirectChildrenOnly);
}

// A stopped slide deletes itself later; renaming it keeps it from being found again meanwhile.
void stop_slide(QWidget* root, const std::string& path)
{
    if (QVariantAnimation* slide = running_slide(root, path)) {
        slide->setObjectName(QString());
        // Disconnected before stopping, so nothing the old slide still emits can move the panel or
        // mark it as at rest.
        slide->disconnect();
        slide->stop();
    }
}

}  // namespace

FloatingPanels::FloatingPanels(NodeMap& nodes, QWidget* root, Hooks hooks)
    : nodes_(nodes), root_(root), hooks_(std::move(hooks))
{
}

QWidget* FloatingPanels::outer_of(const std::string& path) const
{
    const ViewNode* node = find_node(nodes_, path);
    return node ? node->outer : nullptr;
}

bool FloatingPanels::is_floating(const std::string& path) const
{
    return panels_.count(path) != 0;
}

bool FloatingPanels::is_floating_bar(const std::string& path) const
{
    auto found = panels_.find(path);
    return found != panels_.end() && found->second.edge == Edge::Bottom;
}

bool FloatingPanels::bar_sliding() const
{
    return std::any_of(panels_.begin(), panels_.end(), [](const auto& entry) {
        return entry.second.edge == Edge::Bottom && entry.second.sliding;
    });
}

QWidget* FloatingPanels::scrim_of(const std::string& path) const
{
    auto found = panels_.find(path);
    return found == panels_.end() ? nullptr : found->second.scrim.data();
}

std::string FloatingPanels::open_side_sheet() const
{
    std::string open;
    for (const auto& [path, panel] : panels_)
        if (panel.edge == Edge::Right && panel.target < 1 && panel.scrim)
            open = path;
    return open;
}

std::string FloatingPanels::focus_trap() const
{
    std::string trap;
    // Later matches overwrite earlier ones, so with several open panels the last in path order
    // wins. Pinned bars and plain bottom sheets do not trap focus.
    for (const auto& [path, panel] : panels_)
        if (panel.target < 1 && (panel.edge == Edge::Right || panel.modal_sheet))
            trap = path;
    return trap;
}

std::optional<FloatingPanels::State> FloatingPanels::state_of(const std::string& path) const
{
    auto found = panels_.find(path);
    if (found == panels_.end())
        return std::nullopt;
    const Panel& panel = found->second;
    // Filled by position, so the order here must follow the order of the fields in State.
    return State{panel.edge == Edge::Bottom,
                 panel.sheet,
                 panel.modal_sheet,
                 panel.sliding,
                 panel.parent,
                 panel.offset};
}

void FloatingPanels::float_subtree(const RenderNode& node)
{
    const std::string& overlay = node.style->overlay;
    if (is_bar_overlay(overlay))
        float_bar(node.path, overlay, node.style->offset_y);
    else if (overlay == "SideSheet")
        float_side(node.path, node.style->offset_x, node.style->max_width);
    // The node is floated before its children, and the walk goes on below it either way, so an
    // overlay nested inside another is found too.
    for (const RenderNode& child : node.children)
        float_subtree(child);
}

FloatingPanels::Panel* FloatingPanels::lift(const std::string& path, Edge edge)
{
    const std::string parent_path = parent_path_of(path);
    ViewNode* parent = parent_path.empty() ? nullptr : find_node(nodes_, parent_path);
    QWidget* outer = outer_of(path);
    // All conditions are checked before anything is changed, so a null result leaves the widget
    // where it was. A node that already floats is refused too, which keeps the parent's count from
    // rising twice.
    if (!parent || !parent->controller->box() || !outer || panels_.count(path))
        return nullptr;
    VBoxWidget* host = parent->controller->box();
    // Floating widgets are outside the layout, so a resize of the host would not move them;
    // relayout does that instead. It covers all panels at rest, so setting it again for a second
    // panel on the same host changes nothing.
    host->set_resize_handler([this] { relayout(); });
    take_out_of_layout(outer);
    outer->setParent(host);
    // setParent hides a widget, so it has to be shown again.
    outer->show();
    // A std::map does not move its entries, so the returned pointer stays valid while others are
    // added, until this one is erased.
    Panel& panel = panels_[path];
    panel.edge = edge;
    panel.parent = parent_path;
    if (ChildBox* children = parent->children())
        children->floated_count += 1;
    return &panel;
}

void FloatingPanels::float_bar(const std::string& path, const std::string& overlay, double offset)
{
    Panel* panel = lift(path, Edge::Bottom);
    if (!panel)
        return;
    // "BottomSheet" and "ModalSheet" both count as sheets, which lie over the content; a pinned
    // bar pushes the content up instead.
    panel->sheet = overlay != "PinnedBottom";
    panel->modal_sheet = overlay == "ModalSheet";
    QWidget* outer = outer_of(path);
    // A sheet spans its parent; the cap only keeps its content centred.
    if (panel->sheet)
        if (auto* container = qobject_cast<MaxWidthContainer*>(outer))
            container->set_fixed_mode(false);
    panel->effect = new QGraphicsOpacityEffect(outer);
    outer->setGraphicsEffect(panel->effect);
    outer->show();
    outer->raise();
    panel->target = offset;
    place(path, *panel, offset);
    // place records the offset first, and the visibility is then read from it: below 1 the bar is
    // shown, at 1 it is hidden.
    show_panel(path, *panel, panel->offset < 1);
}

void FloatingPanels::float_side(const std::string& path, double offset, double cap)
{
    Panel* panel = lift(path, Edge::Right);
    if (!panel)
        return;
    panel->max_width = cap;
    // lift has already checked that the parent and its box exist, so the lookup can be followed
    // directly.
    VBoxWidget* host = find_node(nodes_, panel->parent)->controller->box();
    // The scrim is a child of the same host as the sheet, which lets place_side stack the two
    // against each other.
    panel->scrim = new VBoxWidget(host);
    Layers::ComputedStyle scrim_style;
    scrim_style.fill = "#80000000";
    panel->scrim->set_style(scrim_style);
    // Clicking beside the sheet is a click on the sheet's node, which usually closes it.
    panel->scrim->click_handler = [this, path] { hooks_.scrim_click(path); };
    panel->scrim_effect = new QGraphicsOpacityEffect(panel->scrim);
    panel->scrim->setGraphicsEffect(panel->scrim_effect);
    panel->scrim->show();
    panel->target = offset;
    place(path, *panel, offset);
    show_panel(path, *panel, panel->offset < 1);
}

void FloatingPanels::place(const std::string& path, Panel& panel, double offset)
{
    QWidget* outer = outer_of(path);
    const ViewNode* parent = find_node(nodes_, panel.parent);
    // place_bar and place_side follow these pointers without testing them again, so they should be
    // reached through here.
    if (!outer || !parent || !parent->controller->box())
        return;
    if (panel.edge == Edge::Bottom)
        place_bar(outer, panel, offset);
    else
        place_side(outer, panel, offset);
}

void FloatingPanels::place_bar(QWidget* outer, Panel& panel, double offset)
{
    const ViewNode* parent = find_node(nodes_, panel.parent);
    VBoxWidget* host = parent->controller->box();
    const int border = parent->children() ? parent->children()->border_width : 0;
    const int width = std::max(host->width() - 2 * border, 0);
    // Content that wraps gets the height it needs at this width; the plain hint is the fallback
    // when no such height is known.
    int height = outer->hasHeightForWidth() ? outer->heightForWidth(width) : 0;
    if (height <= 0)
        height = outer->sizeHint().height();
    // A hint does not know the widget's own limits (a fixed Size.Height); the resize below keeps
    // to them, so the placement must too.
    height = std::clamp(height, outer->minimumHeight(), outer->maximumHeight());
    outer->resize(width, height);
    // With a host 600 high, a border of 1 and a bar of 50, offset 0 gives y 549, 0.5 gives 574 and
    // 1 gives 599, where the bottom border begins.
    outer->move(border, host->height() + static_cast<int>(height * offset) - border - height);
    outer->raise();
    panel.offset = offset;
    if (panel.effect)
        panel.effect->setOpacity(1 - offset);
    // The content's inset shrinks with the bar: a 50-pixel bar at offset 0.5 reserves 25. Sheets
    // reserve nothing.
    bottom_inset(panel, panel.sheet ? 0 : static_cast<int>((1 - offset) * height));
}

void FloatingPanels::place_side(QWidget* outer, Panel& panel, double offset)
{
    const ViewNode* parent = find_node(nodes_, panel.parent);
    VBoxWidget* host = parent->controller->box();
    const int border = parent->children() ? parent->children()->border_width : 0;
    const int width = std::max(host->width() - 2 * border, 0);
    const int height = std::max(host->height() - 2 * border, 0);
    // A cap of zero, or one not below the available width, lets the sheet fill the parent.
    const int sheet_width =
        panel.max_width > 0 && panel.max_width < width ? static_cast<int>(panel.max_width) : width;
    outer->resize(sheet_width, height);
    // With an inner width of 800, no border and a 300-pixel sheet, x runs from 500 when shown
    // through 650 halfway to 800 when hidden.
    outer->move(static_cast<int>(sheet_width * offset) + width + border - sheet_width, border);
    panel.offset = offset;
    outer->raise();
    if (panel.scrim) {
        panel.scrim->setGeometry(border, border, width, height);
        // Has to follow the raise above: the sheet goes to the top first and the scrim directly
        // beneath it, over the rest of the host's children.
        panel.scrim->stackUnder(outer);
        if (panel.scrim_effect)
            panel.scrim_effect->setOpacity(1 - offset);
    }
}

void FloatingPanels::bottom_inset(const Panel& panel, int pixels)
{
    ViewNode* parent = find_node(nodes_, panel.parent);
    ChildBox* children = parent ? parent->children() : nullptr;
    if (!children)
        return;
    QMargins margins = children->layout()->contentsMargins();
    // Built on the parent's own base margin instead of the current one, so repeated calls do not
    // add up and zero restores the original.
    margins.setBottom(pixels + children->base_bottom_margin);
    children->layout()->setContentsMargins(margins);
}

void FloatingPanels::show_panel(const std::string& path, const Panel& panel, bool visible)
{
    if (panel.scrim)
        panel.scrim->setVisible(visible);
    if (QWidget* outer = outer_of(path))
        outer->setVisible(visible);
}

void FloatingPanels::relayout()
{
    for (auto& [path, panel] : panels_) {
        // A sliding panel is left to its animation, whose next step reads the host's size anew.
        if (panel.sliding || !find_node(nodes_, path))
            continue;
        place(path, panel, panel.offset);
        show_panel(path, panel, panel.offset < 1);
    }
}

void FloatingPanels::update(const std::string& path, const RenderNode& node)
{
    const Layers::ComputedStyle& s = node.style;
    auto found = panels_.find(path);
    Panel* panel = found == panels_.end() ? nullptr : &found->second;
    if (s.overlay == "SideSheet") {
        if (!panel) {
            float_side(path, s.offset_x, s.max_width);
        } else if (panel->edge == Edge::Right) {
            panel->max_width = s.max_width;
            panel->target = s.offset_x;
            // The current offset is compared, not the old target, so a render in mid-slide usually
            // reaches slide, which ignores a repeated end. At an equal offset the sheet is still
            // placed again, because its width cap may have changed.
            if (s.offset_x != panel->offset)
                slide(path, panel->offset, s.offset_x);
            else
                place(path, *panel, panel->offset);
        }
        return;
    }
    // Side sheets are never put back into their parent's layout.
    if (panel && panel->edge == Edge::Right)
        return;
    if (!is_bar_overlay(s.overlay)) {
        // The node no longer asks for an overlay, so a bar goes back into the layout; a node that
        // never floated needs nothing.
        if (panel)
            unfloat(path, node);
        return;
    }
    if (!panel) {
        float_bar(path, s.overlay, s.offset_y);
        return;
    }
    // A plain bottom sheet stays where it first came to rest.
    if (panel->sheet && !panel->modal_sheet)
        return;
    panel->target = s.offset_y;
    if (s.offset_y != panel->offset)
        slide(path, panel->offset, s.offset_y);
}

void FloatingPanels::slide(const std::string& path, double from, double to)
{
    auto found = panels_.find(path);
    if (found == panels_.end() || !root_)
        return;
    // Another update while the slide runs asks for the same end again; the slide goes on.
    if (QVariantAnimation* running = running_slide(root_, path);
        running && running->endValue().toDouble() == to)
        return;
    stop_slide(root_, path);
    Panel& panel = found->second;
    // A hidden panel has to be visible before it moves, or it could not be seen sliding in.
    // Whether it stays visible is settled when the slide finishes.
    show_panel(path, panel, true);
    panel.sliding = true;
    panel.target = to;

    auto* animation = new QVariantAnimation(root_);
    animation->setObjectName(slide_name(path));
    animation->setDuration(slide_duration_ms);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // The panel is looked up by path on each step instead of being captured, because forget can
    // erase it while the slide is still running.
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [this, path](const QVariant& value) {
                         if (auto moving = panels_.find(path); moving != panels_.end())
                             place(path, moving->second, value.toDouble());
                     });
    QObject::connect(animation, &QVariantAnimation::finished, animation, [this, path, to] {
        auto resting = panels_.find(path);
        if (resting == panels_.end())
            return;
        // From here relayout looks after the panel again. The last placement uses the exact end
        // value, and a panel that ends at 1 is hidden.
        resting->second.sliding = false;
        place(path, resting->second, to);
        show_panel(path, resting->second, resting->second.offset < 1);
    });
    // The animation deletes itself once it stops, so no pointer to it is stored; running_slide
    // finds it by name.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingPanels::unfloat(const std::string& path, const RenderNode& node)
{
    stop_slide(root_, path);
    auto found = panels_.find(path);
    // Expects a node that floats, as update ensures. The record is copied because the parent path
    // is still needed after the erase, and it is erased early so that is_floating already answers
    // false when put_back runs.
    const Panel panel = found->second;
    panels_.erase(found);
    bottom_inset(panel, 0);
    if (ViewNode* parent = find_node(nodes_, panel.parent))
        if (ChildBox* children = parent->children())
            children->floated_count = std::max(children->floated_count - 1, 0);
    QWidget* outer = outer_of(path);
    if (!outer)
        return;
    // Removing the effect also deletes it, which ends the fading the bar had while it floated.
    outer->setGraphicsEffect(nullptr);
    outer->setParent(nullptr);
    hooks_.put_back(path, outer, node);
    // Without a layout to go back to it stays hidden rather than become a window of its own.
    if (outer->parentWidget())
        outer->setVisible(true);
}

void FloatingPanels::release(const std::string& path)
{
    // Comes before the lookup, so a leftover slide is stopped even when no record exists for the
    // path.
    stop_slide(root_, path);
    auto found = panels_.find(path);
    if (found == panels_.end())
        return;
    Panel& panel = found->second;
    // A shown bar no longer pushes its parent's content up, and the parent's child positions no
    // longer skip it.
    if (panel.edge == Edge::Bottom)
        bottom_inset(panel, 0);
    if (ViewNode* parent = find_node(nodes_, panel.parent))
        if (ChildBox* children = parent->children())
            children->floated_count = std::max(children->floated_count - 1, 0);
    // The scrim belongs to the parent's box; left behind it would dim the parent and take its
    // clicks for a node that is gone.
    if (panel.scrim) {
        panel.scrim->hide();
        // Deletion is deferred because a click on the scrim may be what led here, and the widget
        // must then outlive its own handler.
        panel.scrim->deleteLater();
    }
    panels_.erase(found);
}

void FloatingPanels::forget(const std::string& path)
{
    // The node's own entry and those below it are erased separately. Slides are not stopped here;
    // their callbacks find no entry and do nothing.
    panels_.erase(path);
    auto [first, last] = descendants(panels_, path);
    panels_.erase(first, last);
}

}  // namespace Pelora::Desktop
