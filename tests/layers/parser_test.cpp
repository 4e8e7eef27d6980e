/*
 * Feeds layer text through the lexer and parser and checks the diagnostics and the declaration
 * tree that come out. parse() runs both stages on a string and keeps their messages apart, while
 * parse_tokens() starts at the parser with a ready token list and returns just its messages. The
 * tests compare diagnostics or walk the tree, using words() to flatten a name into a string and
 * literal() to unpack a value. No state is shared, since a new parser is built for each input.
 */
#include "layers/lexer.h"
#include "layers/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Layers;

// Owns copies of everything a test looks at, so the lexer and parser can go away when parse()
// returns. The two diagnostic lists stay separate to let a test prove which stage complained.
struct Parsed {
    LayerDecl root;
    std::vector<Diagnostic> lexer;
    std::vector<Diagnostic> parser;
};

Parsed parse(const std::string& text)
{
    Lexer lexer(text);
    // tokenize() has to run before lexer.diagnostics is read below, and parse_file() before
    // parser.diagnostics, because each list is filled by its own stage.
    Parser parser(lexer.tokenize());
    Parsed parsed;
    parsed.root = parser.parse_file();
    parsed.lexer = lexer.diagnostics;
    parsed.parser = parser.diagnostics;
    return parsed;
}

// Takes the tokens by value so that a braced list can be passed straight in and moved on to the
// parser. The tree is dropped; callers compare messages alone.
std::vector<Diagnostic> parse_tokens(std::vector<Token> tokens)
{
    Parser parser(std::move(tokens));
    parser.parse_file();
    return parser.diagnostics;
}

// Prints a word with one alternative bare and a word with several in parentheses. Two plain words
// give "Corner Radii", while two words of two alternatives give "(Top,Bottom) (Left,Right)", so
// one string comparison checks both word order and alternatives.
std::string words(const Compound& compound)
{
    std::string out;
    for (const auto& word : compound.words) {
        if (!out.empty())
            out += ' ';
        if (word.size() == 1) {
            out += word[0];
            continue;
        }
        out += '(';
        // The comma goes in front of an alternative and is skipped for index 0, which leaves none
        // trailing before the closing parenthesis.
        for (std::size_t i = 0; i < word.size(); ++i)
            out += (i ? "," : "") + word[i];
        out += ')';
    }
    return out;
}

// std::get throws std::bad_variant_access when the value is a reference, so a wrong kind fails the
// test instead of being misread. The result points into the expression, whose owner must outlive
// it.
const Literal& literal(const Expression& expression)
{
    return std::get<Literal>(expression);
}

// One source text and the complete list of parser messages it must give, in order. The source is a
// bare pointer, so a string built at run time has to outlive the table.
struct DiagnosticCase {
    const char* source;
    std::vector<Diagnostic> expected;
};

TEST(LayersParser, EveryMessage)
{
    // A 1 followed by 400 zeros is 10^400, past the largest double of about 1.8 * 10^308. The
    // second string repeats the digits without the name and line end, because the message quotes
    // just the number.
    const std::string huge = "x: 1" + std::string(400, '0') + "\n";
    const std::string too_large = "1" + std::string(400, '0');
    const DiagnosticCase cases[] = {
        {"Margins.", {{1, "Found unexpected line end; expected indented attributes."}}},
        {"@Checked\n  Fill: 1\n", {{1, "Found unexpected line end; expected `:` after state-set states."}}},
        {": 1\n", {{1, "Expected a name."}}},
        {"A << 5\n",
         {{1, "Found unexpected `5`; expected reference after `<<`."},
          {1, "Found unexpected `5`; expected line end after layer declaration."}}},
        {"A 5\n", {{1, "Found unexpected `5`; expected line end after layer declaration."}}},
        {"Margins.\n  : 5\n", {{2, "Expected an attribute name."}}},
        {"Margins.\n  Left 5\n",
         {{2, "Found unexpected `5`; expected a colon `:` after attribute declaration."}}},
        {"Fill: 1 @A: 2 3\n", {{1, "Found unexpected `3`; expected a line end after inline states."}}},
        {"Fill: 1\n  @A: 2 3\n",
         {{2, "Found unexpected `3`; expected a line end after indented state."},
          {2, "Found unexpected `3`; expected dedent to close block of states."}}},
        {"Fill: 1\n  @A: 2\n  B: 3\n",
         {{3, "Found unexpected `B`; expected dedent to close block of states."}}},
        {"Fill: 1 2\n", {{1, "Found unexpected `2`; expected a line end after attribute."}}},
        {"Fill: 1 @A 2\n", {{1, "Found unexpected `2`; expected `:` after state's state names."}}},
        {"Fill: 1 @: 2\n", {{1, "Found unexpected `:`; expected a state name."}}},
        {"@A:\n  Fill: 1 @B: 2\n  Text: 3\n", {{2, "Found invalid inline state in state-set attribute."}}},
        {"@A:\n  Margins.\n    Left: 1 @B: 2\n",
         {{3, "Found invalid inline state in group-set attribute within a state-set."}}},
        {"Margins.\n  X/Left: 1\n", {{2, "Found invalid traversal in group-set attribute declaration."}}},
        {"Margins.\n  X.Left: 1\n", {{2, "Found invalid group in group-set attribute declaration."}}},
        {huge.c_str(), {{1, "Found `" + too_large + "`; this number is too large to represent."}}},
        {"x: :\n", {{1, "Found `:` where expression was expected."}}},
        {"x: \"a\\qb\"\n", {{1, "Found unknown escape `\\q`; expected \\\", \\\\, \\n, or \\t."}}},
        {"A.B/C: 1\n", {{1, "Found `/` after `.`; traversal must precede grouping."}}},
        {"\n.B: 1\n", {{2, "Expected a name in group."}}},
        {"/B: 1\n", {{1, "Expected a name in traversal."}}},
        {"Margins.(Left, Left): 1\n", {{1, "Found duplicate expansion alternative `Left`."}}},
        {"(A, B: 1\n", {{1, "Found unexpected `:`; expected `)` to close the expansion."}}},
        {"x: A/\n", {{1, "Expected a name in reference."}}},
        {"x: A (B, C)\n",
         {{1, "Found expansion in reference; expansions are only allowed in declaration names."}}},
        {"My trueName: 1\n", {{1, "Found unexpected `true`; expected line end after layer declaration."}}},
        {"ok: 1\n", {}},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.source);
        // None of these texts may upset the lexer. Even the unknown escape and the oversized
        // number must pass it and be reported by the parser.
        EXPECT_TRUE(parsed.lexer.empty()) << c.source;
        // Comparing whole lists also catches an extra follow-up message, and the last row proves
        // that sound text gives none.
        EXPECT_EQ(parsed.parser, c.expected) << "source: " << c.source;
    }
}

TEST(LayersParser, MessagesOnlyHandMadeTokensReach)
{
    auto token = [](const char* text, TokenKind kind) { return Token{text, kind, 1}; };
    const Token eof = token("", TokenKind::EndOfFile);
    // A block that ends without its Dedent, with a first statement that cannot move.
    EXPECT_EQ(parse_tokens({token("A", TokenKind::Name), token(":", TokenKind::Colon),
                            token("\n", TokenKind::LineEnd), token("", TokenKind::Indent), eof}),
              (std::vector<Diagnostic>{
                  {1, "Expected a name."},
                  {1, "Failed to progress parsing layer definition; proceeding unconditionally."},
                  {1, "Found unexpected end of file; expected dedent to close layer definition."}}));
    // The attribute inside the state set is complete, so the one thing wrong is that EndOfFile
    // stands where the Dedent should be. That must give a single message.
    EXPECT_EQ(
        parse_tokens({token("@", TokenKind::At), token("A", TokenKind::Name), token(":", TokenKind::Colon),
                      token("\n", TokenKind::LineEnd), token("", TokenKind::Indent),
                      token("x", TokenKind::Name), token(":", TokenKind::Colon),
                      token("1", TokenKind::Number), token("\n", TokenKind::LineEnd), eof}),
        (std::vector<Diagnostic>{{1, "Found unexpected end of file; expected dedent to close state-set."}}));
    // The token is marked as a number but its text does not convert as a whole. Reading the
    // leading 1 and ignoring the x would be wrong.
    EXPECT_EQ(parse_tokens({token("x", TokenKind::Name), token(":", TokenKind::Colon),
                            token("1x", TokenKind::Number), token("\n", TokenKind::LineEnd), eof}),
              (std::vector<Diagnostic>{{1, "Found `1x` where number was expected."}}));
    // A list without its EndOfFile still parses to the end.
    EXPECT_EQ(parse_tokens({token("A", TokenKind::Name)}),
              (std::vector<Diagnostic>{
                  {1, "Found unexpected end of file; expected line end after layer declaration."}}));
    // With no tokens at all the parser has to behave as for an empty file, without a message.
    EXPECT_TRUE(parse_tokens({}).empty());
}

// Covers a layer without a body, a layer with a base and an indented body, and an attribute back
// at column zero. The return to column zero closes "Primary Button", so "Text Color" belongs to
// the root.
TEST(LayersParser, LayersAndAttributes)
{
    const Parsed parsed = parse("Button\n"
                                "Primary Button << Button:\n"
                                "    Fill: #36393f\n"
                                "Text Color: Theme/Foreground\n");
    ASSERT_TRUE(parsed.parser.empty());
    const LayerDecl& root = parsed.root;
    // Sizes are asserted before indexing, since operator[] on a vector does not check its range
    // and a short list would otherwise be read past its end.
    ASSERT_EQ(root.layers.size(), 2u);
    EXPECT_EQ(words(root.layers[0].name.name), "Button");
    EXPECT_TRUE(root.layers[0].attributes.empty());
    EXPECT_FALSE(root.layers[0].base);
    const LayerDecl& primary = root.layers[1];
    EXPECT_EQ(words(primary.name.name), "Primary Button");
    EXPECT_EQ(primary.name.name.line, 2);
    ASSERT_TRUE(primary.base);
    EXPECT_EQ(primary.base->name, "Button");
    ASSERT_EQ(primary.attributes.size(), 1u);
    // Six digits leave the alpha out, so it is filled in as 0xff and comes first: #36393f becomes
    // ff, 36, 39, 3f.
    EXPECT_EQ(std::get<Color>(literal(primary.attributes[0].value)), (Color{0xff, 0x36, 0x39, 0x3f}));
    ASSERT_EQ(root.attributes.size(), 1u);
    // The parts are traversal, group and name. "Theme/Foreground" has a slash but no dot, so the
    // group stays empty.
    EXPECT_EQ(std::get<Reference>(root.attributes[0].value), (Reference{{"Theme"}, "", "Foreground"}));
}

// A dot separates the group from the name and slashes separate traversal steps, so
// "Header/Title/Font.Size" splits into Header and Title, then group Font, then name Size. Spaces
// stay inside a name as separate words.
TEST(LayersParser, NamesGroupsTraversalsAndExpansions)
{
    const Parsed parsed = parse("Corner Radii.(Top, Bottom) (Left, Right): 8\n"
                                "Header/Title/Font.Size: 14\n"
                                "Margins.(Left, Left): 1\n"
                                "Value: Primary\n"
                                "Label: \"Primary\"\n");
    ASSERT_EQ(parsed.parser.size(), 1u);  // the duplicate alternative
    const auto& attributes = parsed.root.attributes;
    // The duplicate alternative is reported but costs no declaration: all five lines still give an
    // attribute.
    ASSERT_EQ(attributes.size(), 5u);
    EXPECT_EQ(words(attributes[0].name.group), "Corner Radii");
    // The parser stores the alternatives as written. The tree holds one attribute with two words
    // of two alternatives, not the four names they multiply to.
    EXPECT_EQ(words(attributes[0].name.name), "(Top,Bottom) (Left,Right)");
    EXPECT_EQ(std::get<double>(literal(attributes[0].value)), 8.0);
    ASSERT_EQ(attributes[1].name.traversal.size(), 2u);
    EXPECT_EQ(words(attributes[1].name.traversal[1]), "Title");
    EXPECT_EQ(words(attributes[1].name.group), "Font");
    EXPECT_EQ(words(attributes[1].name.name), "Size");
    // The second Left is dropped, leaving a single alternative, which words() prints without
    // parentheses.
    EXPECT_EQ(words(attributes[2].name.name), "Left");
    // Quotes decide the kind of value: a bare Primary is a reference, a quoted one a string.
    EXPECT_EQ(std::get<Reference>(attributes[3].value).name, "Primary");
    EXPECT_EQ(std::get<std::string>(literal(attributes[4].value)), "Primary");
}

// Tries the three places a state can be written: inline after a value, indented below an
// attribute, and as the heading of a state set.
TEST(LayersParser, StatesAndStateSets)
{
    const Parsed parsed = parse("Fill: #202020 @Checked & Narrow: #303030 @Hover: true\n"
                                "Size.Width: 10\n"
                                "    @Mobile: 20\n"
                                "@Checked & Narrow:\n"
                                "    Fill: 1 @Bad: 2\n"
                                "    Text: \"a\\tb\\n\\\\\\\"\"\n"
                                "    Margins.\n"
                                "        Left: 3\n");
    ASSERT_EQ(parsed.parser,
              (std::vector<Diagnostic>{{5, "Found invalid inline state in state-set attribute."}}));
    const auto& fill = parsed.root.attributes[0];
    // An ampersand joins names into one entry that needs them all, while another @ starts a new
    // entry. Three state names therefore make two entries here.
    ASSERT_EQ(fill.states.size(), 2u);
    EXPECT_EQ(fill.states[0].states, (std::vector<std::string>{"Checked", "Narrow"}));
    EXPECT_EQ(std::get<Color>(literal(fill.states[0].value)), (Color{0xff, 0x30, 0x30, 0x30}));
    EXPECT_EQ(std::get<bool>(literal(fill.states[1].value)), true);
    const auto& width = parsed.root.attributes[1];
    ASSERT_EQ(width.states.size(), 1u);
    EXPECT_EQ(width.states[0].states, (std::vector<std::string>{"Mobile"}));
    ASSERT_EQ(parsed.root.state_sets.size(), 1u);
    const StateSet& set = parsed.root.state_sets[0];
    EXPECT_EQ(set.states, (std::vector<std::string>{"Checked", "Narrow"}));
    ASSERT_EQ(set.attributes.size(), 1u);  // Fill is dropped, Text stays
    EXPECT_EQ(std::get<std::string>(literal(set.attributes[0].value)), "a\tb\n\\\"");
    // "Margins." opens a group set, which is stored apart from plain attributes. That is why the
    // attribute count above stays at one.
    ASSERT_EQ(set.group_sets.size(), 1u);
    EXPECT_EQ(words(set.group_sets[0].name.group), "Margins");
    EXPECT_EQ(set.group_sets[0].attributes.size(), 1u);
}

// Short colours double each digit and four or eight digits put alpha first, so #1234 becomes 11,
// 22, 33, 44. No source ends in a newline, so the end of the text must finish an attribute too.
TEST(LayersParser, Literals)
{
    const std::pair<const char*, Literal> cases[] = {
        {"x: #1234", Color{0x11, 0x22, 0x33, 0x44}},
        {"x: #123456", Color{0xff, 0x12, 0x34, 0x56}},
        {"x: #abc", Color{0xff, 0xaa, 0xbb, 0xcc}},
        {"x: #80FFfF00", Color{0x80, 0xff, 0xff, 0x00}},
        {"x: -2.5", -2.5},
        {"x: 0.1", 0.1},
        {"x: false", false},
        {"x: \"a\\qb\"", std::string("a\\qb")},
    };
    // Only the value is compared, not the messages: an unknown escape is reported, yet its
    // backslash and letter stay in the string.
    for (const auto& [source, expected] : cases) {
        const Parsed parsed = parse(source);
        ASSERT_EQ(parsed.root.attributes.size(), 1u) << source;
        EXPECT_EQ(literal(parsed.root.attributes[0].value), expected) << source;
    }
}

// The value is 10^-401, below the smallest double above zero. Underflow gives 0.0 silently,
// whereas a number too large for a double is reported.
TEST(LayersParser, TinyNumberRoundsToZeroWithoutComplaint)
{
    const Parsed parsed = parse("x: 0." + std::string(400, '0') + "1\n");
    EXPECT_TRUE(parsed.parser.empty());
    EXPECT_EQ(std::get<double>(literal(parsed.root.attributes.at(0).value)), 0.0);
}

TEST(LayersParser, NestingDeeperThanTheLimitIsReportedNotRecursed)
{
    std::string text;
    // Each line is indented one space more than the last, which opens 2000 nested layers. Exactly
    // one message may follow, so the parser must not report again for each level past the limit.
    for (int i = 0; i < 2000; ++i)
        text += std::string(static_cast<std::size_t>(i), ' ') + "a:\n";
    text += std::string(2000, ' ') + "x: 1\n";
    const Parsed parsed = parse(text);
    ASSERT_EQ(parsed.parser.size(), 1u);
    EXPECT_EQ(parsed.parser[0].message, "Found nesting deeper than 256 levels; flatten the declarations.");

    std::string path;
    // A thousand traversal steps on a single line nest without any indentation, and they too must
    // end in one message.
    for (int i = 0; i < 1000; ++i)
        path += "a/";
    EXPECT_EQ(parse(path + "x: 1\n").parser.size(), 1u);
}

TEST(LayersParser, ExpansionsThatMultiplyWithoutBoundAreReported)
{
    std::string name;
    // Twelve words of four alternatives stand for 4^12 = 16777216 names from one short line, so
    // the product has to be limited before the names are built.
    for (int i = 0; i < 12; ++i)
        name += "(a, b, c, d) ";
    const Parsed parsed = parse(name + ": 1\n");
    ASSERT_EQ(parsed.parser.size(), 1u);
    EXPECT_EQ(parsed.parser[0].message,
              "Found expansions that multiply into too many declarations; write fewer alternatives.");
    // A realistic expansion stays well inside the budget.
    EXPECT_TRUE(parse("Corner Radii.(Top, Bottom) (Left, Right): 8\n").parser.empty());
}

}  // namespace
