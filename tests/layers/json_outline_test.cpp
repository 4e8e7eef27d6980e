/*
 * Checks a reader that turns JSON text into a tree of nodes down to a depth chosen by the caller,
 * and gives an empty result for text that is not exactly one value. Small texts cover kinds,
 * values, refusals, repeated names and the depth limit. Generated ones cover extreme nesting and
 * very large objects. The tests first assert that a result exists and only then look inside it.
 */
#include "layers/json_outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Layers::JsonOutline;
using Layers::read_json_outline;
using Kind = JsonOutline::Kind;

std::vector<std::string> member_names(const JsonOutline& object)
{
    std::vector<std::string> names;
    for (const auto& member : object.members)
        names.push_back(member.name);
    return names;
}

TEST(LayersJsonOutline, ScalarKindsAndValues)
{
    struct Case {
        const char* text;
        Kind kind;
        double number;
        const char* string;
        bool boolean;
    };
    // Unused fields are compared too, so a string must leave the number at 0 and the flag false.
    // 18446744073709551615 is the largest unsigned 64-bit value; a double cannot hold it exactly,
    // but the literal beside it rounds the same way.
    const Case cases[] = {
        {"null", Kind::Null, 0, "", false},
        {"true", Kind::Boolean, 0, "", true},
        {"false", Kind::Boolean, 0, "", false},
        {"-12", Kind::Integer, -12, "", false},
        {"18446744073709551615", Kind::Unsigned, 18446744073709551615.0, "", false},
        {" 2.5e1 ", Kind::Float, 25, "", false},
        {R"("a\u00e9\n")", Kind::String, 0, "a\xc3\xa9\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = read_json_outline(c.text, 1);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->kind, c.kind);
        EXPECT_EQ(value->number, c.number);
        EXPECT_EQ(value->text, c.string);
        EXPECT_EQ(value->boolean, c.boolean);
    }
}

TEST(LayersJsonOutline, RejectsAnythingButOneValue)
{
    // Covers trailing commas, a second value, leftover characters and comments. "1e400" is
    // well-formed but exceeds the largest double, about 1.8e308, and is refused rather than read
    // as infinity.
    for (const char* text : {"", "   ", "{", "[1,2", "{\"a\":}", "{} {}", "1 2", "[1,]", "{\"a\" 1}", "nul",
                             "\"unterminated", "1e400", "{\"a\":1}x", "// comment\n{}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(read_json_outline(text, 4));
    }
}

TEST(LayersJsonOutline, MembersKeepFileOrderAndLookupFindsTheLast)
{
    const auto value = read_json_outline(R"({"b": 1, "a": 2, "c": 3, "a": "again", "b": [1]})", 2);
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->is_object());
    // Repeated names stay in the member list; only the lookup chooses between them, so "b" finds
    // the array and not the 1.
    EXPECT_EQ(member_names(*value), (std::vector<std::string>{"b", "a", "c", "a", "b"}));
    EXPECT_TRUE(value->find("b")->is_array());
    EXPECT_EQ(value->find("a")->text, "again");
    EXPECT_EQ(value->find("c")->number, 3);
    EXPECT_EQ(value->find("missing"), nullptr);
}

TEST(LayersJsonOutline, ContainersBeyondTheDepthKeepOnlyTheirKind)
{
    // The outer object is level 1, "top" level 2, "inner" and "list" level 3. A limit of 1
    // therefore keeps the names "top" and "n" but leaves "top" empty.
    const std::string text = R"({"top": {"inner": {"deep": [1, 2]}, "list": [{"x": 1}, 2]}, "n": 5})";
    const auto shallow = read_json_outline(text, 1);
    ASSERT_TRUE(shallow);
    EXPECT_EQ(member_names(*shallow), (std::vector<std::string>{"top", "n"}));
    EXPECT_TRUE(shallow->find("top")->is_object());
    EXPECT_TRUE(shallow->find("top")->empty());
    EXPECT_EQ(shallow->find("n")->number, 5);

    const auto deeper = read_json_outline(text, 2);
    ASSERT_TRUE(deeper);
    const JsonOutline* top = deeper->find("top");
    EXPECT_EQ(member_names(*top), (std::vector<std::string>{"inner", "list"}));
    EXPECT_TRUE(top->find("inner")->is_object() && top->find("inner")->empty());
    EXPECT_TRUE(top->find("list")->is_array() && top->find("list")->empty());

    const auto deepest = read_json_outline(text, 3);
    ASSERT_TRUE(deepest);
    const JsonOutline& list = *deepest->find("top")->find("list");
    // The object in the list sits on level 4, so it is still counted as an element but has lost
    // its member "x".
    ASSERT_EQ(list.elements.size(), 2u);
    EXPECT_TRUE(list.elements[0].is_object() && list.elements[0].empty());
    EXPECT_EQ(list.elements[1].number, 2);
}

// Nesting far beyond any call stack is read (and refused when unbalanced) without recursion.
TEST(LayersJsonOutline, DeepNestingNeedsNoStack)
{
    const std::size_t depth = 1'000'000;
    std::string balanced = std::string(depth, '[') + std::string(depth, ']');
    const auto value = read_json_outline(balanced, 4);
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->is_array());
    // Only the outer four levels are kept, yet the whole text has to be read to find that the
    // brackets balance.
    ASSERT_EQ(value->elements.size(), 1u);
    EXPECT_FALSE(read_json_outline(std::string(depth, '['), 4));
    std::string objects;
    // Builds 100,000 nested objects around a single 0, the same check for members instead of
    // elements.
    for (std::size_t i = 0; i < depth / 10; ++i)
        objects += "{\"k\":";
    objects += "0" + std::string(depth / 10, '}');
    EXPECT_TRUE(read_json_outline(objects, 4));
}

// Objects with very many members are read in one pass and keep their order.
TEST(LayersJsonOutline, ManyMembersKeepTheirOrder)
{
    std::string text = "{";
    const int count = 80'000;
    for (int i = 0; i < count; ++i)
        text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Closes the list without a trailing comma and repeats "m7", which makes 80,001 members.
    text += "\"m7\":\"last\"}";
    const auto value = read_json_outline(text, 1);
    ASSERT_TRUE(value);
    ASSERT_EQ(value->members.size(), static_cast<std::size_t>(count) + 1);
    // Checking every 997th member is enough to notice a shifted or reordered list without 80,000
    // expectations.
    for (int i = 0; i < count; i += 997) {
        EXPECT_EQ(value->members[i].name, "m" + std::to_string(i));
        EXPECT_EQ(value->members[i].value.number, i);
    }
    EXPECT_EQ(value->find("m7")->text, "last");
}

}  // namespace
