/*
 * Keeps a list of tab and pane paths and moves one selection between them by toggling states and
 * pane visibility in the model. Creation registers the tabs, connects their clicks to selection
 * and then selects the first, so later clicks follow the same path as the initial choice.
 */
#include "chrome/window_tabs.h"

#include "model/app.h"

namespace Pelora {

namespace {
const std::string selected_state = "Selected";
}  // namespace

std::shared_ptr<WindowTabs> WindowTabs::create(PApp& model, const std::vector<TabDefinition>& definitions,
                                               const std::string& tabs_root, const std::string& panes_root)
{
    auto tabs = std::make_shared<WindowTabs>(model);
    for (const auto& definition : definitions)
        tabs->add(tabs_root + "/" + definition.tab, panes_root + "/" + definition.pane, selected_state);
    // Handlers are attached only after the whole list is registered, and the selection below needs
    // that list to hide the other tabs' panes.
    for (const auto& definition : definitions) {
        const std::string tab_path = tabs_root + "/" + definition.tab;
        model.on_click(tab_path, [tabs, tab_path] { tabs->select(tab_path); });
    }
    // Without definitions this names no entry, so nothing is selected.
    tabs->select(tabs_root + "/" + (definitions.empty() ? std::string() : definitions.front().tab));
    return tabs;
}

void WindowTabs::add(const std::string& tab_path, const std::string& pane_path, const std::string& state)
{
    // Updating in place keeps one entry per tab path, which the lookup by path relies on.
    for (auto& entry : entries_) {
        if (entry.tab_path == tab_path) {
            entry.pane_path = pane_path;
            entry.state = state;
            return;
        }
    }
    entries_.push_back({tab_path, pane_path, state});
}

// The pointer refers into the vector, so it must not be kept across a call that adds an entry.
const WindowTabs::Entry* WindowTabs::find(const std::string& tab_path) const
{
    for (const auto& entry : entries_)
        if (entry.tab_path == tab_path)
            return &entry;
    return nullptr;
}

void WindowTabs::select(const std::string& tab_path)
{
    const Entry* chosen = find(tab_path);
    if (tab_path == current_ || !chosen)
        return;
    // On the first selection the current path is empty and normally matches no entry, so there is
    // no old state to clear.
    if (const Entry* old = find(current_))
        model_.toggle_state(old->tab_path, old->state);
    model_.toggle_state(chosen->tab_path, chosen->state);
    previous_ = current_;
    current_ = tab_path;
    // Hiding first and showing second lets two tabs share one pane.
    for (const auto& entry : entries_)
        if (entry.tab_path != tab_path)
            model_.hide(entry.pane_path);
    for (const auto& entry : entries_)
        if (entry.tab_path == tab_path)
            model_.show(entry.pane_path);
}

}  // namespace Pelora
