// PApp::load and the theme files: which directories load where, which files count as themes, and
// how the start theme is chosen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layers/resolve.h"
#include "model_test_support.h"

namespace Pelora {
namespace {

using Testing::fixture;
using Testing::framework_styles;
using Testing::framework_themes;
using Testing::TempDir;

// Looks up an attribute by layer path and gives its text. The two marker strings keep apart a
// layer or attribute that does not exist and one that exists without a text, so a failed
// comparison shows which it was.
std::string text_of(PApp& app, const std::string& layer, const std::string& attribute)
{
    auto* found = app.engine.find_layer(layer);
    auto* attr = found ? found->find_attribute(attribute) : nullptr;
    if (!attr)
        return "<missing>";
    auto text = Layers::text_under(*attr, {});
    return text ? *text : "<none>";
}

// Collects the display names under which themes are registered, as a set, so that comparisons do
// not depend on the order in which the directory was listed.
std::set<std::string> theme_names(const PApp& app)
{
    std::set<std::string> names;
    for (const auto& [name, theme] : app.themes)
        names.insert(name);
    return names;
}

TEST(Loading, StyleDirectoriesLoadInOrderUnderTheirLayers)
{
    PApp app;
    // The framework styles and then both application directories go into one engine. The order of
    // the list matters, since both application directories supply the title checked below.
    ASSERT_TRUE(app.load(framework_themes(), framework_styles(), "Dark (tester)",
                         {fixture("apps/first"), fixture("apps/second")}));
    EXPECT_NE(app.engine.find_layer("Pelora/Button"), nullptr) << "widgets live in the Pelora layer";
    EXPECT_NE(app.engine.find_layer("Pelora/Check Box"), nullptr);
    EXPECT_EQ(app.engine.find_layer("Button"), nullptr);
    EXPECT_NE(app.engine.find_layer("Theme"), nullptr) << "mounts live at the root";
    EXPECT_EQ(text_of(app, "App/Title", "Text"), "second") << "the later application directory wins";
    EXPECT_EQ(text_of(app, "App/Note", "Text"), "kept");
    // Links are resolved once everything is loaded, so the theme reaches linked attributes.
    EXPECT_EQ(text_of(app, "App/Title", "Text Color"), "#ffeeeeee");

    app.root = "App";
    RenderNode tree = app.build_tree();
    EXPECT_EQ(tree.kind, NodeKind::Box);
    // Stops the test here on a wrong count, because the next lines index into the children.
    ASSERT_EQ(tree.children.size(), 2u);
    EXPECT_EQ(tree.children[0].kind, NodeKind::Text);
    EXPECT_EQ(tree.children[0].text, "second");
    EXPECT_EQ(tree.children[0].style->text_color, "#ffeeeeee");
}

TEST(Loading, OnlyExactJsonExtensionsWithAValidObjectBecomeThemes)
{
    PApp app;
    // An empty start name and an empty list of application directories are both valid; only the
    // themes decide the result here.
    ASSERT_TRUE(app.load(framework_themes(), framework_styles(), "", {}));
    // upper.JSON, .json, broken.json, empty_object.json, array.json and notes.txt give nothing;
    // two.dots.json counts; only the first member of dark.json is read.
    EXPECT_EQ(theme_names(app), (std::set<std::string>{"Dark (tester)", "Light (u-1)", "Two Dots"}));
    EXPECT_EQ(Layers::role_text(app.themes.at("Dark (tester)"), "Primary"), "#ff111111");
}

TEST(Loading, StartThemeIsTheNamedOneOrTheFirstByName)
{
    struct Case {
        std::string start;
        std::string active;
        std::string primary;
    };
    // "Nope" and the empty name take the same way out: by name, "Dark (tester)" sorts before
    // "Light (u-1)" and "Two Dots", so it becomes active.
    for (const Case& c :
         {Case{"Light (u-1)", "Light (u-1)", "#ffffffff"}, Case{"Two Dots", "Two Dots", "#ff444444"},
          Case{"Nope", "Dark (tester)", "#ff111111"}, Case{"", "Dark (tester)", "#ff111111"}}) {
        PApp app;
        int reported = 0;
        // The hook is set before `load`, so the activation that happens inside `load` is counted
        // as well.
        app.set_theme_hook([&](const std::string&) { ++reported; });
        ASSERT_TRUE(app.load(framework_themes(), framework_styles(), c.start, {}));
        EXPECT_EQ(app.theme_name, c.active) << c.start;
        EXPECT_EQ(text_of(app, "Theme", "Primary"), c.primary) << c.start;
        // A theme without a role activates the default for it.
        if (c.active == "Two Dots")
            EXPECT_EQ(text_of(app, "Theme", "Tertiary"), "#25272b");
        // One call also for "Nope": the fallback is settled before anything is reported, so the
        // hook does not see a second name.
        EXPECT_EQ(reported, 1) << "the hook only reports a change of name";
    }
}

TEST(Loading, NoThemeMeansFailureButStylesStillLoad)
{
    TempDir dir;
    // `write` returns the path of a regular file, which gives a themes path that exists but cannot
    // be listed, next to one that does not exist at all.
    std::string not_a_dir = dir.write("themes", "a file where a directory should be");
    for (const std::string& themes : {dir.path() + "/missing", not_a_dir}) {
        PApp app;
        EXPECT_FALSE(app.load(themes, framework_styles(), "", {fixture("apps/first")})) << themes;
        EXPECT_TRUE(app.themes.empty());
        EXPECT_TRUE(app.theme_name.empty());
        // The styles are in the engine although `load` returned false, so a false result does not
        // mean an untouched model.
        EXPECT_NE(app.engine.find_layer("App/Title"), nullptr);
    }
    PApp earlier;
    ASSERT_EQ(earlier.add_theme("{\"Early\": {}}"), "Early");
    // The result depends on whether any theme is registered at the end, not on whether the themes
    // directory could be read. With an empty start name the early theme is then the first by name.
    EXPECT_TRUE(earlier.load(dir.path() + "/missing", framework_styles(), "", {}))
        << "a theme registered before load is enough";
    EXPECT_EQ(earlier.theme_name, "Early");
}

TEST(Loading, LaterListedFileWinsOnDuplicateDisplayNames)
{
    TempDir dir;
    dir.write("a.json", "{\"Dup\": {\"Primary\": \"#ff0000aa\"}}");
    dir.write("b.json", "{\"Dup\": {\"Primary\": \"#ff0000bb\", \"Secondary\": \"#ff0000cc\"}}");
    dir.write("c.json", "{\"Dup\": {\"Primary\": \"#ff0000dd\"}}");
    std::string last;
    // The order of a directory listing is unspecified, so the test cannot fix the winner in
    // advance. It lists the unchanged directory itself and takes the last name as the one that
    // `load` reads last.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        last = entry.path().filename();
    PApp app;
    ASSERT_TRUE(app.load(dir.path(), framework_styles(), "Dup", {}));
    ASSERT_EQ(app.themes.size(), 1u);
    const auto& theme = app.themes.at("Dup");
    // If the listing ends with a.json, Primary is "#ff0000aa" and Secondary is empty, even though
    // b.json supplied one earlier in the same load.
    const std::string expected = last == "a.json"   ? "#ff0000aa"
                                 : last == "b.json" ? "#ff0000bb"
                                                    : "#ff0000dd";
    EXPECT_EQ(Layers::role_text(theme, "Primary"), expected);
    // Every field of the earlier entry is replaced, not merged.
    EXPECT_EQ(Layers::role_text(theme, "Secondary").empty(), last != "b.json");
}

TEST(Loading, UnreadableEntriesAndLinkedDirectoriesAreHandled)
{
    TempDir dir;
    dir.write("real/good.json", "{\"Good\": {}}");
    // A directory whose name ends in .json must not be taken for a theme file, nor stop the load
    // of its neighbour.
    std::filesystem::create_directories(dir.path() + "/real/folder.json");
    // The themes are loaded through this link, so a linked directory has to be followed like a
    // real one.
    std::filesystem::create_directory_symlink(dir.path() + "/real", dir.path() + "/link");
    PApp app;
    ASSERT_TRUE(app.load(dir.path() + "/link", framework_styles(), "", {}));
    EXPECT_EQ(theme_names(app), std::set<std::string>{"Good"});
}

// A theme file beyond the size limit is refused unread with one line naming it; the themes beside
// it still load, and a huge theme just under the limit is read in full.
TEST(Loading, OversizedThemeFilesAreSkippedWithOneLine)
{
    TempDir dir;
    dir.write("good.json", "{\"Good\": {\"Primary\": \"#ff102030\"}}");
    // The filler alone is as long as the limit, so the JSON around it pushes the file over. The
    // returned path is kept because the expected message names it.
    const std::string huge = dir.write("huge.json", "{\"Huge\": {\"Primary\": \"" +
                                                        std::string(Layers::theme_file_limit, 'x') + "\"}}");
    std::string big = "{\"Big\": {";
    // Each role takes about 20 bytes, which makes roughly 2 MB in all. Primary is added after the
    // loop, so finding it later shows that the file was read to its end.
    for (int i = 0; i < 100'000; ++i)
        big += "\"role" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    big += "\"Primary\": \"#ff405060\"}}";
    ASSERT_LT(big.size(), Layers::theme_file_limit);
    dir.write("big.json", big);

    PApp app;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(app.load(dir.path(), framework_styles(), "Good", {}));
    const std::string errors = testing::internal::GetCapturedStderr();
    // The whole captured text is compared, so any further line on standard error fails the test.
    EXPECT_EQ(errors, "themes: " + huge + ": the file is larger than 8 MB; skipped.\n");
    EXPECT_EQ(theme_names(app), (std::set<std::string>{"Big", "Good"}));
    EXPECT_EQ(Layers::role_text(app.themes.at("Big"), "Primary"), "#ff405060");
    // 100,000 numbered roles and Primary.
    EXPECT_EQ(app.themes.at("Big").palette.size(), 100'001u);
}

TEST(Loading, ThemeRolesThatAreNotColoursAreReportedWithTheirFile)
{
    // `body` holds only the members of the theme object; the braces and the display name are added
    // when the file is written.
    struct Case {
        std::string body;
        std::vector<std::string> roles;  // reported, in palette order
    };
    // The rows show which texts pass as colours: three, six or eight hex digits and a name such as
    // "white". In the third row the file lists Tertiary first, yet Secondary is reported first,
    // because the order is that of the palette.
    const Case cases[] = {
        {R"("Foreground": 12, "Primary": "#ff112233")", {"Foreground"}},
        {R"("Primary": true)", {"Primary"}},
        // Five hex digits are no colour, nor is an empty text.
        {R"("Tertiary": "#12345", "Secondary": "")", {"Secondary", "Tertiary"}},
        {R"("Foreground": "#abc", "Primary": "#ff112233", "Secondary": "white", "Tertiary": "#a1b2c3")", {}},
        // Numbers belong in the gradient positions, and roles of the application's own are free.
        {R"("Gradient": ["0:#101010", "1:#202020"], "Accent": 3)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A directory for each row, so that the load sees one theme and reports about no other.
        TempDir dir;
        const std::string file = dir.write("odd.json", "{\"Odd\": {" + c.body + "}}");
        PApp app;
        testing::internal::CaptureStdout();
        // A role that is not a colour is reported, but the theme is still registered and the load
        // succeeds.
        ASSERT_TRUE(app.load(dir.path(), framework_styles(), "Odd", {}));
        std::string expected;
        for (const std::string& role : c.roles)
            expected += "layers.theme " + file + ": role \"" + role + "\" is not a colour\n";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    }
    // A theme added from text names the place it came from.
    PApp app;
    testing::internal::CaptureStdout();
    // The second argument takes the place of the file name in the report. The display name comes
    // back despite the bad role.
    EXPECT_EQ(app.add_theme(R"({"Late": {"Foreground": 12}})", "/themes/late.json"), "Late");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "layers.theme /themes/late.json: role \"Foreground\" is not a colour\n");
}

}  // namespace
}  // namespace Pelora
