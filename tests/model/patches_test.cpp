// render: the first Insert, the comparison of successive trees and the order of the patches.

#include <gtest/gtest.h>

#include "model/diff.h"
#include "model_test_support.h"

#include <string_view>

namespace Pelora {
namespace {

using Testing::LoadedApp;

// A compact picture of a patch list, e.g. "Update App/B".
std::vector<std::string> describe(const std::vector<RenderPatch>& patches)
{
    // Indexed directly by `patch.op`, so the names must stand in the order of the enum's values. A
    // new or moved operation has to be entered here too, or the lines name the wrong one.
    static const char* names[] = {"Insert", "Remove", "Update", "Replace", "SetValue"};
    std::vector<std::string> lines;
    for (const auto& patch : patches) {
        std::string line = std::string(names[patch.op]) + " " + patch.path;
        // Only these two carry a position worth printing. For the root the parent path is empty,
        // which gives the two spaces in "Insert App in  at 0".
        if (patch.op == RenderPatch::Insert || patch.op == RenderPatch::Replace)
            line += " in " + patch.parent_path + " at " + std::to_string(patch.index);
        lines.push_back(line);
    }
    return lines;
}

using Lines = std::vector<std::string>;

// Two levels below the root, so that the order of patches across parents and children can be seen.
// The second font family of A2 applies only while its Checked state is on.
constexpr const char* tree_style = R"(App << Pelora/Box:
    A << Pelora/Box:
        A1 << Pelora/Text
        A2 << Pelora/Text:
            Font.Family: "Sans" @Checked: "Serif"
    B << Pelora/Text:
        Text: "b"
)";

TEST(Patches, FirstRenderIsOneInsertThenNothingUntilSomethingChanges)
{
    LoadedApp loaded(tree_style);
    PApp& app = loaded.app;
    auto patches = app.render();
    ASSERT_EQ(describe(patches), Lines{"Insert App in  at 0"});
    EXPECT_EQ(patches[0].node.children.size(), 2u);
    EXPECT_EQ(patches[0].node.children[0].children.size(), 2u);
    // `render` keeps the tree it has just described; the next call compares against it, which is
    // why the two calls below return nothing.
    ASSERT_TRUE(app.last_tree.has_value());
    EXPECT_EQ(app.last_tree->path, "App");
    EXPECT_TRUE(app.render().empty());
    EXPECT_TRUE(app.render().empty());
}

TEST(Patches, TextChangeIsOneUpdateWithoutChildren)
{
    LoadedApp loaded(tree_style);
    PApp& app = loaded.app;
    app.render();
    app.set_text("App/A", "now with text");
    auto patches = app.render();
    ASSERT_EQ(describe(patches), Lines{"Update App/A"});
    EXPECT_EQ(patches[0].node.text, "now with text");
    EXPECT_EQ(patches[0].node.path, "App/A");
    // An Update describes the node alone. A1 and A2 did not change, so they appear neither inside
    // this patch nor as patches of their own.
    EXPECT_TRUE(patches[0].node.children.empty());
}

TEST(Patches, FontFamilyAloneIsAnUpdate)
{
    LoadedApp loaded(tree_style);
    PApp& app = loaded.app;
    app.render();
    // Switches A2 from "Sans" to "Serif" and changes nothing else, so the font family has to be
    // enough for an Update.
    app.toggle_state("App/A/A2", "Checked");
    auto patches = app.render();
    ASSERT_EQ(describe(patches), Lines{"Update App/A/A2"});
    EXPECT_EQ(patches[0].node.style->font_family, "Serif");
}

// The overloads are picked by the type of the style field and always produce a different value.
// They take non-const references, so a field of another type does not compile until it gets an
// overload of its own.
void alter(std::string& field)
{
    field += "x";
}
void alter(bool& field)
{
    field = !field;
}
void alter(double& field)
{
    field += 1;
}

// Each style field changed alone: the compared ones make two nodes differ, the kept ones do not.
TEST(Patches, EveryComparedStyleFieldAloneMakesNodesDiffer)
{
    struct Change {
        const char* name;
        bool compared;
        void (*apply)(Layers::ComputedStyle&);
    };
    // The field list expands to one row for each style field. The last macro argument is turned
    // into text and compared with "compared", so a field added to the list is tested without
    // touching this table.
    const Change changes[] = {
#define PELORA_TEST_FIELD(type, name, initial, diff)                                                         \
    {#name, std::string_view(#diff) == "compared", [](Layers::ComputedStyle& style) { alter(style.name); }},
        LAYERS_COMPUTED_STYLE_FIELDS(PELORA_TEST_FIELD)
#undef PELORA_TEST_FIELD
    };
    int kept = 0;
    for (const Change& change : changes) {
        RenderNode a;
        RenderNode b;
        change.apply(b.style.edit());
        // Full style equality must notice each field, also those that `nodes_differ` leaves out on
        // purpose.
        EXPECT_FALSE(a.style == b.style) << change.name;
        EXPECT_EQ(nodes_differ(a, b), change.compared) << change.name;
        kept += change.compared ? 0 : 1;
    }
    // Text, visibility, binding and viewport height never reach the view as a style change.
    EXPECT_EQ(kept, 4);
}

TEST(Patches, OrderIsDepthFirstWithRemovesBeforeChildrenAndValuesLast)
{
    LoadedApp loaded(tree_style);
    PApp& app = loaded.app;
    app.render();
    // Pushed first but expected last, and for a path that is not in the tree: values are queued as
    // they are and follow the tree's patches.
    app.push_value("App/Z", "queued");
    app.set_text("App/B", "z");
    app.set_text("App/A/A2", "y");
    app.hide("App/A/A1");
    app.set_text("App/A", "x");
    auto patches = app.render();
    // The calls above came in the order B, A2, A1, A. The patches follow the tree instead: A, then
    // the removed A1, then A2 and finally B.
    EXPECT_EQ(describe(patches), (Lines{"Update App/A", "Remove App/A/A1", "Update App/A/A2", "Update App/B",
                                        "SetValue App/Z"}));
    EXPECT_EQ(patches.back().node.text, "queued");
    EXPECT_TRUE(app.pending_values.empty());

    app.push_value("App/Z", "again");
    EXPECT_EQ(describe(app.render()), Lines{"SetValue App/Z"}) << "a value alone still comes through";
    EXPECT_TRUE(app.render().empty());
}

TEST(Patches, HideAndShowAreRemoveAndInsertAtThePosition)
{
    LoadedApp loaded(tree_style);
    PApp& app = loaded.app;
    app.render();
    app.hide("App/A");
    EXPECT_EQ(describe(app.render()), Lines{"Remove App/A"});
    app.show("App/A");
    auto patches = app.render();
    // Index 0 is the place before B, where A stood before it was hidden.
    ASSERT_EQ(describe(patches), Lines{"Insert App/A in App at 0"});
    EXPECT_EQ(patches[0].node.children.size(), 2u) << "an Insert carries the whole subtree";
}

// The first child is the template for each entry and the second is put between entries. Entries
// "a" and "b" give the nodes "a", "a:sep" and "b".
constexpr const char* list_style = R"(App << Pelora/Box:
    Items << Pelora/Box:
        Bind: "List:items"
        Item << Pelora/Text:
            Bind: "Field:label"
        Separator << Pelora/Box
)";

TEST(Patches, ListEntriesRemovedAndAppended)
{
    LoadedApp loaded(list_style);
    PApp& app = loaded.app;
    app.set_list("items", Testing::entries({"a", "b", "c"}));
    app.render();
    app.set_list("items", Testing::entries({"a", "c"}));
    EXPECT_EQ(describe(app.render()), (Lines{"Remove App/Items/b", "Remove App/Items/b:sep"}));
    app.set_list("items", Testing::entries({"a", "c", "d"}));
    // The old children are a, a:sep, c. The new ones are a, a:sep, c, c:sep, d, so the inserts
    // land at 3 and 4 of the new list.
    EXPECT_EQ(describe(app.render()),
              (Lines{"Insert App/Items/c:sep in App/Items at 3", "Insert App/Items/d in App/Items at 4"}));
    // Reordering survivors produces nothing: the view keeps its order.
    app.set_list("items", Testing::entries({"d", "c", "a"}));
    // The new order is d, d:sep, c, c:sep, a. Only the names a:sep and d:sep differ from the old
    // set, and d:sep goes in at its new index 1.
    EXPECT_EQ(describe(app.render()),
              (Lines{"Remove App/Items/a:sep", "Insert App/Items/d:sep in App/Items at 1"}));
}

TEST(Patches, KindChangeIsReplaceOfTheWholeSubtree)
{
    // An item whose id collides with a separator name turns a Box node into a Text node.
    LoadedApp loaded(list_style);
    PApp& app = loaded.app;
    app.set_list("items", Testing::entries({"a", "z"}));
    app.render();
    // The old children were a, a:sep, z. The new entry takes the name of the old separator, so the
    // two are matched although one is a Box and the other a Text.
    app.set_list("items", Testing::entries({"a:sep"}));
    auto patches = app.render();
    EXPECT_EQ(describe(patches), (Lines{"Remove App/Items/a", "Remove App/Items/z",
                                        "Replace App/Items/a:sep in App/Items at 0"}));
    EXPECT_EQ(patches.back().node.kind, NodeKind::Text);
    EXPECT_EQ(patches.back().node.text, "text of a:sep");
}

TEST(Patches, DuplicateNamesMatchTheLaterOldChild)
{
    LoadedApp loaded(list_style);
    PApp& app = loaded.app;
    // After the first render the later old "a" reads "two". The new first one reads "one" and
    // gives an Update, while the new second one is equal and gives none.
    app.set_list("items", {{"a", {{"label", "one"}}}, {"a", {{"label", "two"}}}});
    app.render();
    // Both new "a" children are compared with the later old one, so the first differs every time.
    EXPECT_EQ(describe(app.render()), Lines{"Update App/Items/a"});
}

TEST(Patches, ManyChildrenAreMatchedByName)
{
    LoadedApp loaded(list_style);
    PApp& app = loaded.app;
    std::vector<std::string> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back("e" + std::to_string(i));
    app.set_list("items", Testing::entries(ids));
    app.render();
    // Everything after e10 moves up, so matching by position would report nearly all of the later
    // nodes.
    ids.erase(ids.begin() + 10);
    auto changed = Testing::entries(ids);
    // With e10 gone, index 20 holds e21, the entry named in the expected Update.
    changed[20].fields["label"] = "changed";
    app.set_list("items", changed);
    EXPECT_EQ(describe(app.render()),
              (Lines{"Remove App/Items/e10", "Remove App/Items/e10:sep", "Update App/Items/e21"}));
}

}  // namespace
}  // namespace Pelora
