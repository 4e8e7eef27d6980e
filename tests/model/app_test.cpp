// The model's plain operations: store, node data, lists, timers, http and the theme registry.

#include <gtest/gtest.h>

#include <memory>

#include "layers/resolve.h"
#include "model_test_support.h"

namespace Pelora {
namespace {

using Testing::LoadedApp;

// The two icon and font factors are the ones applied to pixel sizes once the Mobile state is on;
// the style tests rely on 1.25 when they expect a font size of 10 to become 12.5.
TEST(AppOperations, NewModelHasTheScaleFactorsAndNothingElse)
{
    PApp app;
    EXPECT_EQ(app.mobile_icon_scale, 1.5);
    EXPECT_EQ(app.mobile_font_scale, 1.25);
    EXPECT_EQ(app.mobile_scale, 1.25);
    EXPECT_TRUE(app.root.empty());
    EXPECT_TRUE(app.theme_name.empty());
    EXPECT_FALSE(app.last_tree.has_value());
    // A missing key reads as the empty string instead of failing, which fits store_set, where
    // writing an empty string erases the key.
    EXPECT_EQ(app.store_get("missing"), "");
}

// The match is on a layer's whole name at any depth. "Video Title" does not count, a Video nested
// inside a Cell does, and so does a Video declared beside App that App itself never uses.
TEST(AppOperations, MayShowVideosOnlyWithALayerNamedVideoSomewhere)
{
    struct Case {
        const char* text;
        bool videos;
    };
    const Case cases[] = {
        {"App:\n    Row:\n        Cell\n", false},
        {"App:\n    Video Title:\n        Fill: 1\n", false},
        {"App:\n    Row:\n        Cell:\n            Video\n", true},
        {"Video\nClip << Video\nApp:\n    Row\n", true},
    };
    for (const Case& c : cases) {
        PApp app;
        ASSERT_TRUE(app.engine.load_text("app.lyr", c.text, "")) << c.text;
        EXPECT_EQ(app.may_show_videos(), c.videos) << c.text;
    }
    // App holds nothing here, yet the answer is true because the framework's own layers are
    // searched too. A model that loads the framework therefore reports true whatever the app's
    // style contains.
    LoadedApp framework("App << Pelora/Box\n");
    ASSERT_TRUE(framework.loaded);
    EXPECT_TRUE(framework.app.may_show_videos()) << "the framework declares the video kind";
}

// The hook sees erasures as well as writes, so whatever mirrors the store can follow both. An
// erase arrives as the key with an empty value.
TEST(AppOperations, StoreSetStoresErasesAndAlwaysCallsTheHook)
{
    PApp app;
    std::vector<std::pair<std::string, std::string>> calls;
    app.set_store_hook(
        [&](const std::string& key, const std::string& value) { calls.emplace_back(key, value); });
    app.store_set("update.last_check", "42");
    EXPECT_EQ(app.store_get("update.last_check"), "42");
    app.store_set("update.last_check", "");
    // count looks at the map itself, since store_get would return "" both for an erased key and
    // for one stored with an empty value.
    EXPECT_EQ(app.store.count("update.last_check"), 0u);
    EXPECT_EQ(app.store_get("update.last_check"), "");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(std::string("update.last_check"), std::string("42")));
    EXPECT_EQ(calls[1], std::make_pair(std::string("update.last_check"), std::string()));
}

// Each setter writes to a map keyed by node path and needs no layer of that name: this model has
// loaded no style at all. The values wait there until a tree is built.
TEST(AppOperations, NodeDataOperationsWriteTheirMaps)
{
    PApp app;
    app.set_text("App/A", "text");
    app.set_source("App/A", "a.png");
    app.set_href("App/A", "https://a");
    app.set_data("App/A", "payload");
    app.set_height("App/A", 12.5);
    app.set_options("App/C", {{"v1", "One"}, {"v2", "Two"}});
    app.set_selection("App/C", "v2");
    // Pushed values form a sequence of path and value pairs, not a map, so two pushes to the same
    // path are both kept in call order. A setter such as set_text would keep one value per path.
    app.push_value("App/E", "first");
    app.push_value("App/E", "second");
    EXPECT_EQ(app.text_overrides.at("App/A"), "text");
    EXPECT_EQ(app.source_overrides.at("App/A"), "a.png");
    EXPECT_EQ(app.href_overrides.at("App/A"), "https://a");
    EXPECT_EQ(app.data_overrides.at("App/A"), "payload");
    EXPECT_EQ(app.height_overrides.at("App/A"), 12.5);
    EXPECT_EQ(app.options.at("App/C").size(), 2u);
    EXPECT_EQ(app.selections.at("App/C"), "v2");
    ASSERT_EQ(app.pending_values.size(), 2u);
    EXPECT_EQ(app.pending_values[1].second, "second");

    app.hide("App/A");
    EXPECT_EQ(app.hidden.count("App/A"), 1u);
    app.show("App/A");
    EXPECT_EQ(app.hidden.count("App/A"), 0u);
    app.add_state("Mobile");
    EXPECT_EQ(app.states.count("Mobile"), 1u);
}

// The set goes from {Open} to {Checked, Open} and back to {Open}, so toggling one state leaves the
// node's other states alone.
TEST(AppOperations, ToggleStateTwiceRestoresTheSet)
{
    PApp app;
    app.node_states["App/Box"] = {"Open"};
    app.toggle_state("App/Box", "Checked");
    EXPECT_EQ(app.node_states["App/Box"], (std::set<std::string>{"Checked", "Open"}));
    app.toggle_state("App/Box", "Checked");
    EXPECT_EQ(app.node_states["App/Box"], (std::set<std::string>{"Open"}));
    // A path with no entry yet starts from an empty set, so the first toggle turns the state on.
    app.toggle_state("App/New", "Checked");
    EXPECT_EQ(app.node_states["App/New"], (std::set<std::string>{"Checked"}));
}

TEST(AppOperations, SetListStoresAndCallsOnlyItsOwnListener)
{
    PApp app;
    // No listener exists for this name; the list must be stored all the same, because the tree is
    // built from lists and not from listeners.
    app.set_list("quiet", Testing::entries({"a"}));
    EXPECT_EQ(app.lists.at("quiet").size(), 1u);

    std::vector<std::string> seen;
    app.on_list("loud", [&](const std::vector<ListEntry>& list) {
        for (const auto& entry : list)
            seen.push_back(entry.id);
    });
    app.set_list("other", Testing::entries({"x"}));
    EXPECT_TRUE(seen.empty());
    app.set_list("loud", Testing::entries({"b", "c"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(app.lists.at("loud").size(), 2u);

    // A second on_list for the same name takes the place of the first. The empty list that follows
    // must still reach the listener and stay stored as an empty entry; at() would throw if the key
    // had been erased.
    app.on_list("loud", [&](const std::vector<ListEntry>&) { seen.push_back("replaced"); });
    app.set_list("loud", {});
    EXPECT_EQ(seen.back(), "replaced");
    EXPECT_TRUE(app.lists.at("loud").empty());
}

// The callable holds a copy of token, so use_count shows whether it is still alive: 2 while
// something keeps it, 1 once it is gone.
TEST(AppOperations, AfterPassesToTheTimerHookOrDropsTheCallable)
{
    PApp app;
    auto token = std::make_shared<int>(0);
    app.after(10, [token] {});
    EXPECT_EQ(token.use_count(), 1) << "without timer_hook the callable is dropped";

    std::vector<int> delays;
    std::function<void()> kept;
    app.set_timer_hook([&](int ms, std::function<void()> callable) {
        delays.push_back(ms);
        // The callable is moved out of the hook and run later, as a real timer would do, so it
        // must own what it uses.
        kept = std::move(callable);
    });
    app.after(250, [token] { ++*token; });
    // An empty callable never reaches the hook, which is why delays holds just the 250. The braces
    // in the check below build a vector with the one element 250, not 250 elements.
    app.after(5, {});
    ASSERT_EQ(delays, std::vector<int>{250});
    kept();
    EXPECT_EQ(*token, 1);
}

TEST(AppOperations, HttpWithoutHookAnswersAtOnce)
{
    PApp app;
    HttpResponse got;
    // 99 differs from the expected status, so reading 0 afterwards proves that the completion ran,
    // and ran before http returned.
    got.status = 99;
    app.http(HttpRequest{"GET", "http://localhost/", {}, {}, {}}, [&](const HttpResponse& r) { got = r; });
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.body, "");
    EXPECT_EQ(got.error, "no http handler installed");
    app.http(HttpRequest{}, {});  // an empty completion is simply not called

    HttpRequest sent;
    // This hook calls done before it returns, so got is already filled when the checks below run.
    // A hook that answered later would need them to wait.
    app.set_http_hook([&](const HttpRequest& request, PApp::HttpCompletion done) {
        sent = request;
        done(HttpResponse{200, "ok", ""});
    });
    app.http(HttpRequest{"POST", "http://localhost/x", {{"A", "1"}}, "body", "text/plain"},
             [&](const HttpResponse& r) { got = r; });
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, "body");
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "ok");
}

TEST(AppOperations, HandlersAndHooksReplaceEarlierOnes)
{
    PApp app;
    auto first = std::make_shared<int>(0);
    app.on_click("App/B", [first] {});
    app.set_render_hook([first] {});
    // One reference is the local variable, one sits in the click handler and one in the render
    // hook.
    EXPECT_EQ(first.use_count(), 3);
    int calls = 0;
    app.on_click("App/B", [&] { ++calls; });
    app.set_render_hook([&] { ++calls; });
    EXPECT_EQ(first.use_count(), 1) << "the replaced callables are destroyed";
    app.click_handlers.at("App/B")();
    app.render_hook();
    EXPECT_EQ(calls, 2);
}

// Theme registry.

std::string primary_in_tree(PApp& app)
{
    // Reads the colour from the engine's layer tree and not from the theme registry, so it shows
    // whether a palette was really applied. A missing Theme layer, a missing Primary attribute and
    // an attribute without text all come back as an empty string.
    auto* theme = app.engine.find_layer("Theme");
    auto* primary = theme ? theme->find_attribute("Primary") : nullptr;
    if (!primary)
        return {};
    auto text = Layers::text_under(*primary, {});
    return text ? *text : std::string();
}

TEST(AppThemes, SelectThemeAppliesAndReportsOnlyChanges)
{
    LoadedApp loaded("");
    PApp& app = loaded.app;
    ASSERT_TRUE(loaded.loaded);
    std::vector<std::string> reported;
    app.set_theme_hook([&](const std::string& name) { reported.push_back(name); });

    // An unknown name must leave both the active name and the palette as they were.
    EXPECT_FALSE(app.select_theme("Nope"));
    EXPECT_EQ(app.theme_name, "Dark (tester)");
    EXPECT_EQ(primary_in_tree(app), "#ff111111");

    EXPECT_TRUE(app.select_theme("Light (u-1)"));
    EXPECT_EQ(app.theme_name, "Light (u-1)");
    EXPECT_EQ(primary_in_tree(app), "#ffffffff");

    // Re-selecting the active theme writes its palette again but reports nothing.
    app.engine.find_layer("Theme")->find_attribute("Primary")->set_value(std::string("#ff123456"));
    EXPECT_TRUE(app.select_theme("Light (u-1)"));
    EXPECT_EQ(primary_in_tree(app), "#ffffffff");
    // Of the three select calls only the middle one changed the name, so the hook has run once.
    EXPECT_EQ(reported, std::vector<std::string>{"Light (u-1)"});
}

TEST(AppThemes, RemoveThemeKeepsOneAndMovesTheActiveOne)
{
    LoadedApp loaded("");
    PApp& app = loaded.app;
    std::vector<std::string> reported;
    app.set_theme_hook([&](const std::string& name) { reported.push_back(name); });
    ASSERT_EQ(app.themes.size(), 3u);

    EXPECT_FALSE(app.remove_theme("Nope"));
    // The same call changes theme_name to "Light (u-1)", so the removal has to work with the name
    // as it was on entry.
    EXPECT_TRUE(app.remove_theme(app.theme_name)) << "passing the active name itself must work";
    EXPECT_EQ(app.themes.count("Dark (tester)"), 0u);
    EXPECT_EQ(app.theme_name, "Light (u-1)") << "the first other theme in name order";
    EXPECT_EQ(primary_in_tree(app), "#ffffffff");
    EXPECT_EQ(reported, std::vector<std::string>{"Light (u-1)"});

    // Removing an inactive theme changes neither the active name nor the palette, so the hook
    // stays silent.
    EXPECT_TRUE(app.remove_theme("Two Dots"));
    EXPECT_EQ(app.theme_name, "Light (u-1)");
    EXPECT_FALSE(app.remove_theme("Light (u-1)")) << "the last theme stays";
    EXPECT_EQ(app.themes.size(), 1u);
    EXPECT_EQ(reported.size(), 1u);
}

TEST(AppThemes, AddThemeRegistersAndReappliesTheActiveOne)
{
    LoadedApp loaded("");
    PApp& app = loaded.app;
    int reported = 0;
    app.set_theme_hook([&](const std::string&) { ++reported; });

    // Without a publisher the registry name is the plain JSON key. With one it becomes "name
    // (publisher)", which is how the "Dark" entry below lands on the active "Dark (tester)".
    EXPECT_EQ(app.add_theme("{\"Sea\": {\"Primary\": \"#ff0000aa\"}}"), "Sea");
    EXPECT_EQ(app.themes.count("Sea"), 1u);
    EXPECT_EQ(primary_in_tree(app), "#ff111111") << "a new inactive theme is not applied";

    EXPECT_EQ(
        app.add_theme("{\"Dark\": {\"_meta\": {\"publisher\": \"tester\"}, \"Primary\": \"#ff010203\"}}"),
        "Dark (tester)");
    // The new entry replaces the active theme, so its palette is written at once. The name stays
    // the same, so the hook is not called.
    EXPECT_EQ(primary_in_tree(app), "#ff010203");
    EXPECT_EQ(app.theme_name, "Dark (tester)");
    EXPECT_EQ(reported, 0);

    for (const char* bad : {"", "nonsense", "{}", "[]", "[{\"Primary\": \"#ff000000\"}]", "null", "42"})
        EXPECT_EQ(app.add_theme(bad), "") << bad;
    // Three themes at the start plus "Sea" make four; the second add replaced an entry and the
    // rejected texts added none.
    EXPECT_EQ(app.themes.size(), 4u);
}

TEST(AppThemes, ApplyThemeWithoutThemeLayerChangesNothing)
{
    PApp app;
    Layers::Theme theme;
    theme.name = "Solo";
    app.apply_theme(theme);  // no layer "Theme": nothing to write, nothing to fail
    // Applying a theme must not create the layer it failed to find.
    EXPECT_EQ(app.engine.find_layer("Theme"), nullptr);
}

}  // namespace
}  // namespace Pelora
