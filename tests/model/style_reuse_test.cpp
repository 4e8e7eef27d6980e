// Styles are reused between renders; every kind of change to the layer tree must still show.

#include <gtest/gtest.h>

#include <cmath>

#include "model_test_support.h"

namespace Pelora {
namespace {

using Testing::find_node;
using Testing::LoadedApp;

constexpr const char* style = R"(App << Pelora/Box:
    Label << Pelora/Text:
        Text: "before"
        Fill: #000001 @Checked: #000002
        Font.Size: 10
    Other << Pelora/Text:
        Text Color: Theme/Primary
)";

TEST(StyleReuse, DirectValueAndLinkChangesShowInTheNextRender)
{
    LoadedApp loaded(style);
    PApp& app = loaded.app;
    app.render();
    auto* label = app.engine.find_layer("App/Label");
    ASSERT_NE(label, nullptr);
    label->find_attribute("Text")->set_value(std::string("after"));
    auto patches = app.render();
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].node.text, "after");

    // A state value changes through its own attribute.
    app.toggle_state("App/Label", "Checked");
    app.render();
    auto* checked = dynamic_cast<Layers::LAttribute*>(label->find_attribute("Fill")->children()[0].get());
    ASSERT_NE(checked, nullptr);
    checked->set_value(std::string("#ff000003"));
    EXPECT_EQ(find_node(app.build_tree(), "App/Label")->style->fill, "#ff000003");

    // Relinking and resolving again.
    auto* color = app.engine.find_layer("App/Other")->find_attribute("Text Color");
    color->set_link("Theme/Secondary");
    app.engine.resolve_links();
    EXPECT_EQ(find_node(app.build_tree(), "App/Other")->style->text_color, "#ff222222");
}

TEST(StyleReuse, ThemesScaleFactorsAndNewLayersShow)
{
    LoadedApp loaded(style);
    PApp& app = loaded.app;
    EXPECT_EQ(find_node(app.build_tree(), "App/Other")->style->text_color, "#ff111111");
    app.select_theme("Two Dots");
    EXPECT_EQ(find_node(app.build_tree(), "App/Other")->style->text_color, "#ff444444");

    app.add_state("Mobile");
    EXPECT_EQ(find_node(app.build_tree(), "App/Label")->style->font_size, 12.5);
    app.mobile_font_scale = 2;
    EXPECT_EQ(find_node(app.build_tree(), "App/Label")->style->font_size, 20);

    Testing::TempDir more;
    more.write("more.lyr", "App:\n    Added << Pelora/Text:\n        Text: \"new\"\n");
    app.engine.load_directory(more.path(), "");
    app.engine.resolve_links();
    const RenderNode tree = app.build_tree();
    const RenderNode* added = find_node(tree, "App/Added");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->kind, NodeKind::Text);
    EXPECT_EQ(added->text, "new");
}

// Changes of shape alone, with no attribute value touched: each must show in the next render.
TEST(StyleReuse, ShapeChangesShowInTheNextRender)
{
    LoadedApp loaded(style);
    PApp& app = loaded.app;
    app.toggle_state("App/Label", "Hover");
    app.render();
    auto* label = app.engine.find_layer("App/Label");
    ASSERT_NE(label, nullptr);

    // Values are set while the objects are detached, and a render passes before they join.
    auto hover = std::make_unique<Layers::LAttribute>("Hover");
    hover->set_value(std::string("#ff000009"));
    auto opacity = std::make_unique<Layers::LAttribute>("Opacity");
    opacity->set_value(0.5);
    EXPECT_EQ(find_node(app.build_tree(), "App/Label")->style->fill, "#ff000001");

    // A new state value below an attribute the cache has read.
    label->find_attribute("Fill")->add_child(std::move(hover));
    EXPECT_EQ(find_node(app.build_tree(), "App/Label")->style->fill, "#ff000009");

    // A new attribute.
    label->add_child(std::move(opacity));
    EXPECT_EQ(find_node(app.build_tree(), "App/Label")->style->opacity, 0.5);

    // Another base: the kind follows it.
    auto* other = app.engine.find_layer("App/Other");
    other->set_base(app.engine.find_layer("Pelora/Box"));
    EXPECT_EQ(find_node(app.build_tree(), "App/Other")->kind, NodeKind::Box);

    // A renamed layer: its node takes the new name.
    other->set_name("Renamed");
    const RenderNode tree = app.build_tree();
    EXPECT_EQ(find_node(tree, "App/Other"), nullptr);
    EXPECT_NE(find_node(tree, "App/Renamed"), nullptr);
}

// Layers that evaluate alike share one style record in the cache; what tells them apart must
// still reach each node, down to the sign of a zero.
TEST(StyleReuse, LayersThatDifferInOneFieldKeepTheirOwnValues)
{
    LoadedApp loaded(R"(App << Pelora/Box:
    A << Pelora/Text:
        Text: "first"
        Margins.Left: 0
    B << Pelora/Text:
        Text: "second"
        Margins.Left: -0
    C << Pelora/Text:
        Text: "first"
        Margins.Left: 0
        Fill: #000001 @Checked: #000002
    D << Pelora/Text:
        Margins.Left: 0
        Fill: #000001
    E << Pelora/Text:
        Text: "third"
        Margins.Left: 0
)");
    PApp& app = loaded.app;
    app.toggle_state("App/C", "Checked");
    for (int pass = 0; pass < 2; ++pass) {
        const RenderNode tree = app.build_tree();
        struct Case {
            const char* path;
            const char* text;
            bool negative_zero;
            const char* fill;
        };
        const Case cases[] = {{"App/A", "first", false, ""},
                              {"App/B", "second", true, ""},
                              {"App/C", "first", false, "#ff000002"},
                              {"App/D", "", false, "#ff000001"},
                              {"App/E", "third", false, ""}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            const RenderNode* node = find_node(tree, c.path);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->text, c.text);
            EXPECT_EQ(node->style->text, "") << "the node carries the text, not the shared record";
            EXPECT_EQ(node->style->margin_left, 0.0);
            EXPECT_EQ(std::signbit(node->style->margin_left), c.negative_zero);
            EXPECT_EQ(node->style->fill, c.fill);
        }
        // Layers that differ only in their texts share one record.
        EXPECT_TRUE(find_node(tree, "App/A")->style.shares_record_with(find_node(tree, "App/E")->style));
        app.toggle_state("App/C", "Checked");
        app.toggle_state("App/D", "Checked");
        app.toggle_state("App/C", "Checked");
    }
}

TEST(StyleReuse, AReplacedEngineIsPickedUp)
{
    LoadedApp loaded(style);
    PApp& app = loaded.app;
    app.build_tree();
    app.engine = Layers::Engine();
    app.engine.load_text("inline", "App:\n    Solo << Text\nText\n", "");
    app.engine.resolve_links();
    RenderNode tree = app.build_tree();
    ASSERT_EQ(tree.children.size(), 1u);
    EXPECT_EQ(tree.children[0].kind, NodeKind::Text);
}

// Nodes that evaluate alike share one record; an override of one node goes to a copy of its own.
TEST(StyleReuse, AlikeNodesShareARecordAndOverridesStayOnTheirNode)
{
    LoadedApp loaded(R"(Card << Pelora/Image:
    Fill: #000001
App << Pelora/Box:
    One << Card
    Two << Card
    Three << Card
)");
    PApp& app = loaded.app;
    app.set_source("App/Two", "two.png");
    for (int pass = 0; pass < 2; ++pass) {
        const RenderNode tree = app.build_tree();
        const RenderNode* one = find_node(tree, "App/One");
        const RenderNode* two = find_node(tree, "App/Two");
        const RenderNode* three = find_node(tree, "App/Three");
        ASSERT_TRUE(one && two && three);
        EXPECT_TRUE(one->style.shares_record_with(three->style));
        EXPECT_FALSE(one->style.shares_record_with(two->style));
        EXPECT_EQ(two->style->resolved_source, "two.png");
        EXPECT_EQ(one->style->resolved_source, "");
        EXPECT_EQ(three->style->resolved_source, "");
        EXPECT_EQ(two->style->fill, "#ff000001");
    }
    // The next render of an unchanged tree shares the records of the last one: no patches.
    app.render();
    EXPECT_TRUE(app.render().empty());
}

}  // namespace
}  // namespace Pelora
