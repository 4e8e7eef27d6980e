// build_tree: kinds, states, overrides, bindings, lists, theme lists and the bookkeeping for events.

#include <gtest/gtest.h>

#include "model_test_support.h"

namespace Pelora {
namespace {

using Testing::child_names;
using Testing::find_node;
using Testing::LoadedApp;

// The names K0 to K13 say nothing about a kind, so it has to come from the base. Chained needs two
// steps, through Fancy to Button, and Plain, with neither a base nor a known name, falls back to
// Box.
TEST(Evaluate, KindsComeFromTheLayerOrItsBaseChain)
{
    LoadedApp loaded(R"(Fancy << Pelora/Button
App << Pelora/Box:
    K0 << Pelora/Box
    K1 << Pelora/Text
    K2 << Pelora/Button
    K3 << Pelora/Icon
    K4 << Pelora/Editor
    K5 << Pelora/Image
    K6 << Pelora/Video
    K7 << Pelora/Markdown
    K8 << Pelora/QR
    K9 << Pelora/Check Box
    K10 << Pelora/Link
    K11 << Pelora/Host
    K12 << Pelora/Scanner
    K13 << Pelora/Combo Box
    Chained << Fancy
    Text
    Plain
)");
    ASSERT_TRUE(loaded.loaded);
    RenderNode tree = loaded.app.build_tree();
    EXPECT_EQ(tree.path, "App");
    // Fourteen numbered layers plus Chained, Text and Plain.
    ASSERT_EQ(tree.children.size(), 17u);
    // The loop index is cast straight to NodeKind, so the K layers must stand in the order of the
    // enum. Inserting or moving an enum value means changing the style text above as well.
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(tree.children[i].kind, static_cast<NodeKind>(i)) << tree.children[i].name;
        EXPECT_EQ(tree.children[i].path, "App/K" + std::to_string(i));
    }
    EXPECT_EQ(tree.children[14].kind, NodeKind::Button);
    EXPECT_EQ(tree.children[15].kind, NodeKind::Text) << "a layer's own name counts";
    EXPECT_EQ(tree.children[16].kind, NodeKind::Box);
    EXPECT_EQ(node_kind_layer_name(NodeKind::CheckBox), "Check Box");
}

// A root that cannot be found ends the build before the maps used for events are cleared. The
// marker in theme_items shows that: a build that finds its root would have rebuilt the map without
// it.
TEST(Evaluate, MissingRootGivesADefaultNodeAndKeepsTheBookkeeping)
{
    LoadedApp loaded("App << Pelora/Box\n", "Nowhere");
    loaded.app.theme_items["x"] = "kept";
    RenderNode tree = loaded.app.build_tree();
    EXPECT_TRUE(tree.path.empty());
    EXPECT_TRUE(tree.name.empty());
    EXPECT_TRUE(tree.children.empty());
    EXPECT_EQ(loaded.app.theme_items.at("x"), "kept");
    // An empty root path is handled like one that leads nowhere.
    loaded.app.root = "";
    EXPECT_TRUE(loaded.app.build_tree().path.empty());
}

// Gone is dropped for Visible: 0, while NotGone stays because the word false does not hide a
// layer. Hint is dropped for its base Pelora/Detail, while the plain layer named Detail stays, so
// here the name alone does not count. Secret is missing because it was hidden by path.
TEST(Evaluate, NestedRootPathAndHiddenDetailAndInvisibleChildren)
{
    LoadedApp loaded(R"(Shell << Pelora/Box:
    App << Pelora/Box:
        Shown << Pelora/Text
        Gone << Pelora/Text:
            Visible: 0
        NotGone << Pelora/Text:
            Visible: false
        Hint << Pelora/Detail
        Detail
        Secret << Pelora/Box:
            Inner << Pelora/Text
)",
                     "Shell/App");
    PApp& app = loaded.app;
    // Paths start at the outermost layer, so they keep the "Shell/" prefix even though the tree
    // begins at App.
    app.hide("Shell/App/Secret");
    app.hide("Shell/App");  // the root itself is never hidden
    RenderNode tree = app.build_tree();
    EXPECT_EQ(tree.path, "Shell/App");
    EXPECT_EQ(child_names(tree), (std::vector<std::string>{"Shown", "NotGone", "Detail"}));
    EXPECT_EQ(tree.children[0].path, "Shell/App/Shown");
    app.show("Shell/App/Secret");
    // Hiding Secret left out its whole subtree, and showing it brings Inner back with no other
    // step. The temporary tree lives until the end of this statement, so the pointer may be tested
    // here but not kept.
    EXPECT_NE(find_node(app.build_tree(), "Shell/App/Secret/Inner"), nullptr);
}

// Builds the same style twice, first plain and then with states, overrides and another theme, to
// show which of them wins for each value. Six-digit colours gain a full alpha byte, so #000000 is
// reported as #ff000000.
TEST(Evaluate, StatesOverridesAndMobileScaling)
{
    LoadedApp loaded(R"(App << Pelora/Box:
    Toggle << Pelora/Box:
        Fill: #000000 @Checked: #ffffff
        Inner << Pelora/Text:
            Text: "style text"
            Text Color: #111111 @Checked: #222222
            Font.Size: 10
            Margins.Left: 8 @Mobile: 3
    Doc << Pelora/Markdown
    Pic << Pelora/Image:
        Source: "a.png"
        Size.Height: 20
)");
    PApp& app = loaded.app;
    RenderNode tree = app.build_tree();
    const RenderNode* inner = find_node(tree, "App/Toggle/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(find_node(tree, "App/Toggle")->style->fill, "#ff000000");
    EXPECT_EQ(inner->style->text_color, "#ff111111");
    EXPECT_EQ(inner->text, "style text");
    EXPECT_EQ(inner->style->font_size, 10);
    EXPECT_EQ(find_node(tree, "App/Doc")->style->code_background, "#ff222222")
        << "Secondary of the active theme";
    EXPECT_EQ(find_node(tree, "App/Pic")->style->resolved_source, "a.png");

    // Checked is set on Toggle alone, yet it also has to pick the @Checked colour of Inner below
    // it. Mobile is added to the model's global states and so reaches every node.
    app.node_states["App/Toggle"] = {"Checked"};
    app.add_state("Mobile");
    app.set_text("App/Toggle/Inner", "override");
    app.set_source("App/Pic", "b.png");
    app.set_href("App/Pic", "https://b");
    app.set_data("App/Pic", "data");
    app.set_height("App/Pic", 33);
    // The theme has to be selected before the build, because its palette is written into the
    // layers that the build reads.
    app.select_theme("Light (u-1)");
    // Assigning a new tree destroys the nodes of the old one, so inner is looked up again before
    // it is used.
    tree = app.build_tree();
    inner = find_node(tree, "App/Toggle/Inner");
    EXPECT_EQ(find_node(tree, "App/Toggle")->style->fill, "#ffffffff");
    EXPECT_EQ(inner->style->text_color, "#ff222222") << "node states reach descendants";
    EXPECT_EQ(inner->text, "override");
    EXPECT_EQ(inner->style->text, "") << "the node carries the text, not its shared style record";
    EXPECT_EQ(inner->style->font_size, 12.5) << "font scale 1.25 under Mobile";
    EXPECT_EQ(inner->style->margin_left, 3) << "a value set for Mobile is not scaled";
    EXPECT_EQ(find_node(tree, "App/Doc")->style->code_background, "") << "the Light theme has no Secondary";
    const RenderNode* pic = find_node(tree, "App/Pic");
    // source keeps what the layer says, and the override goes only into resolved_source. Code that
    // displays the picture needs the latter.
    EXPECT_EQ(pic->style->source, "a.png");
    EXPECT_EQ(pic->style->resolved_source, "b.png");
    EXPECT_EQ(pic->style->href, "https://b");
    EXPECT_EQ(pic->style->data, "data");
    EXPECT_EQ(pic->style->height, 33) << "an override is not scaled";

    // There is no setter for removing a text, so the map entry is erased directly; the next build
    // falls back to the style's own text.
    app.text_overrides.erase("App/Toggle/Inner");
    EXPECT_EQ(find_node(app.build_tree(), "App/Toggle/Inner")->text, "style text") << "override removed";
}

// In a list-bound box the first child is the template for each entry, a child named Separator goes
// between entries, and further children such as Ignored are not shown. The template's fills tell
// First, Last and Done apart. Lonely and Faded use item bindings outside a list. Add names its
// list in the intent, while Bare has neither a list in its intent nor an item around it.
constexpr const char* list_style = R"(App << Pelora/Box:
    Items << Pelora/Box:
        Bind: "List:items"
        Item << Pelora/Box:
            Fill: #101010 @First: #202020 @Last: #303030 @Done: #404040
            Bind: "State:Done:done; Opacity:shown"
            Label << Pelora/Text:
                Bind: "Field:label"
            Picture << Pelora/Image:
                Bind: "Field:image"
            Remove << Pelora/Button:
                Intent: "list:remove"
        Separator << Pelora/Box:
            Fill: #444444
        Ignored << Pelora/Text
    Lonely << Pelora/Text:
        Bind: "Field:label"
    Faded << Pelora/Box:
        Bind: "Opacity:shown"
    Add << Pelora/Button:
        Intent: "list:add:items"
    Bare << Pelora/Button:
        Intent: "list:add"
)";

// Three entries give three items and two separators, so the items sit at the even indexes 0, 2 and
// 4. A separator is named after the entry before it, with ":sep" added, which keeps its path
// unique.
TEST(EvaluateLists, ItemsSeparatorsAndFirstLast)
{
    LoadedApp loaded(list_style);
    PApp& app = loaded.app;
    app.set_list("items", Testing::entries({"a", "b", "c"}));
    RenderNode tree = app.build_tree();
    const RenderNode* items = find_node(tree, "App/Items");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(child_names(*items), (std::vector<std::string>{"a", "a:sep", "b", "b:sep", "c"}));
    EXPECT_EQ(items->children[0].path, "App/Items/a");
    EXPECT_EQ(items->children[1].path, "App/Items/a:sep");
    EXPECT_EQ(items->children[0].style->fill, "#ff202020");
    EXPECT_EQ(items->children[2].style->fill, "#ff101010");
    EXPECT_EQ(items->children[4].style->fill, "#ff303030");
    EXPECT_EQ(items->children[1].style->fill, "#ff444444");
    // The entries helper fills the label field with "text of " and the id, and sets no image
    // field, which is why Picture is missing below.
    EXPECT_EQ(find_node(tree, "App/Items/b/Label")->text, "text of b");
    EXPECT_EQ(find_node(tree, "App/Lonely"), nullptr) << "a field binding outside a list hides the node";
    EXPECT_EQ(find_node(tree, "App/Items/a/Picture"), nullptr) << "an image without its field is left out";

    app.set_list("items", Testing::entries({"solo"}));
    tree = app.build_tree();
    // The previous pointer died with the old tree and has to be fetched again.
    items = find_node(tree, "App/Items");
    ASSERT_EQ(child_names(*items), std::vector<std::string>{"solo"});
    // Both First and Last apply; equally specific states resolve to the first by name.
    EXPECT_EQ(items->children[0].style->fill, "#ff202020");

    // An empty list leaves the bound box in the tree without children, not even the template.
    app.set_list("items", {});
    EXPECT_TRUE(find_node(app.build_tree(), "App/Items")->children.empty());
}

// The entries differ in which fields exist and what they hold. A missing field and an empty one
// are not the same: x has an empty label and keeps its Label node, y has no label and loses it.
TEST(EvaluateLists, FieldBindingsInsideItems)
{
    LoadedApp loaded(list_style);
    PApp& app = loaded.app;
    // Position matters as well as content. x is First and w is Last, so only y and z, in the
    // middle, can show the plain #101010 fill.
    app.set_list("items", {{"x", {{"label", ""}, {"image", "x.png"}, {"done", "yes"}, {"shown", "1"}}},
                           {"y", {{"done", "0"}, {"shown", "false"}}},
                           {"z", {{"done", "false"}, {"shown", "0"}}},
                           {"w", {{"shown", "anything"}}}});
    RenderNode tree = app.build_tree();
    const RenderNode* x = find_node(tree, "App/Items/x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(find_node(tree, "App/Items/x/Label")->text, "") << "an empty field shows empty text";
    EXPECT_EQ(find_node(tree, "App/Items/x/Picture")->style->resolved_source, "x.png");
    // x is both First and Done. Done wins over First's #202020, in line with the rule that equally
    // specific states resolve by name.
    EXPECT_EQ(x->style->fill, "#ff404040") << "State:Done:done with a truthy field";
    EXPECT_EQ(find_node(tree, "App/Items/y")->style->fill, "#ff101010");
    EXPECT_EQ(find_node(tree, "App/Items/y/Label"), nullptr) << "a missing field hides the text";
    EXPECT_EQ(x->style->opacity, 1);
    // "0" and "false" both give opacity 0, while other text such as "anything" gives 1. The field
    // acts as a switch and is not read as a number.
    EXPECT_EQ(find_node(tree, "App/Items/y")->style->opacity, 0);
    EXPECT_EQ(find_node(tree, "App/Items/z")->style->opacity, 0);
    EXPECT_EQ(find_node(tree, "App/Items/w")->style->opacity, 1);
    EXPECT_EQ(find_node(tree, "App/Faded")->style->opacity, 1) << "Opacity: only acts inside list items";
}

TEST(EvaluateLists, ListBoundButtons)
{
    LoadedApp loaded(list_style);
    PApp& app = loaded.app;
    app.set_list("items", Testing::entries({"a", "b"}));
    // The returned tree is not needed; the call is made because building also fills list_bindings.
    app.build_tree();
    // Two Remove buttons, one for each entry, and Add.
    ASSERT_EQ(app.list_bindings.size(), 3u);
    // "list:remove" names no list, so list and item come from the entry that surrounds the button.
    // The reference points into the map and should not be used after another build.
    const ListBinding& in_item = app.list_bindings.at("App/Items/b/Remove");
    EXPECT_EQ(in_item.list, "items");
    EXPECT_EQ(in_item.item, "b");
    EXPECT_EQ(in_item.field, "remove");
    // "list:add:items" names its list as the third part. With no entry around the button, item
    // stays empty.
    const ListBinding& outside = app.list_bindings.at("App/Add");
    EXPECT_EQ(outside.list, "items");
    EXPECT_EQ(outside.item, "");
    EXPECT_EQ(outside.field, "add");
    // Without a list in the intent or an item around it, there is nothing to bind the button to.
    EXPECT_EQ(app.list_bindings.count("App/Bare"), 0u);
}

// A field that gives no usable number leaves the template's value in place. "120px" gives 120,
// "abc" keeps 50 and 2, and "1e999" is too large for a double and is ignored as well.
TEST(EvaluateBinds, NumberBindingsReadTheLeadingNumber)
{
    // The Bind text has stray spaces, an empty part and an unknown key on purpose; none of them
    // may stop the bindings around them from working.
    LoadedApp loaded(R"(App << Pelora/Box:
    Items << Pelora/Box:
        Bind: "List:rows"
        Row << Pelora/Box:
            Size.Max Width: 50
            Layout.Grow: 2
            Bind: " MaxWidth:w ;Aspect:a; Indent:i;Grow:g ;; Href:h; Placeholder:p; Unknown:x"
            Margins.Left: 4
)");
    PApp& app = loaded.app;
    struct Case {
        std::string value;
        double max_width;
        double grow;
    };
    // Zero separates the two rules: MaxWidth needs a number above zero, so "0" keeps 50, while
    // Grow accepts zero and becomes 0. The negative "-5" is refused by both.
    const std::vector<Case> cases = {{"120px", 120, 120}, {"abc", 50, 2},   {"0", 50, 0},      {"-5", 50, 2},
                                     {"", 50, 2},         {"1e999", 50, 2}, {"2.5", 2.5, 2.5}, {" 7", 7, 7}};
    std::vector<ListEntry> rows;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& v = cases[i].value;
        // One value feeds all six fields, and the id carries the index, so row r3 belongs to
        // cases[3].
        rows.push_back(
            {"r" + std::to_string(i), {{"w", v}, {"a", v}, {"i", v}, {"g", v}, {"h", v}, {"p", v}}});
    }
    app.set_list("rows", rows);
    RenderNode tree = app.build_tree();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const RenderNode* row = find_node(tree, "App/Items/r" + std::to_string(i));
        ASSERT_NE(row, nullptr);
        const auto& c = cases[i];
        EXPECT_EQ(row->style->max_width, c.max_width) << c.value;
        EXPECT_EQ(row->style->grow, c.grow) << c.value;
        // A max_width of 50 doubles as the sign that the value was refused. Aspect then keeps its
        // default 0 and Indent leaves the template's margin of 4. A case whose value is itself 50
        // would break these two checks.
        EXPECT_EQ(row->style->aspect_ratio, c.max_width == 50 ? 0 : c.max_width) << c.value;
        EXPECT_EQ(row->style->margin_left, c.max_width == 50 ? 4 : c.max_width) << c.value;
        EXPECT_EQ(row->style->href, c.value) << "Href: copies any non-empty text";
        EXPECT_EQ(row->style->placeholder, c.value);
    }
}

// The bindings split the registry name: "Dark (tester)" is shown as name "Dark" and publisher
// "tester". ThemeName and ThemePublisher take the theme from the surrounding item, so outside the
// list ThemeName leaves the text as it was.
TEST(EvaluateBinds, ThemeBindingsAndThemeListItems)
{
    LoadedApp loaded(R"(App << Pelora/Box:
    Active << Pelora/Text:
        Bind: "ActiveThemeName"
    Publisher << Pelora/Text:
        Bind: "ActiveThemePublisher"
    Outside << Pelora/Text:
        Text: "unchanged"
        Bind: "ThemeName"
    Themes << Pelora/Box:
        Bind: "ThemeList"
        Swatch << Pelora/Box:
            Fill.Start Color: #010101
            Fill.End Color: #020202
            Name << Pelora/Text:
                Bind: "ThemeName"
            By << Pelora/Text:
                Bind: "ThemePublisher"
            Row << Pelora/Box:
                Glyph << Pelora/Icon
)");
    PApp& app = loaded.app;
    RenderNode tree = app.build_tree();
    EXPECT_EQ(find_node(tree, "App/Active")->text, "Dark");
    EXPECT_EQ(find_node(tree, "App/Publisher")->text, "tester");
    EXPECT_EQ(find_node(tree, "App/Outside")->text, "unchanged");
    const RenderNode* themes = find_node(tree, "App/Themes");
    // There is one item for each registered theme, in name order, and the full registry name
    // becomes the last part of its path.
    ASSERT_EQ(child_names(*themes), (std::vector<std::string>{"Dark (tester)", "Light (u-1)", "Two Dots"}));
    const RenderNode& dark = themes->children[0];
    const RenderNode& light = themes->children[1];
    EXPECT_EQ(dark.path, "App/Themes/Dark (tester)");
    EXPECT_EQ(dark.style->fill, "#ff111111");
    EXPECT_TRUE(dark.style->fill_gradient) << "left as the template set it";
    EXPECT_EQ(dark.style->border_fill, "#ffeeeeee");
    // The active theme's item gets a border of 3 and the others 1, which marks the current choice.
    EXPECT_EQ(dark.style->border_thickness, 3);
    EXPECT_EQ(light.style->fill, "#ffffffff");
    EXPECT_EQ(light.style->border_fill, "") << "Light has no Tertiary";
    EXPECT_EQ(light.style->border_thickness, 1);
    EXPECT_EQ(find_node(tree, "App/Themes/Light (u-1)/Name")->text, "Light");
    EXPECT_EQ(find_node(tree, "App/Themes/Dark (tester)/By")->text, "tester");
    // Each item is drawn in its own theme's colours even though Dark is active. The text colour
    // reaches Text and Icon nodes at any depth, but not a Box such as Row.
    EXPECT_EQ(find_node(tree, "App/Themes/Light (u-1)/By")->style->text_color, "#ff000000");
    EXPECT_EQ(find_node(tree, "App/Themes/Light (u-1)/Row/Glyph")->style->text_color, "#ff000000");
    EXPECT_EQ(find_node(tree, "App/Themes/Light (u-1)/Row")->style->text_color, "");
    // theme_items maps an item's path to its registry name, which is how a later click on that
    // path finds the theme to select.
    EXPECT_EQ(app.theme_items.size(), 3u);
    EXPECT_EQ(app.theme_items.at("App/Themes/Two Dots"), "Two Dots");
}

// Checks what a build collects besides the tree, and that each build collects it afresh. Inner
// shows that nested check boxes are found too.
TEST(EvaluateBookkeeping, CheckBoxesViewportHeightsAndComboOptions)
{
    LoadedApp loaded(R"(App << Pelora/Box:
    Tick << Pelora/Check Box
    Panel << Pelora/Box:
        Size.Height Viewport: 0.5
        Size.Height: 10
        Inner << Pelora/Check Box
    Fixed << Pelora/Box:
        Size.Height Viewport: 0.25
    Choice << Pelora/Combo Box
)");
    PApp& app = loaded.app;
    app.set_options("App/Choice", {{"a", "Alpha"}, {"b", "Beta"}});
    app.set_selection("App/Choice", "b");
    app.set_height("App/Fixed", 7);
    RenderNode tree = app.build_tree();
    EXPECT_EQ(app.checkbox_paths, (std::set<std::string>{"App/Panel/Inner", "App/Tick"}));
    EXPECT_TRUE(app.has_viewport_heights);
    EXPECT_EQ(find_node(tree, "App/Panel")->style->height, 10) << "no content height reported yet";
    const RenderNode* choice = find_node(tree, "App/Choice");
    EXPECT_EQ(choice->options(), (OptionList{{"a", "Alpha"}, {"b", "Beta"}}));
    EXPECT_EQ(choice->selected(), "b");

    // The call returns true because the last build found viewport heights, so a new render is
    // needed. 800.6 is stored as 801, and half of that is the 400.5 that Panel rounds to 401.
    EXPECT_TRUE(app.set_viewport_height(800.6));
    EXPECT_EQ(app.content_height, 801);
    tree = app.build_tree();
    EXPECT_EQ(find_node(tree, "App/Panel")->style->height, 401) << "400.5 rounds away from zero";
    // Without the override Fixed would follow its share of 0.25 instead of the 7.
    EXPECT_EQ(find_node(tree, "App/Fixed")->style->height, 7) << "height overrides are exempt";

    // Hiding both boxes removes the last viewport heights and, with Panel, the check box inside
    // it. The flag and the paths change only with the build that follows.
    app.hide("App/Panel");
    app.hide("App/Fixed");
    app.build_tree();
    EXPECT_FALSE(app.has_viewport_heights);
    EXPECT_EQ(app.checkbox_paths, std::set<std::string>{"App/Tick"});
}

}  // namespace
}  // namespace Pelora
