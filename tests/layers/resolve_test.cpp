/*
 * Loads small layer texts into an Engine and checks how bases, links and states resolve. load()
 * reads the texts in order, resolves links once at the end and returns what was printed, which the
 * report tests compare word for word. Other tests pick an attribute by layer path and read it
 * under a list of active states. Many of them also check that inherited attributes read the same
 * whether a layer shares them with its base or holds copies, including after later writes.
 */
#include "layers/engine.h"
#include "layers/resolve.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Layers;
using LayersTest::child_names;

// Loads sound texts the way a directory load does, then resolves links; answers the output.
std::string load(Engine& engine, const std::vector<std::pair<std::string, std::string>>& texts)
{
    // Capturing starts before the first text so that reports printed while loading are returned
    // along with those from link resolution.
    testing::internal::CaptureStdout();
    // EXPECT rather than ASSERT: a failed ASSERT returns without a value, which does not compile
    // in a function returning a string, and an early return would leave stdout captured.
    for (const auto& [target, text] : texts)
        EXPECT_TRUE(engine.load_text("test.lyr", text, target));
    // Runs after all texts are in, so a link is looked up with the targets from every text
    // present.
    engine.resolve_links();
    return testing::internal::GetCapturedStdout();
}

// Finds an attribute by layer path and name, where an empty path means the root layer.
LAttribute& attribute(Engine& engine, const std::string& layer, const char* name)
{
    LLayer* holder = layer.empty() ? &engine.root() : engine.find_layer(layer);
    // EXPECT records a failure but lets the helper go on, so the lookup below has to skip a null
    // holder.
    EXPECT_NE(holder, nullptr) << layer;
    LAttribute* found = holder ? holder->find_attribute(name) : nullptr;
    EXPECT_NE(found, nullptr) << layer << " " << name;
    return *found;
}

// Both texts declare Base. Button is loaded into Pelora and must take Pelora/Base with Fill 1, not
// the root's Base with Fill 2. App then reads 1 through two steps, Button and its base.
TEST(LayersResolve, BaseInTheSameNamespaceWinsOverTheRoot)
{
    Engine engine;
    load(engine, {{"Pelora", "Base:\n  Fill: 1\nButton << Base\n"},
                  {"", "Base:\n  Fill: 2\nApp << Pelora/Button\n"}});
    EXPECT_EQ(engine.find_layer("Pelora/Button")->base(), engine.find_layer("Pelora/Base"));
    EXPECT_EQ(number_under(attribute(engine, "Pelora/Button", "Fill"), {}), 1.0);
    EXPECT_EQ(engine.find_layer("App")->base(), engine.find_layer("Pelora/Button"));
    EXPECT_EQ(number_under(attribute(engine, "App", "Fill"), {}), 1.0);
}

TEST(LayersResolve, RejectedAndMutualBases)
{
    Engine engine;
    // B sits inside A, so inheriting from A would make it contain itself. C << D is accepted
    // first, and D << C would then close a loop, so D is left without a base. E names a layer that
    // does not exist and gets none either.
    load(engine, {{"", "A:\n  B << A\nC << D\nD << C\nE << Missing\nF << G\nG:\n  H << F\n"}});
    EXPECT_EQ(engine.find_layer("A/B")->base(), nullptr);
    // F already inherits from G, so G's child taking F as its base would loop through G.
    EXPECT_EQ(engine.find_layer("F")->base(), engine.find_layer("G"));
    EXPECT_EQ(engine.find_layer("G/H")->base(), nullptr);
    EXPECT_EQ(engine.find_layer("C")->base(), engine.find_layer("D"));
    EXPECT_EQ(engine.find_layer("D")->base(), nullptr);
    EXPECT_EQ(engine.find_layer("E")->base(), nullptr);
}

// L's own Text replaces the one from B, while Fill and Label come from B. Inherited children do
// not simply go to the end: they stand between L's own Text and Icon.
TEST(LayersResolve, InheritanceOrderAndShadowing)
{
    Engine engine;
    load(
        engine,
        {{"", "B:\n  Fill: 1\n  Text: \"base\"\n  Label:\n    Size: 3\nL << B:\n  Text: \"own\"\n  Icon\n"}});
    const LLayer* l = engine.find_layer("L");
    EXPECT_EQ(child_names(*l), "Text, Label/, Fill, Icon/");
    // Copies made later take the places they would have taken at once.
    l->unshare_all();
    EXPECT_EQ(child_names(*l, true), "Text, Label/, Fill, Icon/");
    EXPECT_EQ(text_under(attribute(engine, "L", "Text"), {}), "own");
    EXPECT_EQ(number_under(attribute(engine, "L", "Fill"), {}), 1.0);
    EXPECT_EQ(number_under(attribute(engine, "L/Label", "Size"), {}), 3.0);
    // After loading, the layer must be marked as done and no longer as being worked on.
    EXPECT_TRUE(l->inherited);
    EXPECT_FALSE(l->in_progress);
}

// L declares a Label of its own, yet B's Label is merged into it instead of being hidden. Size
// reads L's 5 and Fill comes from B's 4.
TEST(LayersResolve, NestedLayersMergeByName)
{
    Engine engine;
    load(engine, {{"", "B:\n  Label:\n    Size: 3\n    Fill: 4\nL << B:\n  Label:\n    Size: 5\n"}});
    const LLayer* label = engine.find_layer("L/Label");
    EXPECT_EQ(child_names(*label), "Size, Fill");
    label->unshare_all();
    EXPECT_EQ(child_names(*label, true), "Size, Fill");
    EXPECT_EQ(number_under(attribute(engine, "L/Label", "Size"), {}), 5.0);
    // The nested layer has the base's layer of the same name as its base, although the text writes
    // no << for it.
    EXPECT_EQ(label->base(), engine.find_layer("B/Label"));
}

// L mentions Fill only inside a state set, so it gives no plain value and takes 1 from B. Its
// Hover of 9 replaces B's 2, while Checked is still found in B.
TEST(LayersResolve, AttributeWithOnlyStatesTakesTheBaseValueAndStates)
{
    Engine engine;
    load(engine, {{"", "B:\n  Fill: 1 @Hover: 2 @Checked: 3\nL << B:\n  @Hover:\n    Fill: 9\n"}});
    const LAttribute& fill = attribute(engine, "L", "Fill");
    EXPECT_EQ(fill.value(), AttributeValue(1.0));
    EXPECT_EQ(number_under(fill, {"Hover"}), 9.0);
    EXPECT_EQ(number_under(fill, {"Checked"}), 3.0);  // seen through the base chain
    EXPECT_EQ(number_under(fill, {}), 1.0);
}

// Inherited attributes without links are read in place of copies until something writes; every
// write must leave each layer reading what its own copy would read.
TEST(LayersResolve, InheritedAttributesReadInPlaceReadAsCopies)
{
    // One reading to make after the write: the layer, the attribute, the active states and the
    // number that must come out.
    struct Expected {
        const char* layer;
        const char* attribute;
        std::vector<std::string> states;
        double number;
    };
    // A text, an optional write and the readings that must follow. A null shared_by skips the
    // sharing check and a null write leaves the layers as loaded.
    struct Case {
        const char* what;
        const char* text;
        const char* shared_by;  // a layer that must read in place right after loading
        std::function<void(Engine&)> write;
        std::vector<Expected> expected;
    };
    // Returns a closure that captures by copy, so it stays valid after set() returns. Writing
    // through L must leave B as it was, so find_attribute() on L may not hand out B's own object
    // for the write.
    auto set = [](const char* layer, const char* name, double value) {
        return [=](Engine& engine) { engine.find_layer(layer)->find_attribute(name)->set_value(value); };
    };
    const Case cases[] = {
        {"the base changes its value",
         "B:\n  Fill: 1\nL << B\n",
         "L",
         set("B", "Fill", 2),
         {{"L", "Fill", {}, 1}, {"B", "Fill", {}, 2}}},
        {"the inheriting layer writes its copy",
         "B:\n  Fill: 1\nL << B\n",
         "L",
         set("L", "Fill", 3),
         {{"L", "Fill", {}, 3}, {"B", "Fill", {}, 1}}},
        {"the base gains a state, seen through the chain",
         "B:\n  Fill: 1\nL << B\n",
         "L",
         [](Engine& engine) {
             // A state is a child attribute named after it. The layer's attribute takes ownership
             // through the unique_ptr, and the returned pointer is used to give the state its
             // value.
             auto* hover = static_cast<LAttribute*>(engine.find_layer("B")->find_attribute("Fill")->add_child(
                 std::make_unique<LAttribute>("Hover")));
             hover->set_value(5.0);
         },
         {{"L", "Fill", {"Hover"}, 5}, {"L", "Fill", {}, 1}}},
        {"the base changes a state the copy holds",
         "B:\n  Fill: 1 @Hover: 2\nL << B\n",
         "L",
         [](Engine& engine) {
             // Here the state already existed when L inherited, so L keeps 2 while B reads 7. The
             // row above differs: a state that is new on the base does show through.
             engine.find_layer("B")->find_attribute("Fill")->children().front()->as_attribute()->set_value(
                 7.0);
         },
         {{"L", "Fill", {"Hover"}, 2}, {"B", "Fill", {"Hover"}, 7}}},
        {"the inheriting layer overrides one state",
         "B:\n  Fill: 1 @Hover: 2 @Down: 3\nL << B:\n  @Hover:\n    Fill: 4\n",
         nullptr,
         nullptr,
         {{"L", "Fill", {"Hover"}, 4}, {"L", "Fill", {"Down"}, 3}, {"L", "Fill", {}, 1}}},
        {"a link resolves from the inheriting layer",
         "B:\n  Custom: 1\n  Fill: Custom\nL << B:\n  Custom: 2\n",
         nullptr,
         nullptr,
         {{"L", "Fill", {}, 2}, {"B", "Fill", {}, 1}}},
        {"a layer copied from the base keeps its values",
         "B:\n  Border:\n    Fill: 4\nL << B\n",
         "L/Border",
         set("B/Border", "Fill", 6),
         {{"L/Border", "Fill", {}, 4}, {"B/Border", "Fill", {}, 6}}},
        {"a chain reads through its middle",
         "A:\n  Fill: 1 @Hover: 2\nB << A\nC << B\n",
         "C",
         set("B", "Fill", 9),
         {{"C", "Fill", {}, 1}, {"C", "Fill", {"Hover"}, 2}, {"B", "Fill", {}, 9}, {"A", "Fill", {}, 1}}},
        {"several layers read one attribute and the base changes it",
         "B:\n  Fill: 1 @Hover: 2\nL1 << B\nL2 << B\nL3 << B\n",
         "L3",
         set("B", "Fill", 5),
         {{"L1", "Fill", {}, 1},
          {"L2", "Fill", {}, 1},
          {"L3", "Fill", {}, 1},
          {"L3", "Fill", {"Hover"}, 2},
          {"B", "Fill", {}, 5}}},
        {"layers holding one share list between them, one writes its copy",
         "B:\n  Fill: 1\n  Size: 2\nL1 << B\nL2 << B\nL3 << B\n",
         "L2",
         set("L2", "Fill", 7),
         {{"L1", "Fill", {}, 1},
          {"L2", "Fill", {}, 7},
          {"L3", "Fill", {}, 1},
          {"L2", "Size", {}, 2},
          {"L3", "Size", {}, 2},
          {"B", "Fill", {}, 1}}},
        {"layers holding one share list between them, the base writes one attribute twice",
         "B:\n  Fill: 1\n  Size: 2\nL1 << B\nL2 << B\n",
         "L1",
         [](Engine& engine) {
             // The first write has to leave L1 and L2 with Size 2 before B moves to 3. The second
             // takes B to 4 and must not disturb them again, and the write to Fill must still
             // protect the other attribute they read from B.
             engine.find_layer("B")->find_attribute("Size")->set_value(3.0);
             engine.find_layer("B")->find_attribute("Size")->set_value(4.0);
             engine.find_layer("B")->find_attribute("Fill")->set_value(5.0);
         },
         {{"L1", "Fill", {}, 1}, {"L2", "Size", {}, 2}, {"L1", "Size", {}, 2}, {"B", "Size", {}, 4}}},
        {"one layer reads attributes of two bases and both change",
         "A:\n  Fill: 1\nB << A:\n  Size: 2\nC << B\n",
         "C",
         [](Engine& engine) {
             // C gets Fill from A by way of B, and Size from B itself. Changing A must keep 1 for
             // both B and C, and changing B must keep 2 for C.
             engine.find_layer("A")->find_attribute("Fill")->set_value(5.0);
             engine.find_layer("B")->find_attribute("Size")->set_value(6.0);
         },
         {{"C", "Fill", {}, 1}, {"C", "Size", {}, 2}, {"B", "Fill", {}, 1}, {"B", "Size", {}, 6}}},
        {"a base attribute nobody reads in place changes",
         "B:\n  Custom: 3\n  Size: Custom\n  Fill: 1\nL << B:\n  Custom: 4\n",
         "L",
         set("B", "Size", 8),
         {{"L", "Size", {}, 4}, {"L", "Fill", {}, 1}, {"B", "Size", {}, 8}}},
        {"a later file writes the inheriting layer",
         "B:\n  Fill: 1\nL << B\n",
         "L",
         [](Engine& engine) { EXPECT_TRUE(engine.load_text("later.lyr", "L:\n  Fill: 8 @Hover: 9\n", "")); },
         {{"L", "Fill", {}, 8},
          {"L", "Fill", {"Hover"}, 9},
          {"B", "Fill", {}, 1},
          {"B", "Fill", {"Hover"}, 1}}},
    };
    // Every row gets a new Engine, so a write in one cannot affect the readings of the next.
    for (const Case& c : cases) {
        Engine engine;
        load(engine, {{"", c.text}});
        // Without this check a row could pass because the layer already held copies, and sharing
        // would go untested.
        if (c.shared_by)
            EXPECT_GT(engine.find_layer(c.shared_by)->shared_count(), 0u) << c.what;
        if (c.write)
            c.write(engine);
        // Links are resolved a second time, as a write may have loaded more text. Rows without a
        // write thereby show that repeating it changes no reading.
        engine.resolve_links();
        for (const Expected& e : c.expected) {
            const LLayer* layer = engine.find_layer(e.layer);
            ASSERT_NE(layer, nullptr) << c.what;
            // Reads through a const layer and lookup_attribute(), whereas the writes above go
            // through find_attribute().
            const LAttribute* attribute = layer->lookup_attribute(e.attribute);
            ASSERT_NE(attribute, nullptr) << c.what << " " << e.layer;
            EXPECT_EQ(number_under(*attribute, e.states), e.number)
                << c.what << ": " << e.layer << " " << e.states.size();
        }
    }
}

// A state applies when all of its names are active, and extra active names do no harm. With
// Checked and Narrow active both @Checked and @Checked & Narrow fit, and the one with two names
// wins with 2. Narrow alone fits neither, so the plain 0 is read.
TEST(LayersResolve, StateSpecificityAndTies)
{
    Engine engine;
    load(engine, {{"", "Fill: 0 @Checked: 1 @Checked & Narrow: 2 @B: 3 @A: 4\n"}});
    const LAttribute& fill = attribute(engine, "", "Fill");
    const std::pair<std::vector<std::string>, double> cases[] = {
        {{"Checked", "Narrow"}, 2},
        {{"Narrow", "Checked", "X"}, 2},
        {{"Checked"}, 1},
        {{"Narrow"}, 0},
        {{}, 0},
        {{"A", "B"}, 4},
    };
    for (const auto& [states, expected] : cases)
        EXPECT_EQ(number_under(fill, states), expected) << states.size();
    // No fitting state gives null, and number_under() then falls back to the plain value.
    EXPECT_EQ(select_state(fill, {"Narrow"}), nullptr);
    // A and B tie with one name each. A wins whichever way round the caller lists the active
    // states: the table above passes A first, this call B first.
    EXPECT_EQ(select_state(fill, {"B", "A"})->name(), "A");
}

// X has no states of its own and links to Y, so Checked is passed along and reads Y's 2.
TEST(LayersResolve, LinksKeepTheActiveStates)
{
    Engine engine;
    load(engine, {{"", "Y: 1 @Checked: 2\nX: Y\nZ: 5 @Checked: Y\nFlag: true\n"}});
    const LAttribute& x = attribute(engine, "", "X");
    EXPECT_EQ(number_under(x, {"Checked"}), 2.0);
    EXPECT_EQ(number_under(x, {}), 1.0);
    // A selected state child that links is followed without its target's states.
    EXPECT_EQ(number_under(attribute(engine, "", "Z"), {"Checked"}), 1.0);
    // Values are not converted between kinds: a number read as text gives nothing, and a boolean
    // is neither number nor text.
    EXPECT_EQ(text_under(x, {}), std::nullopt);
    EXPECT_EQ(number_under(attribute(engine, "", "Flag"), {}), std::nullopt);
    EXPECT_EQ(text_under(attribute(engine, "", "Flag"), {}), std::nullopt);
}

// The search for a target starts near the attribute and moves outwards. Width in Panel/Inner finds
// Size = 7 at the root, and Theme/Primary gives 1 inside Pelora but 2 below the root's Panel. A
// path that begins with Pelora reaches into that namespace from outside.
TEST(LayersResolve, LinkTargetsSearchAncestorsThenPaths)
{
    Engine engine;
    load(engine,
         {{"Pelora", "Theme:\n  Primary: 1\nButton:\n  Fill: Theme/Primary\n"},
          {"", "Theme:\n  Primary: 2\nSize: 7\nPanel:\n  Inner:\n    Width: Size\n    Fill: Theme/Primary\n"
               "    Mine: Pelora/Theme/Primary\n"}});
    EXPECT_EQ(number_under(attribute(engine, "Pelora/Button", "Fill"), {}), 1.0);
    EXPECT_EQ(number_under(attribute(engine, "Panel/Inner", "Width"), {}), 7.0);
    EXPECT_EQ(number_under(attribute(engine, "Panel/Inner", "Fill"), {}), 2.0);
    EXPECT_EQ(number_under(attribute(engine, "Panel/Inner", "Mine"), {}), 1.0);
}

TEST(LayersResolve, CyclicAndUnresolvedReports)
{
    Engine engine;
    const std::string output =
        load(engine, {{"", "A: B\nB: A\nSelf: Self\nLost: Nowhere/Thing\nP:\n  Q: 1 @On: Gone\n"}});
    // Reports follow the order of declaration. In the last one the slash separates layer from
    // attribute and the dot separates attribute from state.
    EXPECT_EQ(output, "layers.engine: cyclic link `A` on attribute `B`.\n"
                      "layers.engine: cyclic link `Self` on attribute `Self`.\n"
                      "layers.engine: unresolved link `Nowhere/Thing` on attribute `Lost`.\n"
                      "layers.engine: unresolved link `Gone` on attribute `P/Q.On`.\n");
    // A is linked first and keeps its target. B would close the loop, so its link is the one cut,
    // and following A ends at B.
    EXPECT_EQ(attribute(engine, "", "A").target(), &attribute(engine, "", "B"));
    EXPECT_EQ(attribute(engine, "", "B").target(), nullptr);
}

TEST(LayersResolve, StateCacheFollowsNewStateChildren)
{
    Engine engine;
    load(engine, {{"", "B:\n  Fill: 1\nL << B\n"}});
    const LAttribute& fill = attribute(engine, "L", "Fill");
    // This read gives the cache an answer without Hover. If it were left out, the read after the
    // second load could not show that an old answer is discarded.
    EXPECT_EQ(number_under(fill, {"Hover"}), 1.0);
    // A state added later to the base's attribute invalidates the inheriting attribute's cache.
    engine.load_text("more.lyr", "B:\n  Fill: 1 @Hover: 2\n", "");
    // The reference was taken before the second load and is still used here, so loading more text
    // has to keep the attribute object in place.
    EXPECT_EQ(number_under(fill, {"Hover"}), 2.0);
    // The flag decides whether states from the bases are counted: Hover belongs to B's attribute,
    // so L's has one state with them and none without.
    EXPECT_EQ(state_children(fill, true).size(), 1u);
    EXPECT_TRUE(state_children(fill, false).empty());
}

TEST(LayersResolve, ChainOfOverridesSeesEveryStateAlongIt)
{
    // Each link overrides the value and adds one state; the last sees all of them through its bases.
    const int length = 300;
    // State Sn holds 100 + n and layer Ln holds n. On L300 the plain value is therefore 300, S150
    // gives 250 from halfway up the chain, and the 301 states are S0 to S300.
    std::string text = "L0:\n  Fill: 0 @S0: 100\n";
    for (int i = 1; i <= length; ++i)
        text += "L" + std::to_string(i) + " << L" + std::to_string(i - 1) +
                ":\n  Fill: " + std::to_string(i) + " @S" + std::to_string(i) + ": " +
                std::to_string(100 + i) + "\n";
    Engine engine;
    load(engine, {{"", text}});
    const LAttribute& last = attribute(engine, "L" + std::to_string(length), "Fill");
    EXPECT_EQ(number_under(last, {}), double(length));
    EXPECT_EQ(number_under(last, {"S0"}), 100.0);
    EXPECT_EQ(number_under(last, {"S150"}), 250.0);
    EXPECT_EQ(number_under(last, {"S" + std::to_string(length)}), double(100 + length));
    EXPECT_EQ(state_children(last, true).size(), std::size_t(length + 1));
    // Nothing was copied: each link keeps only its own state.
    EXPECT_EQ(state_children(last, false).size(), 1u);
    // S11 is declared one layer further along than L10. States are seen from the bases and not
    // from layers that inherit, so the plain 10 is read.
    EXPECT_EQ(number_under(attribute(engine, "L10", "Fill"), {"S11"}), 10.0);
}

// Chains of 20000 bases and 20000 links must resolve without one nested call per step, which could
// exhaust the stack.
TEST(LayersResolve, LongChainsTerminate)
{
    const int length = 20000;
    std::string bases;
    std::string links;
    // Written from the end, so every base and every link resolves against an unresolved one.
    for (int i = length; i > 0; --i) {
        bases += "L" + std::to_string(i) + " << L" + std::to_string(i - 1) + "\n";
        links += "A" + std::to_string(i) + ": A" + std::to_string(i - 1) + "\n";
    }
    Engine engine;
    // The last line adds an attribute that links to itself, so a loop of one stands beside the
    // long chain and must not keep resolution from ending.
    load(engine, {{"", "L0:\n  Fill: 5\n" + bases + "A0: 6\n" + links + "A" + std::to_string(length) +
                           "x: A" + std::to_string(length) + "x\n"}});
    EXPECT_EQ(number_under(attribute(engine, "L" + std::to_string(length), "Fill"), {}), 5.0);
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // is valid throughout the call.
    EXPECT_EQ(number_under(attribute(engine, "", ("A" + std::to_string(length)).c_str()), {}), 6.0);
}

TEST(LayersResolve, InheritanceThatMultipliesIsCutOffAndReported)
{
    // Each level holds two copies of the level below: 2^40 copies if nothing stopped it. The
    // limit is 16 times the 123 declared objects (root included) plus 100000.
    std::string text = "A0:\n  X: 1\n";
    // Each pass declares three objects: the level and its P and Q. With the root, A0 and X that
    // makes 3 + 40 * 3 = 123, and 16 * 123 + 100000 = 101968 is the limit named in the message.
    for (int i = 1; i <= 40; ++i) {
        const std::string below = "A" + std::to_string(i - 1);
        text += "A" + std::to_string(i) + ":\n  P << " + below + "\n  Q << " + below + "\n";
    }
    Engine engine;
    const std::string output = load(engine, {{"", text}});
    // The limit cuts off copies in many places, but the whole output must be this one message.
    EXPECT_EQ(output, "layers.engine: Inheritance copies exceed 101968 objects; further inherited attributes "
                      "and layers are left out.\n");
    // Counts the objects actually held, using a stack of its own instead of recursion. The message
    // alone would not prove that copying stopped.
    std::int64_t objects = 0;
    std::vector<const LObject*> stack{&engine.root()};
    while (!stack.empty()) {
        const LObject* object = stack.back();
        stack.pop_back();
        ++objects;
        for (const auto& child : object->children())
            stack.push_back(child.get());
    }
    // The limit applies to copies, while the walk counts declared objects too. 101968 + 123 is
    // 102091, so the bound leaves some room above that.
    EXPECT_LT(objects, 110000);
    // Levels below the cut are complete.
    EXPECT_EQ(number_under(*engine.find_layer("A3/P/Q/P")->find_attribute("X"), {}), 1.0);
}

TEST(LayersResolve, LongLinkCycleIsReportedOnce)
{
    std::string text;
    const int length = 5000;
    // The modulo sends the last attribute, C4999, back to C0 and closes the ring. Earlier links
    // are accepted in turn, so the report names the last one, and cutting it must prevent 4999
    // further reports.
    for (int i = 0; i < length; ++i)
        text += "C" + std::to_string(i) + ": C" + std::to_string((i + 1) % length) + "\n";
    Engine engine;
    const std::string output = load(engine, {{"", text}});
    EXPECT_EQ(output,
              "layers.engine: cyclic link `C0` on attribute `C" + std::to_string(length - 1) + "`.\n");
}

}  // namespace
