#pragma once

// A tab control over style-defined nodes: clicking a tab marks it "Selected" and shows its pane
// while hiding the panes of the other tabs. It creates no widgets; it only drives the model.

#include <memory>
#include <string>
#include <vector>

namespace Pelora {

class PApp;

// A tab as the caller names it: the tab node's and the pane node's names below their roots.
struct TabDefinition {
    std::string tab;
    std::string pane;
};

class WindowTabs {
public:
    struct Entry {
        std::string tab_path;
        std::string pane_path;
        std::string state;
    };

    // Registers every tab, installs a click handler per tab (each holding a shared reference to
    // the returned object, which is what keeps it alive) and selects the first tab.
    static std::shared_ptr<WindowTabs> create(PApp& model, const std::vector<TabDefinition>& definitions,
                                              const std::string& tabs_root, const std::string& panes_root);

    // Appends an entry, or replaces the pane and state of the entry with this tab path.
    void add(const std::string& tab_path, const std::string& pane_path, const std::string& state);

    // Moves the state to this tab and shows only its pane; nothing for the current or an unknown tab.
    void select(const std::string& tab_path);

    const std::vector<Entry>& entries() const { return entries_; }
    const std::string& current() const { return current_; }
    const std::string& previous() const { return previous_; }

    explicit WindowTabs(PApp& model) : model_(model) {}
    WindowTabs(const WindowTabs&) = delete;
    WindowTabs& operator=(const WindowTabs&) = delete;

private:
    const Entry* find(const std::string& tab_path) const;

    PApp& model_;
    std::vector<Entry> entries_;
    std::string previous_;
    std::string current_;
};

}  // namespace Pelora
