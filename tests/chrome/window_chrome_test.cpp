/*
 * Drives the window chrome through a loaded application model: each test installs the chrome,
 * sends clicks to nodes by path, and inspects the result. Most checks render a new tree and look
 * for a node in it, where absence means hidden. Others read the model's hidden set, text overrides
 * and node states directly, which also works for parts inside a closed pane. The styles and themes
 * come from test fixtures, so the expected fills are fixed here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chrome/demo_setup.h"
#include "chrome/window_chrome.h"
#include "model/app.h"

namespace Pelora {
namespace {

const std::string fixtures = std::string(PELORA_FIXTURES) + "/chrome";
const std::string window = "App/Demo Window";
const std::string titlebar_tabs = window + "/Titlebar/Right Tabs";
const std::string menu = window + "/Settings Menu";
const std::string dialog = "App/Theme Directories Dialog";
// The two fills tell an idle tab from a selected one, so the tests can see the Selected state
// through the computed style.
const std::string tab_fill = "#ff000000";
const std::string selected_tab_fill = "#ffffffff";

// Depth-first search by full path. The result points into the tree passed in and is valid only as
// long as that tree.
const RenderNode* find_node(const RenderNode& node, const std::string& path)
{
    if (node.path == path)
        return &node;
    for (const auto& child : node.children)
        if (const RenderNode* found = find_node(child, path))
            return found;
    return nullptr;
}

class ChromeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // model that failed to load.
        ASSERT_TRUE(
            app.load(fixtures + "/framework/themes", fixtures + "/framework", "", {fixtures + "/app"}));
    }

    // Renders and answers the node of that path in the new tree, or null when it is not shown.
    const RenderNode* rendered(const std::string& path)
    {
        // Renders on every call, so a pointer from an earlier call should be used before the next
        // one.
        app.render();
        return app.last_tree ? find_node(*app.last_tree, path) : nullptr;
    }

    std::string fill_of(const std::string& path)
    {
        const RenderNode* node = rendered(path);
        // The placeholder equals neither expected fill, so a missing node fails the comparison
        // with a readable message instead of dereferencing null.
        return node ? node->style->fill : "(not rendered)";
    }

    PApp app;
};

TEST_F(ChromeTest, DemoSetupShowsTheApplicationPaneAndSettingsTabSwapsIt)
{
    demo_setup(app);
    EXPECT_EQ(app.root, "App");
    EXPECT_NE(rendered(window + "/App Pane"), nullptr);
    EXPECT_EQ(rendered(menu), nullptr);
    EXPECT_EQ(fill_of(titlebar_tabs + "/App Tab"), selected_tab_fill);
    EXPECT_EQ(fill_of(titlebar_tabs + "/Settings Tab"), tab_fill);

    // Clicking one tab must do four things: hide the old pane, show the new one, and change the
    // fill of both tabs.
    app.dispatch(titlebar_tabs + "/Settings Tab", "click");
    EXPECT_EQ(rendered(window + "/App Pane"), nullptr);
    EXPECT_NE(rendered(menu), nullptr);
    EXPECT_EQ(fill_of(titlebar_tabs + "/App Tab"), tab_fill);
    EXPECT_EQ(fill_of(titlebar_tabs + "/Settings Tab"), selected_tab_fill);

    app.dispatch(titlebar_tabs + "/App Tab", "click");
    EXPECT_NE(rendered(window + "/App Pane"), nullptr);
    EXPECT_EQ(rendered(menu), nullptr);
}

TEST_F(ChromeTest, SidebarSwitchesSettingsPanesAndTheThemeTabIsMarked)
{
    demo_setup(app);
    app.dispatch(titlebar_tabs + "/Settings Tab", "click");
    EXPECT_NE(rendered(menu + "/App Settings"), nullptr);
    EXPECT_EQ(rendered(menu + "/Appearance Settings"), nullptr);
    EXPECT_EQ(fill_of(menu + "/Sidebar/App Tab"), selected_tab_fill);

    app.dispatch(menu + "/Sidebar/Appearance Tab", "click");
    EXPECT_EQ(rendered(menu + "/App Settings"), nullptr);
    EXPECT_EQ(fill_of(menu + "/Sidebar/App Tab"), tab_fill);
    EXPECT_EQ(fill_of(menu + "/Sidebar/Appearance Tab"), selected_tab_fill);
    // The theme tab is marked although nothing clicked it, so it has to be selected from the
    // start.
    EXPECT_EQ(fill_of(menu + "/Appearance Settings/Appearance Tabs/Theme Tab"), selected_tab_fill);
}

TEST_F(ChromeTest, ThemeDirectoriesDialogShowsEmptyStateOrTheList)
{
    demo_setup(app);
    EXPECT_EQ(rendered(dialog), nullptr);

    // The settings menu has not been opened here; dispatch reaches the button by its path, whether
    // or not it is on screen.
    app.dispatch(menu + "/Appearance Settings/Theme Bar/Manage Theme Directories Button", "click");
    ASSERT_NE(rendered(dialog), nullptr);
    EXPECT_EQ(rendered(dialog + "/Body/Source List"), nullptr);
    EXPECT_NE(rendered(dialog + "/Body/Empty State"), nullptr);

    // The list gets one entry, made of a key and its values. The key becomes a path segment of the
    // item's node, slashes included, which is why the label below is found under
    // "dir:/themes/mine".
    app.set_list("themeSources", {{"dir:/themes/mine", {{"label", "mine"}}}});
    const RenderNode* list = rendered(dialog + "/Body/Source List");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->children.size(), 1u);
    const RenderNode* label = find_node(*list, dialog + "/Body/Source List/dir:/themes/mine/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "mine");
    EXPECT_EQ(rendered(dialog + "/Body/Empty State"), nullptr);

    // Emptying the list must bring the empty state back while the dialog stays open.
    app.set_list("themeSources", {});
    EXPECT_EQ(rendered(dialog + "/Body/Source List"), nullptr);
    EXPECT_NE(rendered(dialog + "/Body/Empty State"), nullptr);

    app.dispatch(dialog + "/Titlebar/Exit Button", "click");
    EXPECT_EQ(rendered(dialog), nullptr);
}

TEST_F(ChromeTest, LearnMoreOpensTheCustomThemesPage)
{
    demo_setup(app);
    const std::string button = dialog + "/Body/Empty State/Learn More Button";
    app.dispatch(button, "click");  // no hook installed: nothing to call, nothing breaks

    std::vector<std::string> opened;
    // The hook holds `opened` by reference, so it must not be called once the vector is gone.
    app.set_open_url_hook([&opened](const std::string& url) { opened.push_back(url); });
    app.dispatch(button, "click");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::string(PELORA_DOCS_HOST) + "/pelora/docs/custom-themes");
    EXPECT_EQ(custom_themes_page_url(), opened[0]);
}

TEST_F(ChromeTest, InstallsTheUpdateDialog)
{
    demo_setup(app);
    // Without a manifest URL the dialog stays hidden and its check button is taken away.
    EXPECT_EQ(rendered("App/Update Dialog"), nullptr);
    const std::string section = menu + "/App Settings/Version Section";
    // Read from the hidden set because the settings menu is closed: not finding the button in the
    // tree would prove nothing.
    EXPECT_TRUE(app.hidden.count(section + "/Actions/Check Updates Button"));
    EXPECT_EQ(app.text_overrides[section + "/Current Version"], "Development Build");
}

TEST_F(ChromeTest, ExtraTabsJoinBothTabRows)
{
    // The root is set by hand because this test calls install_chrome directly instead of
    // demo_setup.
    app.root = "App";
    auto tabs = install_chrome(app, "App", "Demo Window", {{"Help Tab", "Help Pane"}},
                               {{"Privacy Tab", "Privacy Settings"}});
    // The App and Settings tabs plus the extra Help tab make three.
    ASSERT_EQ(tabs->entries().size(), 3u);
    EXPECT_EQ(tabs->current(), titlebar_tabs + "/App Tab");
    EXPECT_TRUE(app.hidden.count(window + "/Help Pane"));
    EXPECT_TRUE(app.hidden.count(menu + "/Privacy Settings"));

    // One click must hide both built-in panes, not just the one that was showing.
    app.dispatch(titlebar_tabs + "/Help Tab", "click");
    EXPECT_FALSE(app.hidden.count(window + "/Help Pane"));
    EXPECT_TRUE(app.hidden.count(window + "/App Pane"));
    EXPECT_TRUE(app.hidden.count(menu));

    // The sidebar keeps its own selection: its tab switches panes even while the title bar shows
    // Help.
    app.dispatch(menu + "/Sidebar/Privacy Tab", "click");
    EXPECT_FALSE(app.hidden.count(menu + "/Privacy Settings"));
    EXPECT_TRUE(app.hidden.count(menu + "/App Settings"));
    EXPECT_TRUE(app.node_states[menu + "/Sidebar/Privacy Tab"].count("Selected"));
}

}  // namespace
}  // namespace Pelora
