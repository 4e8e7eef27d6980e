/*
 * Tests a tab control that keeps its results in an app model. Each test builds the control from
 * pairs of tab and pane names under two root paths, then drives it by dispatched clicks or by
 * direct calls. The outcome is read from the model's node states, hidden set and click handlers,
 * and from the control's own entries, current path and previous path. The click handlers stored in
 * the model also own the control, so its lifetime follows theirs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chrome/window_tabs.h"
#include "model/app.h"

namespace Pelora {
namespace {

// Looks the path up without inserting it, so a node with no entry reads as unselected and the
// tests that compare node_states are not disturbed.
bool selected(const PApp& app, const std::string& path)
{
    auto it = app.node_states.find(path);
    return it != app.node_states.end() && it->second.count("Selected") > 0;
}

bool hidden(const PApp& app, const std::string& path)
{
    return app.hidden.count(path) > 0;
}

TEST(WindowTabs, CreateSelectsTheFirstTab)
{
    PApp app;
    auto tabs = WindowTabs::create(app, {{"One", "Pane One"}, {"Two", "Pane Two"}}, "R/Tabs", "R/Panes");
    ASSERT_EQ(tabs->entries().size(), 2u);
    EXPECT_EQ(tabs->entries()[1].tab_path, "R/Tabs/Two");
    EXPECT_EQ(tabs->entries()[1].pane_path, "R/Panes/Pane Two");
    // An entry's state is the name of the state its tab gets when selected, not its present
    // condition: this tab is not selected, as the checks below show.
    EXPECT_EQ(tabs->entries()[1].state, "Selected");
    EXPECT_EQ(tabs->current(), "R/Tabs/One");
    EXPECT_EQ(tabs->previous(), "");
    EXPECT_TRUE(selected(app, "R/Tabs/One"));
    EXPECT_FALSE(selected(app, "R/Tabs/Two"));
    EXPECT_FALSE(hidden(app, "R/Panes/Pane One"));
    EXPECT_TRUE(hidden(app, "R/Panes/Pane Two"));
    EXPECT_EQ(app.click_handlers.count("R/Tabs/One"), 1u);
    EXPECT_EQ(app.click_handlers.count("R/Tabs/Two"), 1u);
}

TEST(WindowTabs, ThreeTabsSelectingTheSecondByClick)
{
    PApp app;
    auto tabs = WindowTabs::create(app, {{"A", "PA"}, {"B", "PB"}, {"C", "PC"}}, "T", "P");
    app.dispatch("T/B", "click");
    EXPECT_TRUE(hidden(app, "P/PA"));
    EXPECT_FALSE(hidden(app, "P/PB"));
    // This pane was hidden at creation and belongs to neither tab of the switch, so it must stay
    // hidden.
    EXPECT_TRUE(hidden(app, "P/PC"));
    EXPECT_FALSE(selected(app, "T/A"));
    EXPECT_TRUE(selected(app, "T/B"));
    EXPECT_FALSE(selected(app, "T/C"));
    EXPECT_EQ(tabs->current(), "T/B");
    EXPECT_EQ(tabs->previous(), "T/A");

    app.dispatch("T/C", "click");
    EXPECT_TRUE(hidden(app, "P/PB"));
    EXPECT_FALSE(hidden(app, "P/PC"));
    EXPECT_FALSE(selected(app, "T/B"));
    EXPECT_TRUE(selected(app, "T/C"));
    EXPECT_EQ(tabs->previous(), "T/B");
}

TEST(WindowTabs, ClickingTheSelectedTabChangesNothing)
{
    PApp app;
    auto tabs = WindowTabs::create(app, {{"A", "PA"}, {"B", "PB"}}, "T", "P");
    app.dispatch("T/B", "click");
    // Showing the other pane by hand proves that a repeated click runs no hide/show pass either.
    app.show("P/PA");
    // These are copies, so the second click cannot change what it is compared with.
    const auto states = app.node_states;
    const auto hidden_before = app.hidden;
    app.dispatch("T/B", "click");
    EXPECT_EQ(app.node_states, states);
    EXPECT_EQ(app.hidden, hidden_before);
    EXPECT_EQ(tabs->current(), "T/B");
    // Had the repeated click counted as a switch, the previous tab would now be T/B.
    EXPECT_EQ(tabs->previous(), "T/A");
}

TEST(WindowTabs, DuplicateDefinitionsKeepTheLaterPane)
{
    PApp app;
    // Three definitions give two entries: the second A takes over the slot of the first, so A
    // stays at index 0, before B.
    auto tabs = WindowTabs::create(app, {{"A", "First"}, {"B", "PB"}, {"A", "Second"}}, "T", "P");
    ASSERT_EQ(tabs->entries().size(), 2u);
    EXPECT_EQ(tabs->entries()[0].tab_path, "T/A");
    EXPECT_EQ(tabs->entries()[0].pane_path, "P/Second");
    EXPECT_FALSE(hidden(app, "P/Second"));
    EXPECT_FALSE(hidden(app, "P/First"));  // no longer registered, so never touched
    app.dispatch("T/B", "click");
    EXPECT_TRUE(hidden(app, "P/Second"));
    EXPECT_FALSE(hidden(app, "P/First"));
}

TEST(WindowTabs, UnknownTabsAndNoDefinitionsDoNothing)
{
    PApp app;
    auto empty = WindowTabs::create(app, {}, "T", "P");
    EXPECT_TRUE(empty->entries().empty());
    EXPECT_EQ(empty->current(), "");
    EXPECT_TRUE(app.node_states.empty());
    EXPECT_TRUE(app.hidden.empty());
    EXPECT_TRUE(app.click_handlers.empty());

    auto tabs = WindowTabs::create(app, {{"A", "PA"}}, "T", "P");
    const auto states = app.node_states;
    // A path with no entry must not clear the current selection on its way to doing nothing.
    tabs->select("T/Missing");
    EXPECT_EQ(tabs->current(), "T/A");
    EXPECT_EQ(app.node_states, states);
}

TEST(WindowTabs, AddReplacesOrAppendsAndSelectUsesTheEntryState)
{
    PApp app;
    auto tabs = WindowTabs::create(app, {{"A", "PA"}}, "T", "P");
    tabs->add("T/B", "P/Old", "Selected");
    tabs->add("T/B", "P/PB", "Active");
    ASSERT_EQ(tabs->entries().size(), 2u);
    EXPECT_EQ(tabs->entries()[1].pane_path, "P/PB");
    tabs->select("T/B");
    EXPECT_FALSE(selected(app, "T/A"));
    // Comparing the whole set shows that the replacing add also replaced the state name: Active is
    // there and Selected is not.
    EXPECT_EQ(app.node_states["T/B"], std::set<std::string>{"Active"});
    EXPECT_TRUE(hidden(app, "P/PA"));
    EXPECT_FALSE(hidden(app, "P/PB"));
}

TEST(WindowTabs, SharedPaneStaysShown)
{
    PApp app;
    auto tabs = WindowTabs::create(app, {{"A", "Shared"}, {"B", "Shared"}, {"C", "PC"}}, "T", "P");
    // The tab being left and the tab being entered name the same pane, so showing it must win over
    // hiding it.
    app.dispatch("T/B", "click");
    EXPECT_FALSE(hidden(app, "P/Shared"));
    EXPECT_TRUE(hidden(app, "P/PC"));
}

TEST(WindowTabs, HandlersKeepTheControlAlive)
{
    PApp app;
    std::weak_ptr<WindowTabs> weak;
    {
        auto tabs = WindowTabs::create(app, {{"A", "PA"}, {"B", "PB"}}, "T", "P");
        weak = tabs;
    }
    ASSERT_FALSE(weak.expired());
    app.dispatch("T/B", "click");
    EXPECT_TRUE(selected(app, "T/B"));
    // The handlers hold the last owning pointers, so dropping them must destroy the control; a
    // control that owned itself would not expire here.
    app.click_handlers.clear();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace Pelora
