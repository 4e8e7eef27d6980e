// render() leaves list items and separators alone when their inputs are provably unchanged. A twin
// model receives exactly the same operations and is only ever evaluated from scratch: after every
// step the rendering model's patches, tree and bookkeeping must be what the twin's fresh tree,
// compared with the previous tree, gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "model/diff.h"
#include "model_test_support.h"
#include "render_inspection.h"

namespace Pelora {
namespace {

using Testing::expect_same;
using Testing::expect_same_patch;
using Testing::LoadedApp;

// Renders `app` and checks the patches, the tree and the bookkeeping against `twin`, which holds
// the same data and is only ever evaluated from scratch. Counts the patches by kind into `seen`.
void render_matches_twin(PApp& app, PApp& twin, const std::string& where, int* seen = nullptr)
{
    const RenderNode previous = *app.last_tree;
    auto patches = app.render();

    RenderNode fresh = twin.build_tree();
    std::vector<RenderPatch> expected;
    Differ(expected).compare(previous, fresh);
    for (auto& [value_path, value] : twin.pending_values) {
        RenderNode node;
        node.text = value;
        expected.push_back({RenderPatch::SetValue, value_path, {}, 0, node});
    }
    twin.pending_values.clear();

    expect_same(*app.last_tree, fresh, where);
    ASSERT_EQ(patches.size(), expected.size()) << where;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expect_same_patch(patches[i], expected[i], where, i);
        if (seen)
            ++seen[patches[i].op];
    }
    ASSERT_EQ(app.list_bindings.size(), twin.list_bindings.size()) << where;
    for (const auto& [key, binding] : twin.list_bindings) {
        ASSERT_EQ(app.list_bindings.count(key), 1u) << where << " " << key;
        const ListBinding& got = app.list_bindings.at(key);
        EXPECT_EQ(got.list, binding.list) << where << " " << key;
        EXPECT_EQ(got.item, binding.item) << where << " " << key;
        EXPECT_EQ(got.field, binding.field) << where << " " << key;
    }
    EXPECT_EQ(app.checkbox_paths, twin.checkbox_paths) << where;
    EXPECT_EQ(app.theme_items, twin.theme_items) << where;
    EXPECT_EQ(app.has_viewport_heights, twin.has_viewport_heights) << where;
}

// Items read fields, states, the active theme, overrides, options and the content height; the
// separators of both lists depend on node states of their own paths; "Cols" items hold a list.
constexpr const char* style = R"(App << Pelora/Box:
    Title << Pelora/Text:
        Bind: "ActiveThemeName"
    Rows << Pelora/Box:
        Bind: "List:rows"
        Row << Pelora/Box:
            Fill: #000010 @First: #000020 @Last: #000030 @Done: #000040
            Bind: "State:Done:done"
            Name << Pelora/Text:
                Bind: "Field:name"
                Text Color: Theme/Foreground @Checked: Theme/Primary
            Who << Pelora/Text:
                Bind: "ActiveThemePublisher"
            Notes << Pelora/Markdown:
                Text: "notes"
            Tick << Pelora/Check Box:
                Fill: #000001 @Checked: #000002
            Open << Pelora/Button:
                Intent: "list:open"
            Tall << Pelora/Box:
                Size.Height Viewport: 0.25
            Pick << Pelora/Combo Box
            Wide << Pelora/Box:
                Bind: "MaxWidth:width;Opacity:shown"
            Shot << Pelora/Image:
                Bind: "Field:shot"
        Gap << Pelora/Text:
            Visible: 1 @Narrow: 0 @Gone: 0
    Cols << Pelora/Box:
        Bind: "List:cols"
        Col << Pelora/Box:
            Cells << Pelora/Box:
                Bind: "List:inner"
                Cell << Pelora/Text:
                    Bind: "Field:name"
            Label << Pelora/Text:
                Bind: "Field:name"
        Line << Pelora/Box:
            Visible: 0 @Shown: 1
    Themes << Pelora/Box:
        Bind: "ThemeList"
        Swatch << Pelora/Text:
            Bind: "ThemeName"
)";

// Random changes of every kind the model's data allows, applied alike to a rendering model and to
// its twin.
class RandomChanges {
public:
    RandomChanges(PApp& main_app, PApp& twin_app, unsigned seed) : app(main_app), twin(twin_app), random(seed)
    {
    }

    // Random lists to start from.
    void set_lists()
    {
        both([&](PApp& p) { p.set_list("rows", {}); });
        {
            auto rows = random_list("r", 8);
            auto cols = random_list("c", 4);
            auto inner = random_list("c", 3);
            both([&](PApp& p) {
                p.set_list("rows", rows);
                p.set_list("cols", cols);
                p.set_list("inner", inner);
            });
        }
    }

    // Applies one random change and returns its kind (above 20: nothing changed).
    int apply()
    {
        const std::string path = random_path();
        const int what = pick(26);
        switch (what) {
        case 0:
        case 19: {
            auto list = random_list("r", 8);
            both([&](PApp& p) { p.set_list("rows", list); });
            break;
        }
        case 1: {
            auto cols = random_list("c", 4);
            auto inner = random_list("c", 3);
            const bool outer = pick(2);
            both([&](PApp& p) { outer ? p.set_list("cols", cols) : p.set_list("inner", inner); });
            break;
        }
        case 2:
        case 3: {
            // An entry's field edited in place, as application logic may do.
            if (app.lists["rows"].empty())
                break;
            const std::size_t index =
                static_cast<std::size_t>(pick(static_cast<int>(app.lists["rows"].size())));
            static const char* fields[] = {"name", "done", "width", "shown", "shot"};
            const std::string field = fields[pick(5)];
            const std::string value = pick(4) ? std::to_string(pick(3)) : std::string();
            const bool erase = pick(5) == 0;
            both([&](PApp& p) {
                auto& entry = p.lists["rows"][index];
                erase ? static_cast<void>(entry.fields.erase(field))
                      : static_cast<void>(entry.fields[field] = value);
            });
            break;
        }
        case 4:
        case 20: {
            // Reordered, appended or shortened without new ids.
            auto rows = app.lists["rows"];
            if (pick(2))
                std::shuffle(rows.begin(), rows.end(), random);
            else if (pick(2))
                rows.push_back(random_entry("r"));
            else if (!rows.empty())
                rows.erase(rows.begin() + pick(static_cast<int>(rows.size())));
            both([&](PApp& p) { p.set_list("rows", rows); });
            break;
        }
        case 5: {
            const std::string text = "text " + std::to_string(pick(3));
            const bool erase = pick(4) == 0;
            both([&](PApp& p) {
                erase ? static_cast<void>(p.text_overrides.erase(path)) : p.set_text(path, text);
            });
            break;
        }
        case 6: {
            const bool hide = pick(2);
            both([&](PApp& p) { hide ? p.hide(path) : p.show(path); });
            break;
        }
        case 7:
        case 8: {
            const std::string& state = states[pick(static_cast<int>(states.size()))];
            both([&](PApp& p) { p.toggle_state(path, state); });
            break;
        }
        case 9: {
            const double width = pick(2) ? 500 : 1000;
            both([&](PApp& p) { p.set_width(width); });
            break;
        }
        case 10: {
            const std::string& theme = themes[pick(static_cast<int>(themes.size()))];
            both([&](PApp& p) { p.select_theme(theme); });
            break;
        }
        case 11: {
            // Theme data that evaluation reads, changed without activating anything.
            const std::string publisher = "p" + std::to_string(pick(3));
            const std::string& theme = themes[pick(static_cast<int>(themes.size()))];
            const bool rename = pick(2);
            both([&](PApp& p) {
                if (rename)
                    p.theme_name = theme;
                else if (p.themes.count(p.theme_name))
                    p.themes[p.theme_name].publisher = publisher;
            });
            break;
        }
        case 12: {
            const bool add = pick(2);
            both([&](PApp& p) {
                add ? static_cast<void>(
                          p.add_theme(R"({"Twin": {"_meta": {"publisher": "p"}, "Primary": "#ff111111"}})"))
                    : static_cast<void>(p.remove_theme("Twin (p)"));
            });
            break;
        }
        case 13: {
            const std::string item = "App/Rows/r" + std::to_string(pick(8)) + "/Pick";
            const std::string value = std::to_string(pick(3));
            const bool options = pick(2);
            both([&](PApp& p) {
                options ? p.set_options(item, {{"0", "zero"}, {value, "v"}}) : p.set_selection(item, value);
            });
            break;
        }
        case 14: {
            const double height = 300 + pick(3);
            both([&](PApp& p) { p.set_viewport_height(height); });
            break;
        }
        case 15: {
            const std::string value = std::to_string(pick(3));
            const int which = pick(4);
            const double height = pick(2) ? 10 : 20;
            both([&](PApp& p) {
                if (which == 0)
                    p.set_source(path, value);
                else if (which == 1)
                    p.set_href(path, value);
                else if (which == 2)
                    p.set_data(path, value);
                else
                    p.set_height(path, height);
            });
            break;
        }
        case 16: {
            both([&](PApp& p) { p.dispatch(path, "click"); });
            break;
        }
        case 17: {
            // A style value and a state value of the item template change in the layer tree.
            const std::string color = "#ff0000" + std::to_string(10 + pick(80));
            const bool state_value = pick(2);
            both([&](PApp& p) {
                auto* fill = p.engine.find_layer("App/Rows/Row")->find_attribute("Fill");
                auto* target =
                    state_value ? dynamic_cast<Layers::LAttribute*>(fill->children()[0].get()) : fill;
                target->set_value(color);
            });
            break;
        }
        case 18: {
            const std::string value = "v" + std::to_string(pick(3));
            both([&](PApp& p) { p.push_value(path, value); });
            break;
        }
        default:
            break;  // nothing changed
        }
        return what;
    }

private:
    template <typename Operation> void both(Operation&& operation)
    {
        operation(app);
        operation(twin);
    }

    int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
    std::string random_id(const std::string& prefix)
    {
        switch (pick(60)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
            return prefix + std::to_string(pick(3)) + ":sep";  // looks like a separator
        case 5:
            return prefix + std::to_string(pick(3)) + "/Name";  // a path that another node has
        default:
            return prefix + std::to_string(pick(8));
        }
    }
    ListEntry random_entry(const std::string& prefix)
    {
        ListEntry entry{random_id(prefix), {{"name", "n" + std::to_string(pick(4))}}};
        if (pick(2))
            entry.fields["done"] = pick(2) ? "1" : "0";
        if (pick(3) == 0)
            entry.fields["width"] = std::to_string(pick(3) * 50);
        if (pick(3) == 0)
            entry.fields["shown"] = pick(2) ? "true" : "false";
        if (pick(4) == 0)
            entry.fields["shot"] = "s.png";
        return entry;
    }
    // Mostly distinct ids; now and then one repeats.
    std::vector<ListEntry> random_list(const std::string& prefix, int max)
    {
        std::vector<ListEntry> list;
        for (int n = pick(max + 1); n > 0; --n) {
            ListEntry entry = random_entry(prefix);
            auto taken = [&](const std::string& id) {
                return std::any_of(list.begin(), list.end(), [&](const ListEntry& e) { return e.id == id; });
            };
            for (int tries = 0; tries < 8 && taken(entry.id) && pick(12); ++tries)
                entry.id = random_id(prefix);
            list.push_back(std::move(entry));
        }
        return list;
    }
    // A path below a list item or separator, a list node or elsewhere.
    const std::vector<std::string> children = {"",      "/Name", "/Tick",  "/Pick",
                                               "/Wide", "/Tall", "/Notes", "/Shot"};
    std::string random_path()
    {
        switch (pick(6)) {
        case 0:
            return pick(2) ? "App/Rows" : "App/Cols";
        case 1:
            return "App/Rows/r" + std::to_string(pick(8)) + ":sep";
        case 2:
            return "App/Cols/c" + std::to_string(pick(8)) + ":sep";
        case 3:
            return "App/Cols/c" + std::to_string(pick(8)) +
                   (pick(2) ? "/Label" : "/Cells/c" + std::to_string(pick(4)));
        default:
            return "App/Rows/r" + std::to_string(pick(8)) + children[pick(static_cast<int>(children.size()))];
        }
    }
    const std::vector<std::string> states = {"Checked", "Done", "Gone", "Shown", "Narrow"};
    const std::vector<std::string> themes = {"Light (u-1)", "Dark (tester)", "Two Dots", "Twin (p)"};

    PApp& app;
    PApp& twin;
    std::mt19937 random;
};

TEST(RenderReuse, RandomChangesMatchATwinEvaluatedFromScratch)
{
    LoadedApp main_loaded(style);
    LoadedApp twin_loaded(style);
    PApp& app = main_loaded.app;
    PApp& twin = twin_loaded.app;
    RandomChanges changes(app, twin, 7031);
    changes.set_lists();
    app.render();
    int seen[5] = {};
    int unchanged_renders = 0;

    for (int step = 0; step < 1500; ++step) {
        const int what = changes.apply();
        if (HasFailure())
            return;
        const auto& work = RenderInspection::workspace(app);
        const auto evaluated = work.units_evaluated;
        render_matches_twin(app, twin, "step " + std::to_string(step) + " change " + std::to_string(what),
                            seen);
        if (work.units_evaluated == evaluated && what > 20)
            ++unchanged_renders;
        if (HasFailure())
            return;
    }
    for (int op = 0; op < 5; ++op)
        EXPECT_GT(seen[op], 10) << "patch kind " << op;
    // The run must have left many items alone, evaluated many again and rewritten the maps only
    // sometimes, or it proved little about reuse.
    const auto& totals = RenderInspection::workspace(app);
    EXPECT_GT(totals.units_reused, 1000u);
    EXPECT_GT(totals.units_evaluated, 1000u);
    EXPECT_GT(totals.maps_written, 50u);
    EXPECT_LT(totals.maps_written, 500u);
    EXPECT_GT(unchanged_renders, 100);
}

// The first render builds its tree from scratch and leaves what the next render reuses: the
// changes right after it must match the twin as any later change does, and must reuse items.
TEST(RenderReuse, FirstChangesAfterTheFirstRenderMatchATwin)
{
    std::uint64_t reused = 0;
    int seen[5] = {};
    for (unsigned trial = 0; trial < 150; ++trial) {
        LoadedApp main_loaded(style);
        LoadedApp twin_loaded(style);
        PApp& app = main_loaded.app;
        PApp& twin = twin_loaded.app;
        RandomChanges changes(app, twin, 9100 + trial);
        changes.set_lists();
        app.render();
        for (int step = 0; step < 3; ++step) {
            const int what = changes.apply();
            const auto& work = RenderInspection::workspace(app);
            const auto before = work.units_reused;
            render_matches_twin(app, twin,
                                "trial " + std::to_string(trial) + " step " + std::to_string(step) +
                                    " change " + std::to_string(what),
                                seen);
            if (step == 0)
                reused += work.units_reused - before;
            if (HasFailure())
                return;
        }
    }
    for (int op = 0; op < 5; ++op)
        EXPECT_GT(seen[op], 10) << "patch kind " << op;
    EXPECT_GT(reused, 300u);
}

// Sequences that put old nodes where other kinds of node were: an item whose id is another
// entry's separator name, and two list nodes of one path (an id with "/" names a path that an item
// of the inner list has). Each render must match a twin evaluated from scratch.
TEST(RenderReuse, RenamedSeparatorsAndSharedPathsMatchATwin)
{
    constexpr const char* shared_style = R"(App << Pelora/Box:
    Rows << Pelora/Box:
        Bind: "List:rows"
        Row << Pelora/Box:
            Bind: "List:inner"
            Cell << Pelora/Box:
                Bind: "List:deep"
                Leaf << Pelora/Check Box:
                    Bind: "Field:name"
                    Fill: #000001 @First: #000002
            Line << Pelora/Text
        Gap << Pelora/Button:
            Intent: "list:gap:rows"
)";
    LoadedApp main_loaded(shared_style);
    LoadedApp twin_loaded(shared_style);
    PApp& app = main_loaded.app;
    PApp& twin = twin_loaded.app;
    auto ids = [](std::vector<std::string> names) { return Testing::entries(names, "name"); };
    using Step = std::function<void(PApp&)>;
    const std::vector<Step> steps = {
        [&](PApp& p) {
            p.set_list("rows", ids({"a", "b:sep", "c", "a/x"}));
            p.set_list("inner", ids({"x", "y", "z"}));
            p.set_list("deep", ids({"d1", "d2"}));
        },
        [](PApp&) {},
        [&](PApp& p) {
            p.set_list("rows", ids({"a", "b", "c", "a/x"}));
        },
        [](PApp&) {},
        [&](PApp& p) {
            p.set_list("rows", ids({"a", "b:sep", "c", "a/x"}));
        },
        [](PApp& p) { p.lists["deep"][1].fields["name"] = "changed"; },
        [](PApp&) {},
        [](PApp& p) { p.set_text("App/Rows/a/x", "t"); },
        [&](PApp& p) {
            p.set_list("rows", ids({"a/x", "a", "c"}));
        },
        [](PApp&) {},
        [](PApp& p) { p.lists["inner"][0].fields["name"] = "changed"; },
        [](PApp& p) { p.toggle_state("App/Rows/a/x", "Checked"); },
        [&](PApp& p) {
            p.set_list("inner", ids({"y", "x"}));
        },
        [&](PApp& p) {
            p.set_list("deep", ids({"d1", "d2", "d3", "d4"}));
        },
        [](PApp&) {},
        [](PApp& p) { p.lists["deep"][3].fields["name"] = "changed"; },
        [](PApp&) {},
        [&](PApp& p) {
            p.set_list("rows", ids({"c", "a"}));
        },
        [](PApp&) {},
    };
    app.render();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i](app);
        steps[i](twin);
        render_matches_twin(app, twin, "step " + std::to_string(i));
        if (HasFailure())
            return;
    }
}

// Which list items and separators one change makes render() evaluate again: exactly those whose
// inputs it touched. Four entries give four items and three separators.
struct Granularity {
    const char* change;
    std::function<void(PApp&)> apply;
    std::uint64_t evaluated;
    std::vector<std::string> patches;  // op and path
    std::vector<std::string> ids = {"a", "b", "c", "d"};
};

TEST(RenderReuse, OnlyItemsWhoseInputsChangedAreEvaluatedAgain)
{
    auto field = [](const char* id, const char* name, const char* value) {
        return [=](PApp& p) {
            for (auto& entry : p.lists["rows"])
                if (entry.id == id)
                    entry.fields[name] = value;
        };
    };
    const std::vector<Granularity> cases = {
        {"nothing", [](PApp&) {}, 0, {}},
        {"one field", field("b", "name", "other"), 1, {"2 App/Rows/b/Name"}},
        {"an equal field", field("b", "name", "n"), 0, {}},
        {"a state rule field", field("c", "done", "1"), 1, {"2 App/Rows/c"}},
        {"a text override below an item",
         [](PApp& p) { p.set_text("App/Rows/b/Tick", "t"); },
         1,
         {"2 App/Rows/b/Tick"}},
        {"a hidden node below an item", [](PApp& p) { p.hide("App/Rows/c/Tick"); }, 1, {"1 App/Rows/c/Tick"}},
        {"node states of a separator",
         [](PApp& p) { p.toggle_state("App/Rows/a:sep", "Gone"); },
         0,
         {"1 App/Rows/a:sep"}},
        {"node states of a separator that stays",
         [](PApp& p) { p.toggle_state("App/Rows/b:sep", "Checked"); },
         1,
         {}},
        {"options below an item",
         [](PApp& p) {
             p.set_options("App/Rows/d/Pick", {{"1", "one"}});
         },
         1,
         {"2 App/Rows/d/Pick"}},
        {"a path beside the list", [](PApp& p) { p.set_text("App/Rows2/b/Name", "t"); }, 0, {}},
        {"node states of the list",
         [](PApp& p) { p.toggle_state("App/Rows", "Checked"); },
         7,
         {"2 App/Rows/a/Name", "2 App/Rows/b/Name", "2 App/Rows/c/Name", "2 App/Rows/d/Name"}},
        {"the active theme's publisher",
         [](PApp& p) { p.themes[p.theme_name].publisher = "x"; },
         7,
         {"2 App/Rows/a/Who", "2 App/Rows/b/Who", "2 App/Rows/c/Who", "2 App/Rows/d/Who"}},
        {"the content height (read by the items, not the separators)",
         [](PApp& p) { p.set_viewport_height(400); },
         4,
         {"2 App/Rows/a/Tall", "2 App/Rows/b/Tall", "2 App/Rows/c/Tall", "2 App/Rows/d/Tall"}},
        {"a layer value",
         [](PApp& p) {
             p.engine.find_layer("App/Rows/Row")->find_attribute("Fill")->set_value(std::string("#ff000099"));
         },
         7,
         {"2 App/Rows/b", "2 App/Rows/c"}},
        {"an appended entry",
         [](PApp& p) {
             p.lists["rows"].push_back({"e", {{"name", "n"}}});
         },
         3,
         {"2 App/Rows/d", "0 App/Rows/d:sep", "0 App/Rows/e"}},
        {"a removed entry",
         [](PApp& p) { p.lists["rows"].erase(p.lists["rows"].begin() + 1); },
         0,
         {"1 App/Rows/b", "1 App/Rows/b:sep"}},
        {"reordered entries", [](PApp& p) { std::swap(p.lists["rows"][1], p.lists["rows"][2]); }, 0, {}},
        {"an item named like the separator that takes its place",
         [](PApp& p) { p.lists["rows"][1].id = "b"; },
         2,
         {"1 App/Rows/b:sep:sep", "0 App/Rows/b", "3 App/Rows/b:sep"},
         {"a", "b:sep", "c", "d"}},
    };
    constexpr const char* rows_style = R"(App << Pelora/Box:
    Rows << Pelora/Box:
        Bind: "List:rows"
        Row << Pelora/Box:
            Fill: #000010 @First: #000020 @Last: #000030 @Done: #000040
            Bind: "State:Done:done"
            Name << Pelora/Text:
                Bind: "Field:name"
                Text Color: #ff000001 @Checked: #ff000002
            Who << Pelora/Text:
                Bind: "ActiveThemePublisher"
            Tick << Pelora/Check Box
            Pick << Pelora/Combo Box
            Tall << Pelora/Box:
                Size.Height Viewport: 0.25
        Gap << Pelora/Text:
            Visible: 1 @Gone: 0
    Rows2 << Pelora/Box
)";
    // The first render builds the tree from scratch; the change after it must reuse as much as a
    // change after later renders does, the list bindings and check box maps included.
    std::vector<std::uint64_t> maps_after_first(cases.size());
    for (const int renders : {1, 2})
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const Granularity& test = cases[c];
            LoadedApp loaded(rows_style);
            PApp& app = loaded.app;
            app.set_list("rows", Testing::entries(test.ids, "name"));
            for (auto& entry : app.lists["rows"])
                entry.fields["name"] = "n";
            for (int i = 0; i < renders; ++i)
                app.render();
            const auto& work = RenderInspection::workspace(app);
            const auto evaluated = work.units_evaluated;
            const auto maps_written = work.maps_written;
            test.apply(app);
            std::vector<std::string> got;
            for (const auto& patch : app.render())
                got.push_back(std::to_string(patch.op) + " " + patch.path);
            const std::string where = std::string(test.change) + " after " + std::to_string(renders);
            EXPECT_EQ(work.units_evaluated - evaluated, test.evaluated) << where;
            EXPECT_EQ(got, test.patches) << where;
            if (renders == 1)
                maps_after_first[c] = work.maps_written - maps_written;
            else
                EXPECT_EQ(work.maps_written - maps_written, maps_after_first[c]) << where;
        }
}

// Edits of an entry's fields in place, of every shape the memo's copy of them must tell apart:
// bytes moved between a key and its value or between two fields, keys renamed, fields added
// before, between and after the others or erased, values across the short-text boundary, long
// values changed at either end. Each edit must re-evaluate exactly the edited item (none when
// the bytes are equal again) and match a twin evaluated from scratch, after one render and
// after two, and the render after it must leave every item alone.
TEST(RenderReuse, FieldEditsOfEveryShapeMatchATwin)
{
    using Fields = std::map<std::string, std::string>;
    const std::string long_text(70, 'q');
    struct Edit {
        const char* change;
        Fields before;
        Fields after;
    };
    const std::vector<Edit> edits = {
        {"the same bytes written again", {{"name", "n1"}, {"done", "1"}}, {{"name", "n1"}, {"done", "1"}}},
        {"a byte moved from a key to its value", {{"name", "n"}, {"ab", "c"}}, {{"name", "n"}, {"a", "bc"}}},
        {"a byte moved from one value to the next",
         {{"name", "n1"}, {"shot", "s"}},
         {{"name", "n"}, {"shot", "1s"}}},
        {"a key renamed at equal length", {{"name", "n"}, {"xa", "v"}}, {{"name", "n"}, {"xb", "v"}}},
        {"a field added first", {{"name", "n"}}, {{"aa", ""}, {"name", "n"}}},
        {"a field added between", {{"done", "1"}, {"name", "n"}}, {{"done", "1"}, {"m", ""}, {"name", "n"}}},
        {"a field added last", {{"name", "n"}}, {{"name", "n"}, {"zz", "z"}}},
        {"a field erased", {{"name", "n"}, {"width", "50"}}, {{"name", "n"}}},
        {"every field erased", {{"name", "n"}}, {}},
        {"a value emptied", {{"name", "n"}, {"shot", "s.png"}}, {{"name", "n"}, {"shot", ""}}},
        {"values swapped", {{"name", "n1"}, {"shot", "n2"}}, {{"name", "n2"}, {"shot", "n1"}}},
        {"a value grown past the short-text room",
         {{"name", std::string(15, 'a')}},
         {{"name", std::string(16, 'a')}}},
        {"a value grown by one more", {{"name", std::string(16, 'a')}}, {{"name", std::string(17, 'a')}}},
        {"a long value changed at its end", {{"name", long_text}}, {{"name", long_text.substr(1) + "r"}}},
        {"a long value changed at its start", {{"name", long_text}}, {{"name", "r" + long_text.substr(1)}}},
        {"a long value written again", {{"name", long_text}}, {{"name", long_text}}},
        {"a key of a long field changed at its end",
         {{"name", "n"}, {long_text, "v"}},
         {{"name", "n"}, {long_text.substr(1) + "r", "v"}}},
    };
    for (const int renders : {1, 2})
        for (const Edit& edit : edits) {
            const std::string where = std::string(edit.change) + " after " + std::to_string(renders);
            LoadedApp main_loaded(style);
            LoadedApp twin_loaded(style);
            PApp& app = main_loaded.app;
            PApp& twin = twin_loaded.app;
            // The first entry keeps nothing at all: no id, no fields.
            std::vector<ListEntry> rows = {{"", {}}, {"b", edit.before}, {"c", {{"name", "last"}}}};
            app.set_list("rows", rows);
            twin.set_list("rows", rows);
            for (int i = 0; i < renders; ++i)
                app.render();
            const auto& work = RenderInspection::workspace(app);
            const auto evaluated = work.units_evaluated;
            app.lists["rows"][1].fields = edit.after;
            twin.lists["rows"][1].fields = edit.after;
            render_matches_twin(app, twin, where);
            EXPECT_EQ(work.units_evaluated - evaluated, edit.before == edit.after ? 0u : 1u) << where;
            const auto reused = work.units_evaluated;
            render_matches_twin(app, twin, where + ", then unchanged");
            EXPECT_EQ(work.units_evaluated, reused) << where;
            if (HasFailure())
                return;
        }
}

// Application logic may keep what it got from an entry's fields (a reference, an iterator, the
// map itself) and write through it renders later, or move, swap and copy whole entries. Each such
// write must show up in the next render, however many renders passed since the handle was taken.
TEST(RenderReuse, WritesThroughKeptHandlesAndMovedEntriesMatchATwin)
{
    using Rows = std::vector<ListEntry>;
    struct Case {
        const char* what;
        // Called before the first render; returns the write made after later renders.
        std::function<std::function<void()>(Rows&)> take;
    };
    const std::vector<Case> cases = {
        {"a reference from operator[]",
         [](Rows& rows) {
             std::string& name = rows[1].fields["name"];
             return std::function<void()>([&name] { name = "late"; });
         }},
        {"an iterator from find",
         [](Rows& rows) {
             auto it = rows[1].fields.find("name");
             return std::function<void()>([it] { it->second = "late"; });
         }},
        {"the std::map behind the fields",
         [](Rows& rows) {
             std::map<std::string, std::string>& map = rows[1].fields;
             return std::function<void()>([&map] { map["shot"] = "late.png"; });
         }},
        {"a pointer from at",
         [](Rows& rows) {
             std::string* name = &rows[1].fields.at("name");
             return std::function<void()>([name] { name->append("!"); });
         }},
        {"a set field",
         [](Rows& rows) { return std::function<void()>([&rows] { rows[1].fields.set("name", "set"); }); }},
        {"an erased field",
         [](Rows& rows) { return std::function<void()>([&rows] { rows[1].fields.erase("name"); }); }},
        {"two entries' fields swapped",
         [](Rows& rows) { return std::function<void()>([&rows] { swap(rows[0].fields, rows[2].fields); }); }},
        {"entries swapped whole",
         [](Rows& rows) { return std::function<void()>([&rows] { std::swap(rows[0], rows[2]); }); }},
        {"an entry's fields moved from another's",
         [](Rows& rows) {
             return std::function<void()>([&rows] { rows[2].fields = std::move(rows[0].fields); });
         }},
        {"an entry assigned a copy of another",
         [](Rows& rows) { return std::function<void()>([&rows] { rows[0] = rows[2]; }); }},
        {"an id renamed in place",
         [](Rows& rows) { return std::function<void()>([&rows] { rows[1].id = "renamed"; }); }},
    };
    for (const int renders : {1, 2})
        for (const Case& c : cases) {
            const std::string where = std::string(c.what) + " after " + std::to_string(renders);
            LoadedApp main_loaded(style);
            LoadedApp twin_loaded(style);
            PApp& app = main_loaded.app;
            PApp& twin = twin_loaded.app;
            const Rows rows = {{"a", {{"name", "first"}, {"shot", "a.png"}}},
                               {"b", {{"name", "middle"}}},
                               {"c", {{"name", "last"}, {"done", "1"}}}};
            app.set_list("rows", rows);
            twin.set_list("rows", rows);
            // Taken from the stored list before it is first rendered, as a handle kept for later.
            const std::function<void()> write = c.take(app.lists["rows"]);
            for (int i = 0; i < renders; ++i)
                app.render();
            write();
            twin.lists["rows"] = app.lists["rows"];
            render_matches_twin(app, twin, where);
            render_matches_twin(app, twin, where + ", then unchanged");
            if (HasFailure())
                return;
        }
}

// Fields that keep growing leave their old copies behind until the memo gathers the live ones
// again; the memos must prove the same things before and after that, and the run must see it.
TEST(RenderReuse, GrowingFieldsMatchATwinAcrossReclaimedMemos)
{
    LoadedApp main_loaded(style);
    LoadedApp twin_loaded(style);
    PApp& app = main_loaded.app;
    PApp& twin = twin_loaded.app;
    std::vector<ListEntry> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({"r" + std::to_string(i), {{"name", "n"}, {"shot", "s"}}});
    app.set_list("rows", rows);
    twin.set_list("rows", rows);
    app.render();
    const auto& work = RenderInspection::workspace(app);
    std::size_t largest = 0;
    int reclaims = 0;
    for (int round = 0; round < 240; ++round) {
        const std::string where = "round " + std::to_string(round);
        const std::size_t index = static_cast<std::size_t>(round * 5 % 12);
        for (PApp* p : {&app, &twin})
            p->lists["rows"][index].fields["name"] += std::string(9, static_cast<char>('a' + round % 26));
        const auto evaluated = work.units_evaluated;
        render_matches_twin(app, twin, where);
        EXPECT_EQ(work.units_evaluated - evaluated, 1u) << where;
        const std::size_t copies = work.lists.at("App/Rows").copies.size();
        reclaims += copies < largest ? 1 : 0;
        largest = std::max(largest, copies);
        if (HasFailure())
            return;
    }
    EXPECT_GT(reclaims, 0);
}

// The previous tree is what the next render compares with, also when someone replaced it.
TEST(RenderReuse, AReplacedLastTreeIsComparedInFull)
{
    LoadedApp loaded(R"(App << Pelora/Box:
    Rows << Pelora/Box:
        Bind: "List:rows"
        Row << Pelora/Text:
            Bind: "Field:name"
)");
    PApp& app = loaded.app;
    app.set_list("rows", Testing::entries({"a", "b"}, "name"));
    app.render();
    for (const bool assigned : {false, true}) {
        app.render();
        // Assigning into a tree of the same shape assigns node by node.
        RenderNode copy = *app.last_tree;
        if (assigned)
            copy = *app.last_tree;
        copy.children[0].children[1].text = "edited";
        app.last_tree = copy;
        auto patches = app.render();
        ASSERT_EQ(patches.size(), 1u) << assigned;
        EXPECT_EQ(patches[0].op, RenderPatch::Update);
        EXPECT_EQ(patches[0].path, "App/Rows/b");
        EXPECT_EQ(patches[0].node.text, "text of b");
        EXPECT_EQ(app.last_tree->children[0].children[1].text, "text of b");
    }
}

}  // namespace
}  // namespace Pelora
