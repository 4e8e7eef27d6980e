// The shipped style files load cleanly and provide every layer that the runtime and the window
// chrome rely on.

#include "shipped_assets.h"

#include "layers/style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

using assets_test::base_chain;
using assets_test::load_shipped_styles;
using Layers::compute_style;

// The base layer names that decide a node's kind, in the order the render tree checks them.
const std::vector<std::string> kind_names = {"Box",   "Text",  "Button",   "Icon",     "Editor",
                                             "Image", "Video", "Markdown", "QR",       "Check Box",
                                             "Link",  "Host",  "Scanner",  "Combo Box"};

// The kind a node made from `layer` gets: the first name of its base chain that names a kind.
std::string kind_of(const Layers::LLayer* layer)
{
    // The chain runs from the layer outwards, so the nearest kind wins whatever its position in
    // kind_names. A layer called "Save" based on "Button", itself based on "Box", is a "Button".
    for (const auto& name : base_chain(layer))
        if (std::find(kind_names.begin(), kind_names.end(), name) != kind_names.end())
            return name;
    // A chain without any kind name, including the empty chain of a null layer, counts as a plain
    // box.
    return "Box";
}

// The child layers that become child nodes: those without Detail among their bases.
std::vector<const Layers::LLayer*> rendered_children(const Layers::LLayer* layer)
{
    std::vector<const Layers::LLayer*> out;
    for (const auto* child : layer->child_layers()) {
        auto chain = base_chain(child);
        // The search skips the first entry, which is the child's own name, because only its bases
        // decide. Skipping is valid since the chain of a non-null layer has at least that one
        // entry.
        if (std::find(chain.begin() + 1, chain.end(), "Detail") == chain.end())
            out.push_back(child);
    }
    return out;
}

// The suite loads the styles once and its tests share that engine, so a change one test makes to
// it, such as an applied theme, is still there for the next.
class ShippedStyles : public testing::Test {
protected:
    // Runs once before the first test of the suite. The pointer owns the loaded styles until
    // TearDownTestSuite deletes them, so layer pointers must not be kept beyond the suite.
    static void SetUpTestSuite() { loaded = new assets_test::LoadedStyles(load_shipped_styles()); }
    static void TearDownTestSuite()
    {
        delete loaded;
        loaded = nullptr;
    }

    // Looks up a layer by its full path from the root; tests check the result for null before they
    // use it.
    static Layers::LLayer* layer(const std::string& path) { return loaded->engine->find_layer(path); }

    static inline assets_test::LoadedStyles* loaded = nullptr;
};

TEST_F(ShippedStyles, LoadWithoutAnyDiagnostic)
{
    // The captured output may hold other lines as well. Only those that begin with "layers." count
    // as diagnostics, and they are gathered into one string so that a failure prints them all at
    // once.
    std::istringstream lines(loaded->output);
    std::string line, diagnostics;
    while (std::getline(lines, line))
        if (line.rfind("layers.", 0) == 0)
            diagnostics += line + "\n";
    EXPECT_EQ(diagnostics, "");
}

TEST_F(ShippedStyles, EveryKindHasABaseLayerInThePeloraNamespace)
{
    // The assertion ends the test at the first missing layer, since the checks after it
    // dereference the pointer.
    for (const auto& name : kind_names) {
        const auto* base = layer("Pelora/" + name);
        ASSERT_NE(base, nullptr) << name;
        EXPECT_EQ(kind_of(base), name);
        EXPECT_FALSE(base->child_attributes().empty()) << name << " has no defaults";
    }
}

TEST_F(ShippedStyles, ThemeLayerDeclaresEveryPaletteRole)
{
    const auto* theme = layer("Theme");
    ASSERT_NE(theme, nullptr);
    // The built-in palette supplies the list of roles, so a role added there must also be declared
    // on the Theme layer. Its value is not compared here.
    for (const auto& [role, value] : Layers::default_palette())
        EXPECT_NE(theme->find_attribute(role), nullptr) << role;
}

// Application code finds these nodes by path, so renaming or moving a layer in the style files
// breaks the connection. The kind matters too: a tab or action that stopped being a "Button" would
// no longer be the node its caller expects.
TEST_F(ShippedStyles, NodesTheChromeAddressesExistWithTheirKinds)
{
    struct Case {
        std::string path, kind;
    };
    const std::string window = "App/Demo Window";
    const std::string settings = window + "/Settings Menu";
    const std::string themes_dialog = "App/Theme Directories Dialog";
    const std::string update_dialog = "App/Update Dialog";
    const Case cases[] = {
        {window, "Box"},
        {window + "/Titlebar/Right Tabs/App Tab", "Button"},
        {window + "/Titlebar/Right Tabs/Settings Tab", "Button"},
        {window + "/App Pane", "Box"},
        {settings, "Box"},
        {settings + "/Sidebar/App Tab", "Button"},
        {settings + "/Sidebar/Appearance Tab", "Button"},
        {settings + "/App Settings", "Box"},
        {settings + "/App Settings/Version Section/Current Version", "Text"},
        {settings + "/App Settings/Version Section/Actions/Check Updates Button", "Button"},
        {settings + "/Appearance Settings", "Box"},
        {settings + "/Appearance Settings/Appearance Tabs/Theme Tab", "Button"},
        {settings + "/Appearance Settings/Theme Bar/Manage Theme Directories Button", "Button"},
        {themes_dialog + "/Titlebar/Exit Button", "Button"},
        {themes_dialog + "/Body/Source List", "Box"},
        {themes_dialog + "/Body/Empty State", "Box"},
        {themes_dialog + "/Body/Empty State/Learn More Button", "Button"},
        {update_dialog + "/Titlebar/Exit Button", "Button"},
        {update_dialog + "/Body/Spinner", "Icon"},
        {update_dialog + "/Body/Status", "Text"},
        {update_dialog + "/Body/Actions/Download Button", "Button"},
        {update_dialog + "/Body/Actions/Notes Button", "Button"},
        {update_dialog + "/Body/Actions/Skip Button", "Button"},
        {update_dialog + "/Body/Actions/Later Button", "Button"},
    };
    // A missing path stops the whole test, while a wrong kind is reported and the loop goes on to
    // the next case.
    for (const auto& c : cases) {
        const auto* found = layer(c.path);
        ASSERT_NE(found, nullptr) << c.path;
        EXPECT_EQ(kind_of(found), c.kind) << c.path;
    }
}

// Window actions and list edits are attached through the computed intent, not through the layer's
// name. The style is computed with no states, so the intent must be present in the resting look.
TEST_F(ShippedStyles, WindowPartsCarryTheirIntents)
{
    struct Case {
        std::string path, intent;
    };
    const std::string bar = "App/Demo Window/Titlebar";
    const Case cases[] = {
        {"App/Demo Window", "window:resize"},
        {bar, "window:drag"},
        {bar + "/Controls/Minimize Button", "window:minimize"},
        {bar + "/Controls/Maximize Button", "window:maximize"},
        {bar + "/Controls/Close Button", "window:close"},
        {"App/Theme Directories Dialog/Body/Actions/Add Button", "list:add:themeSources"},
        {"App/Theme Directories Dialog/Body/Source List/Source/Remove Button", "list:remove"},
    };
    for (const auto& c : cases) {
        const auto* found = layer(c.path);
        ASSERT_NE(found, nullptr) << c.path;
        EXPECT_EQ(compute_style(found, {}).intent, c.intent) << c.path;
    }
}

TEST_F(ShippedStyles, DialogsAreModalAndListsAreBound)
{
    for (const auto* dialog : {"App/Update Dialog", "App/Theme Directories Dialog"}) {
        ASSERT_NE(layer(dialog), nullptr) << dialog;
        // The overlay is read with no states active, so a dialog has to be modal by default and
        // not just in some state.
        EXPECT_EQ(compute_style(layer(dialog), {}).overlay, "Modal") << dialog;
    }
    const auto* sources = layer("App/Theme Directories Dialog/Body/Source List");
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(compute_style(sources, {}).bind, "List:themeSources");
    EXPECT_EQ(sources->child_layers().size(), 2u) << "an item template and a separator template only";

    // Counts the lists bound to "ThemeList" anywhere below the appearance pane, so the list may
    // move within the pane, but a second copy or a missing one fails.
    int theme_lists = 0;
    for (const auto* found :
         assets_test::all_layers(*layer("App/Demo Window/Settings Menu/Appearance Settings")))
        if (compute_style(found, {}).bind == "ThemeList") {
            ++theme_lists;
            // Detail layers are left out, so the first card is the first child that becomes a node
            // and not a describing layer.
            const auto cards = rendered_children(found);
            // The assertion has to come before front(), which is undefined on an empty vector.
            ASSERT_FALSE(cards.empty()) << "a theme list needs a card template";
            EXPECT_EQ(kind_of(cards.front()), "Button") << "theme cards must take clicks";
        }
    EXPECT_EQ(theme_lists, 1);
}

// A "Border" that is not kept out of the render tree would show up as an empty box.
TEST_F(ShippedStyles, DescribingLayersStayOutOfTheRenderTree)
{
    for (const auto* found : assets_test::all_layers(loaded->engine->root())) {
        if (found->name() != "Border")
            continue;
        auto chain = base_chain(found);
        // The layer's own name is dropped so that only its bases are searched, the same rule that
        // rendered_children applies.
        chain.erase(chain.begin());
        EXPECT_NE(std::find(chain.begin(), chain.end(), "Detail"), chain.end()) << found->path();
    }
}

// Each pair of checks computes one layer with and without a state. Passing the states directly
// means no node has to be rendered or clicked.
TEST_F(ShippedStyles, StatesChangeTheLook)
{
    const auto* window = layer("App/Demo Window");
    ASSERT_NE(window, nullptr);
    EXPECT_GT(compute_style(window, {"Desktop"}).radius_top_left, 0);
    const auto maximized = compute_style(window, {"Desktop", "Maximized"});
    // Maximized is given together with Desktop, as it must override the rounding that Desktop
    // alone has just been shown to give. One corner left round makes the sum non-zero.
    EXPECT_EQ(maximized.radius_top_left + maximized.radius_top_right + maximized.radius_bottom_left +
                  maximized.radius_bottom_right,
              0);

    const auto* settings = layer("App/Demo Window/Settings Menu");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(compute_style(settings, {}).direction, "Row");
    EXPECT_EQ(compute_style(settings, {"Narrow"}).direction, "Column");

    const auto* indicator = layer("App/Demo Window/App Pane/Content/Controls Section/Hints Check/Indicator");
    const auto* mark = layer("App/Demo Window/App Pane/Content/Controls Section/Hints Check/Indicator/Mark");
    ASSERT_NE(indicator, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_NE(compute_style(indicator, {}).fill, compute_style(indicator, {"Checked"}).fill);
    // The mark is hidden by opacity, so it exists in both states and Checked merely takes it from
    // 0 to 1.
    EXPECT_EQ(compute_style(mark, {}).opacity, 0);
    EXPECT_EQ(compute_style(mark, {"Checked"}).opacity, 1);

    const auto* tab = layer("App/Demo Window/Titlebar/Right Tabs/App Tab");
    ASSERT_NE(tab, nullptr);
    EXPECT_NE(compute_style(tab, {}).fill, compute_style(tab, {"Selected"}).fill);
}

// Colours come from the theme: activating each theme changes what the layers read.
TEST_F(ShippedStyles, ColoursFollowEveryTheme)
{
    // The layers are looked up once, before any theme is applied. The same pointers then serve
    // every theme, because applying one changes what the layers read and not which layers exist.
    const auto* text = layer("Pelora/Text");
    const auto* primary = layer("Pelora/Primary Button");
    const auto* hero = layer("App/Demo Window/App Pane/Content/Hero");
    ASSERT_TRUE(text && primary && hero);
    for (const auto& shipped : assets_test::load_shipped_themes()) {
        SCOPED_TRACE(shipped.file);
        const auto& theme = shipped.theme;
        // Themes are applied one after another to the shared engine and not undone, so each round
        // also shows that no colour of the previous theme lingers. The last theme stays active for
        // tests that run later.
        Layers::apply_theme(*loaded->engine, theme);
        EXPECT_EQ(compute_style(text, {}).text_color, Layers::role_text(theme, "Foreground"));
        // The primary button swaps the usual roles: it is filled with the foreground colour and
        // its label takes the Primary colour.
        EXPECT_EQ(compute_style(primary, {}).fill, Layers::role_text(theme, "Foreground"));
        EXPECT_EQ(compute_style(primary, {}).text_color, Layers::role_text(theme, "Primary"));
        const auto hero_style = compute_style(hero, {});
        EXPECT_TRUE(hero_style.fill_gradient);
        // The fill of a gradient is a longer text that contains its colours, so the start colour
        // is searched for instead of compared whole.
        EXPECT_NE(hero_style.fill.find(Layers::role_text(theme, "Gradient.Start Color")), std::string::npos)
            << hero_style.fill;
    }
}

TEST_F(ShippedStyles, EveryIconNamedHasAFile)
{
    namespace fs = std::filesystem;
    const fs::path dirs[] = {assets_test::app_dir() / "icons", assets_test::framework_dir() / "icons"};
    std::set<std::string> named;
    for (const auto* found : assets_test::all_layers(loaded->engine->root())) {
        if (kind_of(found) != "Icon")
            continue;
        // An icon without a Source names no file and has nothing to check.
        const auto* source = found->find_attribute("Source");
        if (!source)
            continue;
        // A state can swap the icon through a child attribute of Source, so those values are
        // collected along with the resting one. An icon shown only in one state would otherwise go
        // unchecked.
        std::vector<const Layers::LAttribute*> values = {source};
        for (const auto* state : source->child_attributes())
            values.push_back(state);
        // Values that are not strings and empty names are skipped; the set then keeps each
        // remaining name once.
        for (const auto* value : values)
            if (const auto* name = std::get_if<std::string>(&value->value()); name && !name->empty())
                named.insert(*name);
    }
    // Guards against a search that finds next to nothing, which would let the loop below pass
    // without testing much.
    EXPECT_GT(named.size(), 10u);
    for (const auto& name : named)
        EXPECT_TRUE(std::any_of(std::begin(dirs), std::end(dirs), [&](const fs::path& dir) {
            // A file in either directory is enough, so the demo may use the framework's icons.
            return fs::exists(dir / (name + ".svg"));
        })) << name;
}

}  // namespace
