// The keyboard around the nodes: Tab and Shift+Tab follow the render tree's reading order through
// the nodes that take focus and can be seen, an open modal dialog or sheet keeps the focus inside
// itself, and Escape closes an open side sheet the way a click on its scrim does.
#include <QApplication>
#include <QScrollArea>

#include "desktop/box_widget.h"
#include "desktop/root_container.h"
#include "desktop/view.h"
#include "model/app.h"

namespace Pelora::Desktop {

std::vector<QWidget*> DesktopView::focus_chain(QWidget* scope) const
{
    std::vector<QWidget*> chain;
    if (!model_.last_tree || !scope)
        return chain;
    // An open side sheet or modal sheet keeps the focus to itself while it is open.
    QWidget* trap = nullptr;
    if (scope == root_ && floats_)
        if (const std::string path = floats_->focus_trap(); !path.empty())
            trap = outer_of(path);
    auto inside = [&](QWidget* target) {
        return scope->isAncestorOf(target) && (!trap || trap == target || trap->isAncestorOf(target));
    };
    auto walk = [&](auto& self, const RenderNode& node) -> void {
        if (const ViewNode* d = find_node(nodes_, node.path)) {
            // What cannot be seen takes no focus, and neither does anything inside it.
            if (d->collapsed || d->effective_opacity <= 0)
                return;
            QWidget* target = d->controller->focus_target();
            if (target && target->isVisible() && target->isEnabled() && inside(target))
                chain.push_back(target);
        }
        for (const RenderNode& child : node.children)
            self(self, child);
    };
    walk(walk, *model_.last_tree);
    return chain;
}

bool DesktopView::move_focus(QWidget* scope, bool next)
{
    // Widgets leaving and re-entering layouts during a patch list ask for a new focus; the
    // patch list gives the old one back at its end.
    if (applying_)
        return true;
    const std::vector<QWidget*> chain = focus_chain(scope);
    if (chain.empty())
        return true;
    const QWidget* current = QApplication::focusWidget();
    const auto n = static_cast<std::ptrdiff_t>(chain.size());
    std::ptrdiff_t at = -1;
    for (std::ptrdiff_t i = 0; i < n && current; ++i)
        if (chain[i] == current || chain[i]->isAncestorOf(current))
            at = i;
    const std::ptrdiff_t to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    QWidget* target = chain[to];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A focused node scrolls into view, as Qt's own scroll areas do for their children.
    for (QWidget* above = target->parentWidget(); above; above = above->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(above))
            area->ensureWidgetVisible(target);
    return true;
}

bool DesktopView::close_on_escape()
{
    if (!floats_)
        return false;
    const std::string path = floats_->open_side_sheet();
    if (path.empty())
        return false;
    // Exactly the scrim's click, so the model closes the sheet and stays in step with the window.
    auto* scrim = qobject_cast<VBoxWidget*>(floats_->scrim_of(path));
    return scrim && scrim->press();
}

}  // namespace Pelora::Desktop
