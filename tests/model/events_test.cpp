// dispatch and the window geometry calls.

#include <gtest/gtest.h>

#include "model_test_support.h"

namespace Pelora {
namespace {

using Testing::LoadedApp;

// Up to and including 600 is Narrow, above that up to and including 900 is Medium, and wider
// windows have neither state.
TEST(WindowStates, WidthThresholds)
{
    struct Case {
        double width;
        bool narrow;
        bool medium;
    };
    for (const Case& c : {Case{300, true, false}, Case{600, true, false}, Case{600.5, false, true},
                          Case{900, false, true}, Case{901, false, false}}) {
        PApp app;
        // set_width returns whether the states changed. A fresh model has neither state, so 901
        // returns false. That is also why each case needs its own model.
        EXPECT_EQ(app.set_width(c.width), c.narrow || c.medium) << c.width;
        EXPECT_EQ(app.states.count("Narrow") > 0, c.narrow) << c.width;
        EXPECT_EQ(app.states.count("Medium") > 0, c.medium) << c.width;
        EXPECT_FALSE(app.set_width(c.width)) << "same width, no change";
    }
}

// Leaving Narrow clears both the ControlsHidden state and the travel gathered so far. Going back
// to 500 must not bring the hidden controls back.
TEST(WindowStates, WideningDropsHiddenControlsForGood)
{
    PApp app;
    app.set_width(500);
    EXPECT_TRUE(app.set_controls_hidden(true));
    EXPECT_FALSE(app.set_controls_hidden(true));
    app.scroll_by(10);
    EXPECT_TRUE(app.set_width(700));
    EXPECT_EQ(app.states, (std::set<std::string>{"Medium"}));
    EXPECT_EQ(app.scroll_travel, 0);
    EXPECT_TRUE(app.set_width(500));
    EXPECT_EQ(app.states, (std::set<std::string>{"Narrow"}));
}

// Travel adds up until it goes beyond 30 in one direction: 20 + 15 = 35 hides the controls, and
// -30 is not enough to show them until another -1 makes it -31.
TEST(WindowStates, ScrollingHidesAndShowsControlsInNarrowWindows)
{
    PApp app;
    EXPECT_FALSE(app.scroll_by(100)) << "wide windows accumulate nothing";
    EXPECT_EQ(app.scroll_travel, 0);
    app.set_width(400);
    EXPECT_FALSE(app.scroll_by(20));
    EXPECT_TRUE(app.scroll_by(15));
    EXPECT_EQ(app.states.count("ControlsHidden"), 1u);
    EXPECT_EQ(app.scroll_travel, 0);
    EXPECT_FALSE(app.scroll_by(31)) << "already hidden";
    EXPECT_EQ(app.scroll_travel, 0) << "the travel is reset anyway";
    EXPECT_FALSE(app.scroll_by(-30));
    EXPECT_TRUE(app.scroll_by(-1));
    EXPECT_EQ(app.states.count("ControlsHidden"), 0u);
}

TEST(WindowStates, MaximizedAndViewportHeight)
{
    PApp app;
    // The result tells whether the state changed, so a repeated call returns false and needs no
    // render.
    EXPECT_TRUE(app.set_maximized(true));
    EXPECT_FALSE(app.set_maximized(true));
    EXPECT_EQ(app.states.count("Maximized"), 1u);
    EXPECT_TRUE(app.set_maximized(false));
    EXPECT_EQ(app.states.count("Maximized"), 0u);

    EXPECT_FALSE(app.set_viewport_height(500.2)) << "a new height needs no render without viewport heights";
    EXPECT_EQ(app.content_height, 500);
    // Set by hand because this model has no style to build; normally build_tree sets the flag when
    // it meets a viewport height.
    app.has_viewport_heights = true;
    EXPECT_FALSE(app.set_viewport_height(499.5)) << "rounds to 500, unchanged";
    // Halves round away from zero, so 500.5 becomes 501. Comparing rounded values spares a render
    // when the height moves by less than a pixel, as 499.5 did just before.
    EXPECT_TRUE(app.set_viewport_height(500.5));
    EXPECT_EQ(app.content_height, 501);
}

// An event is a kind, a colon and a text. Input is stored under its path before any handler
// matters, while the other kinds here only reach whoever registered for them.
TEST(Dispatch, InputScanAndScanStatus)
{
    PApp app;
    app.dispatch("App/Field", "input:typed");
    EXPECT_EQ(app.input_values.at("App/Field"), "typed") << "stored without a handler";

    std::vector<std::string> seen;
    app.on_input("App/Field", [&](const std::string& text) { seen.push_back("input " + text); });
    app.on_scan("App/Cam", [&](const std::string& text) { seen.push_back("scan " + text); });
    app.set_scan_status_hook([&](const std::string& path, const std::string& text) {
        seen.push_back("status " + path + " " + text);
    });
    // An empty text is a valid input: it replaces "typed" and still calls the handler.
    app.dispatch("App/Field", "input:");
    // Only the first colon separates, so the handler receives "QR:1" whole.
    app.dispatch("App/Cam", "scan:QR:1");
    app.dispatch("App/Cam", "scanstatus:ready");
    // App/Field has an input handler but none for scans, so this event is dropped, as is the
    // unknown kind after it.
    app.dispatch("App/Field", "scan:ignored");
    app.dispatch("App/Field", "bogus");
    app.dispatch("App/Field", "Click");
    EXPECT_EQ(app.input_values.at("App/Field"), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"input ", "scan QR:1", "status App/Cam ready"}));
}

// A value is accepted only if it is among the options and differs from the current selection. Of
// the five events sent after the options are set, only the first "a" and the "b" pass both tests.
TEST(Dispatch, SelectChangesOnlyToOfferedNewValues)
{
    PApp app;
    std::vector<std::string> seen;
    app.on_select("App/C", [&](const std::string& value) { seen.push_back(value); });
    app.dispatch("App/C", "select:a");
    EXPECT_TRUE(app.selections.empty()) << "no options, nothing selected";

    app.set_options("App/C", {{"", "None"}, {"a", "A"}, {"b", "B"}});
    app.dispatch("App/C", "select:");
    EXPECT_TRUE(seen.empty()) << "an absent selection counts as the empty value";
    app.dispatch("App/C", "select:zzz");
    app.dispatch("App/C", "select:a");
    app.dispatch("App/C", "select:a");
    app.dispatch("App/C", "select:b");
    EXPECT_EQ(app.selections.at("App/C"), "b");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

// Holds one target for each way a click can go: a check box, a plain box, a theme item, a button
// inside a list entry, and a button outside that names a list of its own.
constexpr const char* click_style = R"(App << Pelora/Box:
    Tick << Pelora/Check Box
    Plain << Pelora/Box
    Themes << Pelora/Box:
        Bind: "ThemeList"
        Swatch << Pelora/Box
    Rows << Pelora/Box:
        Bind: "List:rows"
        Row << Pelora/Box:
            Delete << Pelora/Button:
                Intent: "list:delete"
    Add << Pelora/Button:
        Intent: "list:add:others"
)";

TEST(Dispatch, CheckBoxTogglesBeforeItsHandlerRuns)
{
    LoadedApp loaded(click_style);
    PApp& app = loaded.app;
    // Check box paths, theme items and list bindings are collected while a tree is built, so a
    // render has to come before the clicks.
    app.render();
    std::vector<bool> seen;
    // The handler reads the state while it runs. The first click therefore records true and the
    // second false; toggling after the handler would swap them.
    app.on_click("App/Tick", [&] { seen.push_back(app.node_states["App/Tick"].count("Checked") > 0); });
    app.dispatch("App/Tick", "click");
    app.dispatch("App/Tick", "click");
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    int plain = 0;
    app.on_click("App/Plain", [&] { ++plain; });
    app.dispatch("App/Plain", "click");
    EXPECT_EQ(plain, 1);
    // count is used because operator[] would create the very entry that must not exist.
    EXPECT_EQ(app.node_states.count("App/Plain"), 0u) << "only check boxes toggle";
}

TEST(Dispatch, ThemeItemClickSelectsAndPersistsTheTheme)
{
    LoadedApp loaded(click_style);
    PApp& app = loaded.app;
    std::vector<std::string> reported;
    app.set_theme_hook([&](const std::string& name) { reported.push_back(name); });
    int clicks = 0;
    app.on_click("App/Themes/Light (u-1)", [&] { ++clicks; });
    app.render();
    app.dispatch("App/Themes/Light (u-1)", "click");
    EXPECT_EQ(app.theme_name, "Light (u-1)");
    EXPECT_EQ(reported, std::vector<std::string>{"Light (u-1)"});
    EXPECT_EQ(clicks, 0) << "a theme item click stops there";

    ASSERT_TRUE(app.remove_theme("Two Dots"));
    // Nothing is rendered between the removal and this click, so it can carry the path of an item
    // from the earlier tree. Such a click has to be ignored quietly.
    app.dispatch("App/Themes/Two Dots", "click");
    EXPECT_EQ(app.theme_name, "Light (u-1)") << "a removed theme does nothing";
    EXPECT_EQ(reported.size(), 1u);
}

// A list handler is chosen by list name, and the general hook is used only when that list has no
// handler. The plain click handler on r2's Delete stays uncalled because the list binding takes
// the click first.
TEST(Dispatch, ListBoundButtonsGoToTheListHandlerOrTheHook)
{
    LoadedApp loaded(click_style);
    PApp& app = loaded.app;
    app.set_list("rows", Testing::entries({"r1", "r2"}));
    app.render();
    std::vector<std::string> seen;
    app.set_list_action_hook([&](const std::string& list, const std::string& item, const std::string& field) {
        seen.push_back("hook " + list + "/" + item + "/" + field);
    });
    int plain_clicks = 0;
    app.on_click("App/Rows/r2/Delete", [&] { ++plain_clicks; });

    app.dispatch("App/Rows/r2/Delete", "click");
    // Add stands outside any entry, so the item is empty and the log reads "hook others//add".
    app.dispatch("App/Add", "click");
    app.on_list_action("rows",
                       [&](const std::string& list, const std::string& item, const std::string& field) {
                           seen.push_back("rows " + list + "/" + item + "/" + field);
                       });
    // The list "rows" now has its own handler, so the hook no longer hears of it.
    app.dispatch("App/Rows/r1/Delete", "click");
    app.on_list_action("others", {});
    app.dispatch("App/Add", "click");  // an empty handler still shadows the hook

    EXPECT_EQ(seen,
              (std::vector<std::string>{"hook rows/r2/delete", "hook others//add", "rows rows/r1/delete"}));
    EXPECT_EQ(plain_clicks, 0);
}

}  // namespace
}  // namespace Pelora
