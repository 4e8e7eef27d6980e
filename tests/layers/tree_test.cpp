/*
 * Checks the layer tree itself: merging parsed statements into it, finding objects by name and
 * path, following links, notifying listeners, and the text and child containers underneath. Most
 * tests build a root with apply_text, and a second call on the same root acts as a later file.
 * Applying text stores a link as a path only, so a test must call resolve_links, or bind the
 * target by hand, before the linked value can be read. Listeners then show the order in which a
 * change travels from a target to its dependents.
 */
#include "layers/apply.h"
#include "layers/resolve.h"
#include "layers/tree.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using namespace Layers;
using LayersTest::apply_text;
using LayersTest::child_names;

// Returns the value by reference. For a missing attribute it reports a failure and returns a
// static empty value, so the reference stays valid and the test can go on.
const AttributeValue& value_of(const LLayer& layer, const char* name)
{
    const LAttribute* attribute = layer.find_attribute(name);
    EXPECT_NE(attribute, nullptr) << name;
    static const AttributeValue none;
    return attribute ? attribute->value() : none;
}

TEST(LayersTree, LaterFileOverridesEarlier)
{
    LLayer root;
    apply_text("Button:\n  Fill: #111\n", root);
    apply_text("Button:\n  Fill: #222\n", root);
    const LLayer* button = root.find_layer("Button");
    ASSERT_NE(button, nullptr);
    // The second file changes the existing Fill and adds no second one.
    EXPECT_EQ(child_names(*button), "Fill");
    EXPECT_EQ(value_of(*button, "Fill"), AttributeValue(std::string("#ff222222")));
}

TEST(LayersTree, InlineStateWinsOverStateSetWithinAFileOnly)
{
    // The same two statements in both orders: within one file the inline state value 2 must beat
    // the state set's 3, whichever comes first.
    const char* orders[] = {
        "Fill: 1 @Narrow & Checked: 2\n@Checked & Narrow:\n  Fill: 3\n",
        "@Checked & Narrow:\n  Fill: 3\nFill: 1 @Narrow & Checked: 2\n",
    };
    for (const char* text : orders) {
        LLayer root;
        apply_text(text, root);
        const LAttribute* fill = root.find_attribute("Fill");
        ASSERT_NE(fill, nullptr);
        // State names are sorted and joined with a colon, so "Narrow & Checked" and "Checked &
        // Narrow" lead to the same child.
        EXPECT_EQ(child_names(*fill), "Checked:Narrow");
        EXPECT_EQ(fill->child_attributes()[0]->value(), AttributeValue(2.0)) << text;
        // A new call counts as a new file, so this state set may now override the inline value.
        // `fill` stays usable because the attribute is updated in place.
        apply_text("@Narrow & Checked:\n  Fill: 4\n", root);
        EXPECT_EQ(fill->child_attributes()[0]->value(), AttributeValue(4.0)) << text;
        EXPECT_EQ(fill->value(), AttributeValue(1.0));
    }
}

TEST(LayersTree, StateSetCreatesAttributeWithoutValue)
{
    LLayer root;
    apply_text("@Hover:\n  Fill: #333\n", root);
    const LAttribute* fill = root.find_attribute("Fill");
    ASSERT_NE(fill, nullptr);
    // Index 0 is the empty alternative. The state set has to create Fill to hold the Hover child,
    // but gives it no value of its own.
    EXPECT_EQ(fill->value().index(), 0u);
    EXPECT_EQ(child_names(*fill), "Hover");
}

TEST(LayersTree, TraversalCreatesLayers)
{
    LLayer root;
    // Layers named on the way are created when missing. The part after the last slash is the
    // attribute.
    apply_text("Header/Title/Text Color: #fff\n", root);
    const LLayer* title = root.find_layer("Header/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(value_of(*title, "Text Color"), AttributeValue(std::string("#ffffffff")));
    // The path leaves out the root and joins the names with slashes.
    EXPECT_EQ(title->find_attribute("Text Color")->path(), "Header/Title/Text Color");
}

TEST(LayersTree, GroupSetsAndExpansions)
{
    LLayer root;
    // A group prefix such as "Margins." is put before every name in its block, and a list in
    // parentheses stands for one name per entry.
    apply_text("Margins.\n  Left: 1\n  (Top, Bottom): 2\nCorner Radii.(Top, Bottom) (Left, Right): 8\n"
               "(A, B)/Padding.(Left, Right): 3\n",
               root);
    // The first list varies slowest: Top Left, Top Right, Bottom Left, Bottom Right.
    EXPECT_EQ(child_names(root),
              "Margins.Left, Margins.Top, Margins.Bottom, Corner Radii.Top Left, "
              "Corner Radii.Top Right, Corner Radii.Bottom Left, Corner Radii.Bottom Right, A/, B/");
    EXPECT_EQ(child_names(*root.find_layer("B")), "Padding.Left, Padding.Right");
    EXPECT_EQ(value_of(root, "Corner Radii.Bottom Right"), AttributeValue(8.0));
}

TEST(LayersTree, ExpandCompoundProductOrder)
{
    Compound compound;
    // Each inner list holds the choices for one word position. An empty choice drops out along
    // with its space, so 1 x 2 x 2 choices give four names, starting with "Corner Top" and "Corner
    // Top Left".
    compound.words = {{"Corner"}, {"Top", "Bottom"}, {"", "Left"}};
    EXPECT_EQ(expand_compound(compound), (std::vector<std::string>{"Corner Top", "Corner Top Left",
                                                                   "Corner Bottom", "Corner Bottom Left"}));
    // A compound without words gives no names at all, not one empty name.
    EXPECT_TRUE(expand_compound(Compound{}).empty());
    // Slashes join the layer names and a dot joins the member: Theme/Sub, then Gradient.Start.
    EXPECT_EQ(flatten_reference(Reference{{"Theme", "Sub"}, "Gradient", "Start"}),
              "Theme/Sub/Gradient.Start");
}

TEST(LayersTree, LargeInputsStayLinear)
{
    // Each of these would take hours if a step copied or searched everything seen so far.
    std::string words;
    for (int i = 0; i < 200000; ++i)
        words += "w ";
    std::string states = "Fill: 0";
    std::string links = "Theme:\n  Primary: 1\n";
    // One attribute gets 50000 states and one target gets 50000 links, which exposes any step that
    // scans the existing states or dependents for each new one.
    for (int i = 0; i < 50000; ++i) {
        states += " @s" + std::to_string(i) + ": " + std::to_string(i);
        links += "L" + std::to_string(i) + ": Theme/Primary\n";
    }
    LLayer root;
    apply_text(words + "\n" + states + "\n" + links, root);
    // 200000 one-letter words with 199999 spaces between them make 399999 characters. The trailing
    // space is dropped.
    EXPECT_EQ(root.child_layers().at(0)->name().size(), 399999u);
    EXPECT_EQ(root.find_attribute("Fill")->children().size(), 50000u);
    resolve_links(root);
    LAttribute* primary = root.find_layer("Theme")->find_attribute("Primary");
    EXPECT_EQ(primary->dependents().size(), 50000u);
    int notified = 0;
    root.find_attribute("L49999")->value_listeners().add([&] { ++notified; });
    primary->set_value(2.0);
    // The last of the 50000 dependents hears of the change exactly once.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(effective_value(*root.find_attribute("L49999")), AttributeValue(2.0));
}

TEST(LayersTree, StatementsApplyInSourceOrder)
{
    LLayer first;
    // Attributes, layers and group members share one child order. Z comes first because its state
    // set comes first in the text.
    apply_text("@A:\n  Z: 1\nY: 2\nL\nM.\n  N: 3\n", first);
    EXPECT_EQ(child_names(first), "Z, Y, L/, M.N");
    LLayer second;
    apply_text("M.\n  N: 3\nL\nY: 2\n@A:\n  Z: 1\n", second);
    EXPECT_EQ(child_names(second), "M.N, L/, Y, Z");
}

TEST(LayersTree, LayerDeclaredTwiceKeepsOneAndItsReference)
{
    LLayer root;
    // The second declaration of Button names no base, so the reference to Base is kept. A later
    // file that names one replaces it.
    apply_text("Base\nOther\nButton << Base\nButton:\n  Fill: 1\n", root);
    EXPECT_EQ(child_names(root), "Base/, Other/, Button/");
    EXPECT_EQ(root.find_layer("Button")->reference(), "Base");
    apply_text("Button << Other\n", root);
    EXPECT_EQ(root.find_layer("Button")->reference(), "Other");
}

TEST(LayersTree, LinksAndLiteralsReplaceEachOther)
{
    LLayer root;
    apply_text("Theme:\n  Primary: #123\nFill: Theme/Primary\n", root);
    LAttribute* fill = root.find_attribute("Fill");
    // Before links are resolved the attribute knows its path but has no value.
    EXPECT_EQ(fill->link_path(), std::optional<std::string>("Theme/Primary"));
    EXPECT_EQ(fill->value().index(), 0u);
    resolve_links(root);
    EXPECT_EQ(fill->target(), root.find_layer("Theme")->find_attribute("Primary"));
    EXPECT_EQ(effective_value(*fill), AttributeValue(std::string("#ff112233")));

    int notified = 0;
    fill->value_listeners().add([&] { ++notified; });
    std::vector<AttributeValue> seen;
    // Records the value seen at the moment the link changes, which shows what a listener can read
    // halfway through set_value.
    fill->link_listeners().add([&] { seen.push_back(fill->value()); });
    fill->set_value(std::string("#ff000000"));
    // Dropping the link kept the linked value for a moment, then the literal replaced it.
    EXPECT_EQ(seen, (std::vector<AttributeValue>{std::string("#ff112233")}));
    EXPECT_EQ(fill->value(), AttributeValue(std::string("#ff000000")));
    EXPECT_FALSE(fill->link_path());
    // Dropping the link also takes Fill off the target's list. Otherwise later changes to Primary
    // would still reach it.
    EXPECT_TRUE(root.find_layer("Theme")->find_attribute("Primary")->dependents().empty());
    // One call to set_value gives one value notification, although the link was dropped on the
    // way.
    EXPECT_EQ(notified, 1);
    fill->set_value(std::string("#ff000000"));
    EXPECT_EQ(notified, 1);
}

TEST(LayersTree, SetValueNotifiesDependentsButNotForEqualValues)
{
    LAttribute source("Source");
    LAttribute middle("Middle");
    LAttribute last("Last");
    // Binds a chain by hand: last follows middle, which follows source. set_target does not
    // compare the path with the target's name, so "x" and "y" will do.
    middle.set_link("x");
    middle.set_target(&source);
    last.set_link("y");
    last.set_target(&middle);
    std::string calls;
    source.value_listeners().add([&] { calls += "s"; });
    middle.value_listeners().add([&] { calls += "m"; });
    last.value_listeners().add([&] { calls += "l"; });
    source.set_value(3.0);
    source.set_value(3.0);
    // An attribute's own listeners run before those of its dependents. The second, equal write
    // adds nothing.
    EXPECT_EQ(calls, "sml");
    EXPECT_EQ(effective_value(last), AttributeValue(3.0));
    source.set_value(std::nan(""));
    source.set_value(std::nan(""));
    EXPECT_EQ(calls, "smlsmlsml");  // NaN never equals itself
    // An empty path is refused as a link.
    EXPECT_FALSE(last.set_link(""));
}

TEST(LayersTree, DestroyedTargetLeavesLastValueWithDependents)
{
    // Declared outside the inner block so that it outlives its target.
    LAttribute dependent("Dependent");
    {
        auto target = std::make_unique<LAttribute>("Target");
        target->set_value(std::string("kept"));
        dependent.set_link("Target");
        dependent.set_target(target.get());
        EXPECT_EQ(target->dependents().size(), 1u);
    }
    // Destroying the target clears the link and leaves its last value behind as the dependent's
    // own, so no dangling pointer is followed.
    EXPECT_FALSE(dependent.link_path());
    EXPECT_EQ(dependent.value(), AttributeValue(std::string("kept")));
}

TEST(LayersTree, PathsAndLookups)
{
    LLayer root;
    // B and X are each declared twice on purpose. The repeats must extend or overwrite the first
    // ones and not add siblings.
    apply_text("A:\n  B:\n    Fill: 1 @Checked: 2\n  B\n  C\nX: 1\nX: 2\n", root);
    LLayer* b = root.find_layer("A/B");
    ASSERT_NE(b, nullptr);
    // One trailing slash is accepted, but an empty name in the middle matches nothing, and an
    // empty path gives null, not the root.
    EXPECT_EQ(root.find_layer("A/B/"), b);
    EXPECT_EQ(root.find_layer("A//B"), nullptr);
    EXPECT_EQ(root.find_layer(""), nullptr);
    EXPECT_EQ(root.find_layer("A/Z"), nullptr);
    // top_level climbs to the ancestor directly below the root. A layer already there returns
    // itself.
    EXPECT_EQ(b->top_level(), root.find_layer("A"));
    EXPECT_EQ(root.find_layer("A")->top_level(), root.find_layer("A"));
    EXPECT_EQ(&root.top_level()->name(), &root.name());
    EXPECT_EQ(b->root_of(), &root);
    const LAttribute* fill = b->find_attribute("Fill");
    EXPECT_EQ(fill->path(), "A/B/Fill");
    // A state is joined to its attribute with a dot, where layers use a slash.
    EXPECT_EQ(fill->child_attributes()[0]->path(), "A/B/Fill.Checked");
    EXPECT_EQ(root.find_attribute("X")->path(), "X");
    EXPECT_EQ(child_names(*root.find_layer("A")), "B/, C/");
}

TEST(LayersTree, FindAttributeTakesTheLastOfANameAndFollowsNewChildren)
{
    LLayer layer("L");
    // Unlike applied text, add_child accepts a second attribute with the same name, which this
    // test needs.
    auto* first = static_cast<LAttribute*>(layer.add_child(std::make_unique<LAttribute>("Fill")));
    EXPECT_EQ(layer.find_attribute("Fill"), first);
    const auto generation = layer.generation();
    auto* second = static_cast<LAttribute*>(layer.add_child(std::make_unique<LAttribute>("Fill")));
    EXPECT_EQ(layer.generation(), generation + 1);
    EXPECT_EQ(layer.find_attribute("Fill"), second);
    EXPECT_EQ(second->parent(), &layer);
    EXPECT_EQ(layer.find_attribute("Nope"), nullptr);
    // The rename comes after lookups of the old name, and the next lookup must notice it. "Fill"
    // then falls back to the first attribute.
    second->set_name("Text");
    EXPECT_EQ(layer.find_attribute("Fill"), first);
    EXPECT_EQ(layer.find_attribute("Text"), second);
}

TEST(LayersTree, DeepCopyCopiesValueLinkAndStatesInNameOrder)
{
    LLayer root;
    apply_text("Fill: Theme/Primary @Z: 1 @A: 2\nText: \"t\"\n", root);
    LLayer other("Other");
    const LAttribute* copy = root.find_attribute("Fill")->deep_copy_into(other);
    EXPECT_EQ(copy->parent(), &other);
    EXPECT_EQ(copy->link_path(), std::optional<std::string>("Theme/Primary"));
    // The copy carries the link's path but not its target, so it must be resolved again before it
    // yields a linked value.
    EXPECT_EQ(copy->target(), nullptr);
    // The source declares Z before A, while the copy lists its states sorted by name.
    EXPECT_EQ(child_names(*copy), "A, Z");
    EXPECT_EQ(root.find_attribute("Text")->deep_copy_into(other)->value(), AttributeValue(std::string("t")));
}

TEST(LayersTree, ReorderLayersKeepsAttributeSlots)
{
    LLayer layer;
    apply_text("A\nx: 1\nB\ny: 2\nC\n", layer);
    const auto layers = layer.child_layers();
    const auto generation = layer.generation();
    // The list names layers only. They fill the layer slots 0, 2 and 4 in the new order, while x
    // and y stay in slots 1 and 3. The whole reorder raises the generation by one.
    layer.reorder_layers({layers[2], layers[0], layers[1]});
    EXPECT_EQ(child_names(layer), "C/, x, A/, y, B/");
    EXPECT_EQ(layer.generation(), generation + 1);
}

TEST(LayersTree, StateKeySortsNames)
{
    EXPECT_EQ(state_key({"Narrow", "Checked"}), "Checked:Narrow");
    // Sorting is by character code, so capitals come first and "B" and "b" remain different
    // states.
    EXPECT_EQ(state_key({"b", "B", "a"}), "B:a:b");
}

TEST(LayersTree, SharedTextsHoldOneCopyPerText)
{
    struct Case {
        const char* first;
        const char* second;
        bool same_copy;
    };
    const Case cases[] = {
        {"Fill", "Fill", true},
        {"Fill", "Fill Space", false},
        {"Corner Radii.Top Left", "Corner Radii.Top Left", true},
        {"", "", true},
        {"a", "A", false},
    };
    for (const Case& c : cases) {
        // Both handles must be alive together, since the address comparison below asks whether
        // they hold the same stored string.
        const SharedText first(c.first);
        const SharedText second(c.second);
        EXPECT_EQ(first.str(), c.first);
        EXPECT_EQ(second.str(), c.second);
        EXPECT_EQ(&first.str() == &second.str(), c.same_copy) << c.first << " / " << c.second;
        EXPECT_EQ(first.empty(), std::string_view(c.first).empty());
    }
    // Copies and moves keep the text; a text made again after its last holder went reads alike.
    SharedText held("Subtitle for item 12");
    SharedText copy = held;
    SharedText moved = std::move(held);
    // A moved-from handle is left empty, while the copy taken earlier still holds the text.
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(copy.str(), "Subtitle for item 12");
    EXPECT_EQ(&copy.str(), &moved.str());
    copy = SharedText("Other");
    moved = copy;
    EXPECT_EQ(moved.str(), "Other");
    EXPECT_EQ(SharedText("Subtitle for item 12").str(), "Subtitle for item 12");
}

TEST(LayersTree, NamesAreSharedAndRenamesTouchOnlyTheirObject)
{
    LLayer root;
    apply_text("Card-1:\n  Title:\n    Text: \"a\"\nCard-2:\n  Title:\n    Text: \"b\"\n", root);
    LLayer* first = root.find_layer("Card-1/Title");
    LLayer* second = root.find_layer("Card-2/Title");
    ASSERT_TRUE(first && second);
    // Equal addresses show that layers in different branches use one stored name.
    EXPECT_EQ(&first->name(), &second->name());
    EXPECT_EQ(&first->find_attribute("Text")->name(), &second->find_attribute("Text")->name());
    // A rename gives this object another text and leaves the stored "Title" alone, so the second
    // layer keeps its name. Path lookups follow at once.
    first->set_name("Heading");
    EXPECT_EQ(first->name(), "Heading");
    EXPECT_EQ(second->name(), "Title");
    EXPECT_EQ(root.find_layer("Card-1/Heading"), first);
    EXPECT_EQ(root.find_layer("Card-1/Title"), nullptr);
    EXPECT_EQ(root.find_layer("Card-2/Title"), second);
}

TEST(LayersTree, SharedTextsFromSeveralThreads)
{
    // Threads make and drop the same few texts at once; each must keep reading its own.
    const char* texts[] = {"Fill", "Text", "Size.Height", "Layout.Direction"};
    std::vector<std::thread> threads;
    // Atomic because several threads may count at once. The check itself waits until they have all
    // finished.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                // The offset t starts each thread on a different text, and all of them cycle
                // through the same four.
                const char* text = texts[(i + t) % 4];
                SharedText made(text);
                SharedText copy = made;
                if (copy.str() != text)
                    ++wrong;
            }
        });
    // The threads use locals of this test by reference, so they must be joined before the result
    // is read and the locals go away.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(LayersTree, ChildListsKeepTheOrderOfAVector)
{
    // Each step is applied to a child list and to a vector of names; the two must read alike.
    enum class Op { Append, Insert, PopBack, Reserve, Shrink };
    // index is the position for Insert and the capacity for Reserve. The other operations ignore
    // it.
    struct Step {
        Op op;
        std::size_t index;
        const char* name;
    };
    // The second script inserts at the front, in the middle and at the end: a, then b a, then b c
    // a, then b c a d. The fourth and fifth insert after a shrink, when the list has to grow
    // again.
    const std::vector<std::vector<Step>> scripts = {
        {{Op::Append, 0, "a"}, {Op::Append, 0, "b"}, {Op::Append, 0, "c"}},
        {{Op::Insert, 0, "a"}, {Op::Insert, 0, "b"}, {Op::Insert, 1, "c"}, {Op::Insert, 3, "d"}},
        {{Op::Append, 0, "a"}, {Op::Append, 0, "b"}, {Op::PopBack, 0, ""}, {Op::Append, 0, "c"}},
        {{Op::Reserve, 8, ""}, {Op::Append, 0, "a"}, {Op::Shrink, 0, ""}, {Op::Insert, 0, "b"}},
        {{Op::Append, 0, "a"}, {Op::PopBack, 0, ""}, {Op::Shrink, 0, ""}, {Op::Insert, 0, "z"}},
    };
    for (std::size_t s = 0; s < scripts.size(); ++s) {
        ChildList list;
        std::vector<std::string> model;
        for (const Step& step : scripts[s]) {
            switch (step.op) {
            case Op::Append:
                list.push_back(std::make_unique<LLayer>(step.name));
                model.emplace_back(step.name);
                break;
            case Op::Insert:
                // Insert adds attributes where Append adds layers, so the list has to hold both
                // kinds side by side.
                list.insert(step.index, std::make_unique<LAttribute>(step.name));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(step.index), step.name);
                break;
            case Op::PopBack:
                list.pop_back();
                model.pop_back();
                break;
            case Op::Reserve:
                list.reserve(step.index);
                break;
            case Op::Shrink:
                list.shrink_to_fit();
                break;
            }
            // The comparison runs after every step and not just at the end, so a failure appears
            // at the step that caused it.
            std::vector<std::string> names;
            for (const auto& child : list)
                names.push_back(child->name());
            EXPECT_EQ(names, model) << "script " << s;
            // Walking backwards checks the reverse iterators separately, including on a list that
            // has just become empty.
            std::vector<std::string> reversed;
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                reversed.push_back((*it)->name());
            EXPECT_EQ(reversed, std::vector<std::string>(model.rbegin(), model.rend())) << "script " << s;
            EXPECT_EQ(list.size(), model.size());
            EXPECT_EQ(list.empty(), model.empty());
        }
    }
}

}  // namespace
