// What the view answers about the nodes it shows, by path.
#include <QScrollBar>

#include "desktop/floating_panels.h"
#include "desktop/modal_overlays.h"
#include "desktop/passive_box.h"
#include "desktop/root_container.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

// Empty only when no node has this path, which tells an unknown path from a node whose other
// answers are null, zero or false.
std::optional<NodeKind> DesktopView::kind_of(const std::string& path) const
{
    const ViewNode* d = find_node(nodes_, path);
    return d ? std::optional<NodeKind>(d->kind) : std::nullopt;
}

QWidget* DesktopView::widget_of(const std::string& path) const
{
    const ViewNode* d = find_node(nodes_, path);
    return d ? d->widget() : nullptr;
}

QWidget* DesktopView::outer_of(const std::string& path) const
{
    const ViewNode* d = find_node(nodes_, path);
    return d ? d->outer : nullptr;
}

QRect DesktopView::geometry_of(const std::string& path) const
{
    // A passive box's rectangle is its item's, in the widget that holds it.
    if (const ViewNode* d = find_node(nodes_, path); d && d->controller->passive() && root_) {
        const PassiveBox* box = d->controller->passive();
        QWidget* holder = box->parentWidget();
        const QRect placed = box->placed();
        // The box is placed in its holder's coordinates, so only the corner is mapped and the size
        // carries over: a 100x30 box at (10, 20), in a holder whose corner lies at (5, 40) in the
        // root, gives (15, 60) and 100x30.
        return holder ? QRect(holder->mapTo(root_, placed.topLeft()), placed.size()) : QRect();
    }
    QWidget* widget = widget_of(path);
    // A passive box comes here too while there is no root; mapTo needs an ancestor to map to, so
    // the answer is an empty rectangle.
    if (!widget || !root_)
        return {};
    return QRect(widget->mapTo(root_, QPoint(0, 0)), widget->size());
}

QBoxLayout* DesktopView::child_layout_of(const std::string& path) const
{
    const ViewNode* d = find_node(nodes_, path);
    return d && d->children() ? d->children()->layout() : nullptr;
}

double DesktopView::opacity_of(const std::string& path) const
{
    const ViewNode* d = find_node(nodes_, path);
    // The product with the ancestors' opacities that update_opacity keeps, not the node's own
    // value: 0.5 inside a parent at 0.5 answers 0.25. An unknown path reads as fully opaque.
    return d ? d->effective_opacity : 1.0;
}

bool DesktopView::is_collapsed(const std::string& path) const
{
    const ViewNode* d = find_node(nodes_, path);
    return d && d->collapsed;
}

QVariantAnimation* DesktopView::collapse_animation_of(const std::string& path) const
{
    const ViewNode* d = find_node(nodes_, path);
    return d ? d->collapse_animation() : nullptr;
}

int DesktopView::floated_children_of(const std::string& path) const
{
    const ViewNode* d = find_node(nodes_, path);
    return d && d->children() ? d->children()->floated_count : 0;
}

QWidget* DesktopView::scrim_of(const std::string& path) const
{
    return floats_ ? floats_->scrim_of(path) : nullptr;
}

std::optional<FloatState> DesktopView::float_state_of(const std::string& path) const
{
    return floats_ ? floats_->state_of(path) : std::nullopt;
}

QVBoxLayout* DesktopView::margin_layout_of(const std::string& path) const
{
    const ViewNode* d = find_node(nodes_, path);
    return d ? d->margin_layout() : nullptr;
}

std::size_t DesktopView::modal_count() const
{
    return modals_ ? modals_->count() : 0;
}

QWidget* DesktopView::modal_dialog_of(const std::string& path) const
{
    return modals_ ? modals_->dialog(path) : nullptr;
}

QWidget* DesktopView::modal_dim_of(const std::string& path) const
{
    return modals_ ? modals_->dim(path) : nullptr;
}

std::optional<int> DesktopView::scroll_position(QScrollBar* bar) const
{
    auto found = scroll_positions_.find(bar);
    // A bar with no entry gives nullopt, which a caller can tell from a stored position of 0.
    return found == scroll_positions_.end() ? std::nullopt : std::optional<int>(found->second);
}

}  // namespace Pelora::Desktop
