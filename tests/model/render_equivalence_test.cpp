// render() brings the previous tree up to date in place. Whatever the model's data does between
// renders, its patches and its tree must be exactly those of a fresh evaluation compared with the
// previous tree.

#include <gtest/gtest.h>

#include <random>

#include "model/diff.h"
#include "model_test_support.h"

namespace Pelora {
namespace {

using Testing::expect_same;
using Testing::expect_same_patch;
using Testing::LoadedApp;

// The templates under "Rows" and "Themes" repeat per entry, so paths below them contain entry ids,
// as in "App/Rows/r2/Name". "Nested" puts a second list inside each row, so one change to "inner"
// reaches every row at once.
constexpr const char* style = R"(App << Pelora/Box:
    Title << Pelora/Text:
        Text: "title" @Narrow: "narrow title"
        Bind: "ActiveThemeName"
    Tick << Pelora/Check Box:
        Fill: #000001 @Checked: #000002
        Label << Pelora/Text:
            Text: "tick"
    Pick << Pelora/Combo Box
    Panel << Pelora/Box:
        Size.Height Viewport: 0.5
        Visible: 1 @Narrow: 0
        Inner << Pelora/Text
    Rows << Pelora/Box:
        Bind: "List:rows"
        Row << Pelora/Box:
            Fill: #000010 @First: #000020 @Last: #000030 @Done: #000040
            Bind: "State:Done:done"
            Name << Pelora/Text:
                Bind: "Field:name"
            Shot << Pelora/Image:
                Bind: "Field:shot"
            Open << Pelora/Button:
                Intent: "list:open"
            Nested << Pelora/Box:
                Bind: "List:inner"
                Cell << Pelora/Text:
                    Bind: "Field:name"
        Gap << Pelora/Text:
            Visible: 1 @Narrow: 0
    Themes << Pelora/Box:
        Bind: "ThemeList"
        Swatch << Pelora/Box:
            Name << Pelora/Text:
                Bind: "ThemeName"
    Add << Pelora/Button:
        Intent: "list:add:rows"
)";

// One model plays both parts: it renders, then evaluates the same data again with build_tree().
// Whatever render() left behind that the checks need must therefore be copied before build_tree()
// runs.
TEST(RenderEquivalence, RandomChangesMatchAFreshEvaluation)
{
    LoadedApp loaded(style);
    PApp& app = loaded.app;
    // The fixed seed makes a failing step number reproducible. Adding or removing a single pick()
    // call shifts every later draw and so changes the whole run.
    std::mt19937 random(20261220);
    // Gives 0 to n - 1; n must be above zero because it is the divisor.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto random_list = [&](int max) {
        std::vector<ListEntry> list;
        // The + 1 makes max itself reachable: random_list(6) gives 0 to 6 entries, so empty lists
        // occur too.
        const int n = pick(max + 1);
        for (int i = 0; i < n; ++i) {
            // Few distinct ids, so lists repeat ids and sometimes collide with separator names.
            std::string id =
                pick(12) == 0 ? "r" + std::to_string(pick(3)) + ":sep" : "r" + std::to_string(pick(9));
            ListEntry entry{id, {{"name", "n" + std::to_string(pick(4))}}};
            // Half the entries get no "done" at all, which keeps a missing field apart from one
            // holding "0".
            if (pick(2))
                entry.fields["done"] = pick(2) ? "1" : "0";
            if (pick(3) == 0)
                entry.fields["shot"] = "s.png";
            list.push_back(std::move(entry));
        }
        return list;
    };
    // Ids run from r0 to r8 and change with the list, so a path such as "App/Rows/r3/Nested" may
    // name no current node when a change is applied to it.
    const std::vector<std::string> paths = {
        "App/Title",   "App/Tick",         "App/Tick/Label",  "App/Panel", "App/Rows",
        "App/Rows/r1", "App/Rows/r2/Name", "App/Rows/r1:sep", "App/Pick",  "App/Rows/r3/Nested"};
    app.set_list("rows", random_list(6));
    // The loop dereferences last_tree before its own render(), so one render has to come first.
    app.render();
    int seen[5] = {};

    for (int step = 0; step < 400; ++step) {
        const std::string& path = paths[pick(static_cast<int>(paths.size()))];
        switch (pick(12)) {
        case 0:
            app.set_list("rows", random_list(6));
            break;
        case 1:
            app.set_list("inner", random_list(3));
            break;
        case 2:
            app.set_text(path, "text " + std::to_string(pick(3)));
            break;
        case 3:
            pick(2) ? app.hide(path) : app.show(path);
            break;
        case 4:
            app.toggle_state(path, pick(2) ? "Checked" : "Narrow");
            break;
        case 5:
            app.set_width(pick(2) ? 500 : 1000);
            break;
        case 6:
            app.select_theme(pick(2) ? "Light (u-1)" : "Dark (tester)");
            break;
        case 7:
            app.set_options("App/Pick", {{"a", "A"}, {std::to_string(pick(3)), "B"}});
            break;
        case 8:
            // The number is drawn separately from the one in set_options(), so the selection may
            // or may not match a current option.
            app.dispatch("App/Pick", "select:" + std::to_string(pick(3)));
            break;
        case 9:
            app.set_viewport_height(400 + pick(3));
            break;
        case 10:
            app.push_value(path, "v");
            break;
        // Only 11 lands here. The field is written straight into the stored entry without a setter
        // call, so render() has to notice the change from the data itself.
        default:
            if (!app.lists["rows"].empty())
                app.lists["rows"][0].fields["name"] = "edited " + std::to_string(pick(3));
            break;
        }
        // This must be a copy: render() overwrites the old tree, and the Differ below still needs
        // it.
        const RenderNode previous = *app.last_tree;
        auto patches = app.render();
        // Copies again, because build_tree() refills these members on the same model.
        const auto bindings = app.list_bindings;
        const auto checkboxes = app.checkbox_paths;
        const auto theme_items = app.theme_items;
        const bool viewport = app.has_viewport_heights;

        RenderNode fresh = app.build_tree();
        std::vector<RenderPatch> expected;
        Differ(expected).compare(previous, fresh);
        const std::string where = "step " + std::to_string(step);
        expect_same(*app.last_tree, fresh, where);
        std::size_t structural = 0;
        // Pushed values follow the tree changes and have no counterpart in a tree comparison. With
        // two updates and then one SetValue, structural stops at 2, and only those two are
        // compared.
        while (structural < patches.size() && patches[structural].op != RenderPatch::SetValue)
            ++structural;
        // Fatal on purpose, since the loop below indexes patches by the size of expected.
        ASSERT_EQ(structural, expected.size()) << where;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            expect_same_patch(patches[i], expected[i], where, i);
        }
        EXPECT_EQ(app.list_bindings.size(), bindings.size()) << where;
        // Equal sizes plus every key found means both maps hold the same keys.
        for (const auto& [key, binding] : bindings) {
            ASSERT_EQ(app.list_bindings.count(key), 1u) << where << " " << key;
            EXPECT_EQ(app.list_bindings.at(key).item, binding.item) << where;
        }
        EXPECT_EQ(app.checkbox_paths, checkboxes) << where;
        EXPECT_EQ(app.theme_items, theme_items) << where;
        EXPECT_EQ(app.has_viewport_heights, viewport) << where;
        for (const auto& patch : patches)
            ++seen[patch.op];
        // Stops at the first bad step, also when a helper recorded the failure, so later steps
        // don't bury it.
        if (HasFailure())
            return;
    }
    // The run must have exercised every kind of patch for the comparison to mean something.
    for (int op = 0; op < 5; ++op)
        EXPECT_GT(seen[op], 5) << "patch kind " << op;
}

}  // namespace
}  // namespace Pelora
