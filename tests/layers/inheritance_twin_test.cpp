// Inherited attributes are read in place of copies where that cannot change what anything reads.
// Random style trees are loaded twice, once reading in place and once copying every inherited
// attribute, then written to in the same random ways; after every step both trees must read
// alike: computed styles under several state sets, every attribute under every state set, the
// order of children and the messages printed.
#include "layers/engine.h"
#include "layers/lexer.h"
#include "layers/parser.h"
#include "layers/resolve.h"
#include "layers/style.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using namespace Layers;
using LayersTest::child_names;

// Picks into this list use the literal 8: a ninth name would never be chosen, and with fewer names
// the index could run past the end. "Custom" is also a link target, so writes to it can change
// what other attributes read.
const std::vector<std::string> attribute_names{
    "Fill", "Size.Width", "Font.Size", "Text", "Corner Radii.Top Left", "Text Color", "Opacity", "Custom"};
// The last set names C before A, while generated clauses write "@A & C", so a match has to cope
// with the other order.
const std::vector<std::vector<std::string>> state_sets{{}, {"A"}, {"B"}, {"A", "B"}, {"C", "A"}};

// One seeded engine feeds both the style text and the later writes. Within a build, a seed named
// in a failure message therefore replays the same tree and the same steps, as long as no draw is
// added, removed or reordered.
class Generator {
public:
    explicit Generator(unsigned seed) : random(seed) {}

    // Gives 0 to n - 1; n must be above zero, since the remainder by zero is undefined.
    int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    std::string value()
    {
        // Draws 5 and 6 both fall to the default, so plain numbers from 0 to 39 come up twice as
        // often as each other form.
        switch (pick(7)) {
        case 0:
            return "\"t" + std::to_string(pick(5)) + "\"";
        case 1:
            // 10 to 89 always adds two digits, which makes eight hex digits, a length the lexer
            // takes as a color.
            return "#ff1122" + std::to_string(10 + pick(80));
        case 2:
            // A single name resolves from the holder's own layer upwards.
            return "Custom";
        case 3:
            return "Theme/Primary";
        case 4:
            // There are at least four bases, so B0 to B3 exist, but a base need not have a
            // "Custom" of its own.
            return "B" + std::to_string(pick(4)) + "/Custom";
        default:
            return std::to_string(pick(40));
        }
    }

    // Yields lines such as "Fill: 12 @A & C: 30" with up to two state clauses, which may name the
    // same state twice. Lines inside a state block are asked for without clauses.
    std::string attribute_line(const std::string& indent, bool with_states = true)
    {
        std::string line = indent + attribute_names[static_cast<std::size_t>(pick(8))] + ": " + value();
        const int clauses = with_states ? pick(3) : 0;
        for (int i = 0; i < clauses; ++i)
            line += std::string(pick(2) ? " @A" : " @B") + (pick(3) == 0 ? " & C" : "") + ": " + value();
        return line + "\n";
    }

    std::string body(const std::string& indent, int attributes)
    {
        std::string text;
        for (int i = 0; i < attributes; ++i)
            text += attribute_line(indent);
        // The state block is added only after at least one attribute, so a count of zero gives an
        // empty string. style_text relies on that to tell whether an item needs a colon.
        if (attributes > 0 && pick(4) == 0)
            text += indent + "@B:\n" + attribute_line(indent + "    ", false);
        return text;
    }

    std::string base_reference(int below)
    {
        // A base refers only to lower-numbered ones, B3 to B0, B1 or B2, so references between
        // bases cannot form a cycle. B0 has nothing below it and never inherits.
        if (below == 0 || pick(4) == 0)
            return "";
        return " << B" + std::to_string(pick(below));
    }

    std::string style_text()
    {
        std::string text = "Theme:\n    Primary: #ff101010\n    Custom: 7\n";
        // Four to six bases, each with at least one attribute, so the colon after its name is
        // always followed by a body.
        const int bases = 4 + pick(3);
        for (int b = 0; b < bases; ++b) {
            text += "B" + std::to_string(b) + base_reference(b) + ":\n" + body("    ", 1 + pick(4));
            // Nested layers in a base may inherit too, so an item can receive a Border that itself
            // has a base.
            if (pick(2))
                text += "    Border" + base_reference(b) + ":\n" + body("        ", 1 + pick(3));
            if (pick(3) == 0)
                text += "    Label:\n" + body("        ", 1 + pick(2));
        }
        // "Custom" exists in App and sometimes in List as well. A link by that single name can
        // thus read differently in an item than in the base it came from, which is the case where
        // reading in place could go wrong.
        text += "App:\n    Custom: 3\n    List:\n";
        if (pick(2))
            text += "        Custom: \"list\"\n";
        // At least four items, so Item-0 and Item-1, which the test looks up by path, are in every
        // tree.
        const int items = 4 + pick(6);
        for (int i = 0; i < items; ++i) {
            std::string inner = body("            ", pick(3));
            // The item's own Border may meet one inherited from its base, and can refer to any of
            // the bases.
            if (pick(3) == 0)
                inner += "            Border" + base_reference(bases) + ":\n" +
                         body("                ", 1 + pick(2));
            if (pick(3) == 0)
                inner += "            Label << B" + std::to_string(pick(bases)) + "\n";
            // A layer without a body of its own is declared without a colon.
            text += "        Item-" + std::to_string(i) + " << B" + std::to_string(pick(bases)) +
                    (inner.empty() ? "\n" : ":\n" + inner);
        }
        return text;
    }

private:
    std::mt19937 random;
};

// Applies a text and inherits as a directory load does; answers what was printed.
std::string load(LLayer& root, const std::string& text, bool read_in_place)
{
    Lexer lexer(text);
    Parser parser(lexer.tokenize());
    const LayerDecl file = parser.parse_file();
    // A message here means the generator wrote invalid text. The expectations are non-fatal
    // because fatal ones cannot be used in a function that returns a value.
    EXPECT_TRUE(lexer.diagnostics.empty()) << text;
    EXPECT_TRUE(parser.diagnostics.empty())
        << (parser.diagnostics.empty() ? "" : parser.diagnostics.front().message) << "\n"
        << text;
    // Only one capture of stdout can be active, so each start must reach its matching read without
    // an early return. Two loads in one expectation do not overlap, since one call finishes before
    // the other begins.
    testing::internal::CaptureStdout();
    apply_file(file, root);
    // The order matters: bases are resolved before inheritance follows them, and links come last,
    // when the inherited attributes are already in place.
    resolve_bases(root);
    InheritanceBudget budget = InheritanceBudget::for_tree(root);
    // The single setting in which the two trees differ; every other step of a load is the same for
    // both.
    budget.read_in_place = read_in_place;
    for (LLayer* child : root.child_layers())
        apply_inheritance(*child, budget);
    resolve_links(root);
    return testing::internal::GetCapturedStdout();
}

// Links are resolved again after a write, and what that prints is returned so that the two trees'
// messages can be compared.
std::string relink(LLayer& root)
{
    testing::internal::CaptureStdout();
    resolve_links(root);
    return testing::internal::GetCapturedStdout();
}

std::string reading(const AttributeValue& value)
{
    // The index keeps a string apart from a number with the same digits; alternatives other than
    // string and double show by index alone.
    return std::to_string(value.index()) +
           (std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
            : std::holds_alternative<double>(value)    ? std::to_string(std::get<double>(value))
                                                       : "");
}

// What the attribute reads under each state set.
std::string readings(const LAttribute& attribute)
{
    std::string out;
    for (const auto& states : state_sets) {
        // Each state set adds "text|number;" with "-" where there is no value, so a missing
        // reading differs from an empty text.
        out += text_under(attribute, states).value_or("-") + "|";
        const auto number = number_under(attribute, states);
        out += number ? std::to_string(*number) : "-";
        out += ";";
    }
    return out;
}

// The layer's attributes as lookups see them, for failure messages.
std::string listing(const LLayer& layer)
{
    std::string out;
    // An attribute whose parent is another layer is being read from there, hence the mark "(in
    // place)".
    for (const LAttribute* attribute : layer.visible_attributes())
        out += attribute->name() + (attribute->parent() == &layer ? "" : " (in place)") + " = " +
               reading(attribute->value()) + " -> " + attribute->link_path().value_or("") + "\n";
    return out;
}

// Compares the shared tree with the copied one, layer by layer.
void expect_alike(const LLayer& shared, const LLayer& copied, const std::string& where)
{
    // Failures accumulate: a fatal expectation leaves only the current call, so callers have to
    // check HasFailure afterwards.
    EXPECT_EQ(child_names(shared), child_names(copied)) << where;
    for (const auto& states : state_sets)
        EXPECT_TRUE(compute_style(&shared, states) == compute_style(&copied, states)) << where;
    const auto shared_attributes = shared.visible_attributes();
    const auto copied_attributes = copied.visible_attributes();
    // The loop below pairs attributes by index, which needs equal counts.
    ASSERT_EQ(shared_attributes.size(), copied_attributes.size()) << where;
    for (std::size_t i = 0; i < copied_attributes.size(); ++i) {
        const LAttribute* attribute = copied_attributes[i];
        const LAttribute* counterpart = shared_attributes[i];
        // Pointers cannot match across the trees, so the test asks in each one whether a lookup by
        // name lands on this very entry. Where two attributes share a name, both trees must pick
        // the one at the same position.
        EXPECT_EQ(shared.lookup_attribute(attribute->name()) == counterpart,
                  copied.lookup_attribute(attribute->name()) == attribute)
            << where << " " << attribute->name();
        EXPECT_EQ(readings(*counterpart), readings(*attribute)) << where << " " << attribute->name() << "\n"
                                                                << listing(shared) << "--\n"
                                                                << listing(copied);
        EXPECT_EQ(reading(effective_value(*counterpart)), reading(effective_value(*attribute)))
            << where << " " << attribute->name();
        EXPECT_EQ(counterpart->link_path(), attribute->link_path()) << where << " " << attribute->name();
    }
    const auto shared_layers = shared.child_layers();
    const auto copied_layers = copied.child_layers();
    ASSERT_EQ(shared_layers.size(), copied_layers.size()) << where;
    // The recursion covers the whole tree and extends `where`, so a message names the path of the
    // layer that differs.
    for (std::size_t i = 0; i < copied_layers.size(); ++i)
        expect_alike(*shared_layers[i], *copied_layers[i], where + "/" + copied_layers[i]->name());
}

// Every layer of the tree by path, in tree order.
void layer_paths(const LLayer& layer, const std::string& prefix, std::vector<std::string>& out)
{
    // Parents come before their children: "App", "App/List", "App/List/Item-0". The starting layer
    // itself is not listed.
    for (const LLayer* child : layer.child_layers()) {
        const std::string path = prefix.empty() ? child->name() : prefix + "/" + child->name();
        out.push_back(path);
        layer_paths(*child, path, out);
    }
}

// One random write, done the same way to both trees.
void write_both(Generator& random, LLayer& shared, LLayer& copied, std::string& step)
{
    // The draws are made once, before either tree is touched, so both get the same write. The
    // paths come from the copied tree but are used on both, which works because the two trees were
    // found alike beforehand.
    std::vector<std::string> paths;
    layer_paths(copied, "", paths);
    const std::string path = paths[static_cast<std::size_t>(random.pick(static_cast<int>(paths.size())))];
    const std::string name = attribute_names[static_cast<std::size_t>(random.pick(8))];
    const int kind = random.pick(7);
    const double number = random.pick(100);
    const bool to_custom = random.pick(2) == 0;
    // Filled in before anything can fail, so the caller's messages name the step even after an
    // early return.
    step = path + " " + name + " kind " + std::to_string(kind);
    if (kind == 6) {
        // A later file declares more, on bases and on inheriting layers alike.
        std::string text;
        std::string indent;
        // Turns the path into nested headers: "App/List" becomes "App:" and an indented "List:",
        // with the attribute one level deeper. At the last part `slash` equals the length, so
        // `start` passes it and the loop ends.
        for (std::size_t start = 0; start <= path.size();) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            text += indent + path.substr(start, slash - start) + ":\n";
            indent += "    ";
            start = slash + 1;
        }
        text += indent + name + ": " + std::to_string(static_cast<int>(number)) + " @C: 2\n";
        // Each tree keeps its own way of inheriting. load resolves the links itself, so this
        // branch returns without relinking.
        EXPECT_EQ(load(shared, text, true), load(copied, text, false)) << step;
        return;
    }
    for (LLayer* root : {&shared, &copied}) {
        LLayer* layer = root->find_layer(path);
        ASSERT_NE(layer, nullptr) << step;
        // Kind 5 writes to the base the layer inherits from, the others to the layer itself.
        LLayer* holder = kind == 5 ? layer->base() : layer;
        // The holder is null when the layer has no base, and it may lack the attribute; that tree
        // then stays unwritten, and the comparison still runs.
        LAttribute* attribute = holder ? holder->find_attribute(name) : nullptr;
        if (!attribute)
            continue;
        switch (kind) {
        case 0:
            attribute->set_value(number);
            break;
        case 1: {
            // Adds a state "A" even if the attribute already has one, so repeated states are
            // covered as well.
            auto* state = static_cast<LAttribute*>(attribute->add_child(std::make_unique<LAttribute>("A")));
            state->set_value(number);
            break;
        }
        case 2:
            attribute->set_link(to_custom ? "Custom" : "Theme/Primary");
            break;
        case 3:
            // Writes to the attribute's first child, if there is one, and not to the attribute
            // itself.
            if (!attribute->children().empty())
                attribute->children().front()->as_attribute()->set_value(number);
            break;
        case 4: {
            // A namesake added after the attribute hides it from this layer and its inheritors.
            auto* namesake = static_cast<LAttribute*>(holder->add_child(std::make_unique<LAttribute>(name)));
            namesake->set_value(number);
            break;
        }
        default:
            // Kind 5 ends up here, as kind 6 has returned above. It stores the number as text, so
            // the base's value can change its type and not only its content.
            attribute->set_value(std::to_string(static_cast<int>(number)));
            break;
        }
    }
    // Runs after both trees are written; a link that can no longer be resolved must be reported
    // alike in both.
    EXPECT_EQ(relink(shared), relink(copied)) << step;
}

TEST(LayersInheritanceTwin, ReadingInPlaceReadsAsCopiesDo)
{
    std::size_t shared_total = 0;
    for (unsigned seed = 1; seed <= 120; ++seed) {
        // The same generator goes on to drive the writes below, so the steps depend on the seed
        // and on the draws the text used up.
        Generator random(seed);
        const std::string text = random.style_text();
        Engine shared_engine;
        Engine copied_engine;
        ASSERT_EQ(load(shared_engine.root(), text, true), load(copied_engine.root(), text, false)) << text;
        for (const std::string& path : std::vector<std::string>{"App/List/Item-0", "App/List/Item-1"})
            if (const LLayer* item = shared_engine.find_layer(path))
                shared_total += item->shared_count();
        expect_alike(shared_engine.root(), copied_engine.root(), "seed " + std::to_string(seed));
        // Stops at the first seed that differs and prints its style text once; going on would bury
        // the first difference under later ones.
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << text;
            return;
        }
        for (int round = 0; round < 12; ++round) {
            // Writes pile up over the twelve rounds without a reload from scratch, so later steps
            // meet trees already changed by earlier ones.
            std::string step;
            write_both(random, shared_engine.root(), copied_engine.root(), step);
            expect_alike(shared_engine.root(), copied_engine.root(),
                         "seed " + std::to_string(seed) + " after " + step);
            if (testing::Test::HasFailure()) {
                ADD_FAILURE() << text;
                return;
            }
        }
    }
    // The comparison means something only when attributes were in fact read in place.
    EXPECT_GT(shared_total, 100u);
}

}  // namespace
