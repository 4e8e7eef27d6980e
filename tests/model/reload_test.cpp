// Loading styles and themes again into a running model: what survives, what is replaced, and
// what a faulty file does.

#include <gtest/gtest.h>

#include <filesystem>

#include "layers/resolve.h"
#include "model/reload.h"
#include "model_test_support.h"

namespace Pelora {
namespace {

using Testing::find_node;
using Testing::fixture;
using Testing::framework_styles;
using Testing::TempDir;

// The tests edit this text as a string: one replaces the fill colour, another appends lines. The
// last lines must stay inside App, or the appended layer would end up elsewhere.
const char* const first_styles = R"(App << Box:
    Fill: #ff102030
    Field << Editor:
        Text: "style text"
    Greeting << Text:
        Text: "from the style"
        Text Color: Theme/Foreground
    Entries << Box:
        Bind: "List:entries"
        Entry << Text:
            Bind: "Field:label"
)";

// A model wired the way the runtime wires it, with themes of its own so that the test may break one.
struct LiveApp {
    // Copies two fixture themes into a directory of its own and loads from there. `sources` keeps
    // the same directories for later, so a reload reads what the first load read, plus whatever
    // the test has written since.
    LiveApp()
    {
        for (const char* theme : {"dark.json", "light.json"})
            std::filesystem::copy_file(fixture("framework/themes/") + theme, themes.path() + "/" + theme);
        styles.write("app.lyr", first_styles);
        sources = {themes.path(), framework_styles(), {styles.path()}};
        loaded = app.load(sources.themes_dir, sources.styles_dir, "Dark (tester)", sources.style_dirs);
        app.root = "App";
    }
    TempDir themes;
    TempDir styles;
    StyleSources sources;
    PApp app;
    bool loaded = false;
};

TEST(Reload, NewStylesReplaceTheTreeAndKeepWhatTheApplicationPushed)
{
    LiveApp live;
    ASSERT_TRUE(live.loaded);
    PApp& app = live.app;
    // One of each kind of state that lives outside the style files: a pushed text, a list, a
    // toggled state, a typed value and a store entry. All are checked again at the end.
    app.set_text("App/Greeting", "pushed text");
    app.set_list("entries", Testing::entries({"a", "b"}));
    app.toggle_state("App/Greeting", "Checked");
    app.input_values["App/Field"] = "typed";
    app.store_set("key", "value");
    // Gives `last_tree` a value before the reload; without it the next render would be a first
    // Insert instead of updates.
    app.render();

    std::string changed = first_styles;
    // 9 is the length of "#ff102030", the hash sign and eight digits.
    changed.replace(changed.find("#ff102030"), 9, "#ff405060");
    live.styles.write("app.lyr", changed);
    const ReloadResult result = reload_styles(app, live.sources);
    ASSERT_TRUE(result.applied);
    EXPECT_TRUE(result.problems.empty());

    const auto patches = app.render();
    ASSERT_FALSE(patches.empty());
    // Set only if a patch for the root arrives with the new fill, so the check after the loop also
    // fails when that patch is missing.
    bool updated_root = false;
    for (const auto& patch : patches) {
        // The window is updated in place, never built again.
        EXPECT_NE(patch.op, RenderPatch::Insert) << patch.path;
        EXPECT_NE(patch.op, RenderPatch::Remove) << patch.path;
        if (patch.path == "App")
            updated_root = patch.node.style->fill == "#ff405060";
    }
    EXPECT_TRUE(updated_root);

    ASSERT_TRUE(app.last_tree);
    const RenderNode* greeting = find_node(*app.last_tree, "App/Greeting");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->text, "pushed text");
    // The active theme is applied to the new tree by name, not the tree's own defaults.
    EXPECT_EQ(app.theme_name, "Dark (tester)");
    // Compared with the registered theme rather than a literal, so the test holds if the fixture's
    // colour changes.
    EXPECT_EQ(greeting->style->text_color, Layers::role_text(app.themes.at("Dark (tester)"), "Foreground"));
    const RenderNode* entries = find_node(*app.last_tree, "App/Entries");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(Testing::child_names(*entries), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(app.node_states["App/Greeting"], std::set<std::string>{"Checked"});
    EXPECT_EQ(app.input_values["App/Field"], "typed");
    EXPECT_EQ(app.store_get("key"), "value");
}

TEST(Reload, ReloadedTreeRendersAsAFreshLoadOfTheSameFiles)
{
    LiveApp live;
    ASSERT_TRUE(live.loaded);
    live.app.render();
    std::string changed = first_styles;
    // Four spaces of indent make the new layer a child of App, beside Entries.
    changed += "    Added << Text:\n        Text: \"new\"\n";
    live.styles.write("app.lyr", changed);
    ASSERT_TRUE(reload_styles(live.app, live.sources).applied);
    live.app.render();

    PApp fresh;
    ASSERT_TRUE(fresh.load(live.sources.themes_dir, live.sources.styles_dir, "Dark (tester)",
                           live.sources.style_dirs));
    fresh.root = "App";
    // The reloaded model has pushed nothing, so its tree must equal that of a model which never
    // knew the old files.
    Testing::expect_same(*live.app.last_tree, fresh.build_tree(), "reloaded");
}

TEST(Reload, FaultyStyleFileLeavesTheModelAsItWas)
{
    LiveApp live;
    ASSERT_TRUE(live.loaded);
    live.app.render();
    // The address serves as identity: if it is the same afterwards, the refused reload did not
    // swap in another tree.
    const Layers::LLayer* before = &live.app.engine.root();
    // The error is in the second line: four spaces, "Fill:" and one more space take columns 1 to
    // 10, which puts the `<` at 11. The file app.lyr beside it is still good, yet nothing of the
    // reload is applied.
    const std::string broken = live.styles.write("broken.lyr", "Broken << Box:\n    Fill: <\n");

    const ReloadResult result = reload_styles(live.app, live.sources);
    EXPECT_FALSE(result.applied);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].kind, ProblemKind::Syntax);
    EXPECT_EQ(result.problems[0].file, broken);
    EXPECT_EQ(result.problems[0].line, 2);
    EXPECT_EQ(result.problems[0].column, 11);  // the quoted `<`
    EXPECT_EQ(result.problems[0].message, "Found single `<`; did you mean `<<` for inheritance?");
    EXPECT_EQ(&live.app.engine.root(), before);
    EXPECT_TRUE(live.app.render().empty());
}

TEST(Reload, ThemeFileThatDoesNotParseBlocksTheReloadWithItsPosition)
{
    LiveApp live;
    ASSERT_TRUE(live.loaded);
    // Light is not the active theme, but a file that does not parse blocks the reload all the
    // same. In its second line the colour ends at column 24 and the first comma is at 25.
    const std::string theme =
        live.themes.write("light.json", "{\"Light\": {\n  \"Primary\": \"#ff000000\",,\n}}");
    const ReloadResult result = reload_styles(live.app, live.sources);
    EXPECT_FALSE(result.applied);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].kind, ProblemKind::Theme);
    EXPECT_EQ(result.problems[0].file, theme);
    EXPECT_EQ(result.problems[0].line, 2);
    EXPECT_EQ(result.problems[0].column, 26);  // the second comma
    EXPECT_NE(result.problems[0].message.find("does not parse"), std::string::npos)
        << result.problems[0].message;
}

TEST(Reload, EditedActiveThemeTakesEffect)
{
    LiveApp live;
    ASSERT_TRUE(live.loaded);
    live.app.render();
    // The member name Dark and the publisher "tester" are kept, so that the edited file still
    // stands for the active "Dark (tester)".
    live.themes.write("dark.json",
                      R"({"Dark": {"_meta": {"publisher": "tester"}, "Foreground": "#ff0a0b0c"}})");
    ASSERT_TRUE(reload_styles(live.app, live.sources).applied);
    live.app.render();
    const RenderNode* greeting = find_node(*live.app.last_tree, "App/Greeting");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->style->text_color, "#ff0a0b0c");
}

TEST(Reload, LinkProblemsAreReportedButDoNotBlock)
{
    LiveApp live;
    ASSERT_TRUE(live.loaded);
    // The syntax is right and only the target is absent. Such a problem is listed while `applied`
    // stays true, so callers must look at both.
    live.styles.write("links.lyr", "Other << Box:\n    Fill: Theme/Missing\n");
    const ReloadResult result = reload_styles(live.app, live.sources);
    EXPECT_TRUE(result.applied);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].kind, ProblemKind::Link);
    EXPECT_EQ(result.problems[0].message, "unresolved link `Theme/Missing` on attribute `Other/Fill`.");
}

TEST(Reload, EngineMessagesBecomeProblemRecords)
{
    struct Case {
        const char* message;
        ProblemKind kind;
        const char* file;
        std::int64_t line;
        const char* text;
    };
    // The leading word and colon are dropped from each message. A path may hold a colon itself, as
    // in "/a:b/c.lyr:3". In "12 more problems" the 12 belongs to the text, so the line stays 0,
    // which stands for no known line.
    const Case cases[] = {
        {"lexer: /a/b.lyr:12: Found single `<`", ProblemKind::Syntax, "/a/b.lyr", 12, "Found single `<`"},
        {"parser: /a:b/c.lyr:3: Expected a name", ProblemKind::Syntax, "/a:b/c.lyr", 3, "Expected a name"},
        {"engine: /x: Failed to read files because no directory was found at the given path.",
         ProblemKind::Directory, "/x", 0, "no style directory was found here"},
        {"engine: cyclic link `A` on attribute `L/A`.", ProblemKind::Link, "", 0,
         "cyclic link `A` on attribute `L/A`."},
        {"engine: /a/b.lyr: 12 more problems not shown.", ProblemKind::Syntax, "/a/b.lyr", 0,
         "12 more problems not shown."},
        {"theme /t/odd.json: role \"Foreground\" is not a colour", ProblemKind::Palette, "/t/odd.json", 0,
         "role \"Foreground\" is not a colour"},
        {"engine: something else", ProblemKind::Other, "", 0, "something else"},
    };
    for (const auto& c : cases) {
        const LoadProblem problem = problem_from_log(c.message);
        EXPECT_EQ(problem.kind, c.kind) << c.message;
        EXPECT_EQ(problem.file, c.file) << c.message;
        EXPECT_EQ(problem.line, c.line) << c.message;
        EXPECT_EQ(problem.message, c.text) << c.message;
    }
    // File, line and column are printed only where known: an empty file name leaves just the
    // severity, and zeros leave out the position. Palette problems are warnings, the other two
    // kinds shown here errors.
    EXPECT_EQ(format_problem({ProblemKind::Syntax, "f.lyr", 4, 7, "bad"}), "f.lyr:4:7: error: bad");
    EXPECT_EQ(format_problem({ProblemKind::Link, "", 0, 0, "loose"}), "error: loose");
    EXPECT_EQ(format_problem({ProblemKind::Palette, "t.json", 0, 0, "odd"}), "t.json: warning: odd");
}

TEST(Reload, CaptureKeepsMessagesOffStandardOutputAndRestoresIt)
{
    std::vector<std::string> outer;
    // Stands for a sink installed earlier, which the capture has to put back.
    Layers::set_log_sink([&](std::string_view message) { outer.emplace_back(message); });
    {
        // While this object lives, messages become records in `problems` and do not reach the
        // outer sink. The inner braces end its life before "after" is logged.
        LogCapture capture;
        Layers::log_line("lexer: f.lyr:1: one");
        ASSERT_EQ(capture.problems.size(), 1u);
        EXPECT_EQ(capture.problems[0].message, "one");
    }
    Layers::log_line("after");
    // The sink refers to the local `outer`, so it must be taken out before the test returns.
    Layers::set_log_sink({});
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
}

}  // namespace
}  // namespace Pelora
