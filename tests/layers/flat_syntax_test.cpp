// The engine reads the lexer's compact token list and the parser's flat form; both must say
// exactly what the Token records and the syntax records say.
#include "layers/apply.h"
#include "layers/flat_syntax.h"
#include "layers/lexer.h"
#include "layers/parser.h"
#include "layers/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace Layers;

// Inline texts come first: empty input, a text without a line end, a byte order mark, nested
// blocks, empty and repeated names in brackets, a bad escape, a huge number and broken
// indentation. The files below two directories follow, so a new sample file joins the comparison
// without a change here. A missing directory makes the iterator throw, which fails the test
// instead of quietly shrinking the sample.
std::vector<std::string> sample_texts()
{
    std::vector<std::string> texts{
        "",
        "A",
        "x: \"q\"\n",
        "\xEF\xBB\xBF"
        "A << B:\n  x: y\n",
        "Corner Radii.(Top, Bottom) (Left, Right): 8 @Checked & Narrow: Theme/Sub.Gradient Start\n",
        "Page:\n    Margins.\n        Left: 4\n        (Right, Bottom): \"a\\tb\"\n    @Mobile:\n"
        "        Size.Width: 120\n        Font.\n            Size: 9\n    Header/Title/Font.Weight: 600\n"
        "    Icon:\n        Size.Width: 16\n            @Mobile: 24\n",
        "(Left, Left) (a b, a  b, ): #1234 @A: true\n",
        "x: \"bad \\q escape\" @A: 99999999999999999999999999999999999999999999999999999999999999999999"
        "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
        "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
        "999999999999999999999999999999999999999999999999999999\n",
        "A:\n    B: 1\n  C: 2\n\tD: #12345 \"open\n",
    };
    for (const char* directory : {PELORA_FUZZ_CORPUS "/layers_style", PELORA_FIXTURES "/layers"}) {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
            if (entry.is_regular_file())
                paths.push_back(entry.path());
        // Directory iteration has no specified order; sorting keeps the sequence of samples the
        // same from run to run.
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) {
            // Binary mode hands over the bytes as stored, so carriage returns reach the lexer on
            // platforms whose text mode would drop them.
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
    }
    return texts;
}

// Every object of a tree with its value, link and reference, one per line.
void dump(const LObject& object, std::string& out, int depth = 0)
{
    // One leading space per level makes a child that moved to another parent show up as a
    // difference.
    out += std::string(depth, ' ') + object.name();
    if (const auto* layer = dynamic_cast<const LLayer*>(&object)) {
        out += " << " + layer->reference();
    } else if (const auto* attribute = dynamic_cast<const LAttribute*>(&object)) {
        const AttributeValue& value = attribute->value();
        // The index of the held alternative is printed first because payloads can look alike: the
        // string "true" and the flag true both print " true". An alternative not handled below
        // still shows by its index.
        out += " = " + std::to_string(value.index());
        if (const auto* text = std::get_if<std::string>(&value))
            out += " " + *text;
        else if (const auto* number = std::get_if<double>(&value))
            out += " " + std::to_string(*number);
        else if (const auto* flag = std::get_if<bool>(&value))
            out += *flag ? " true" : " false";
        out += " -> " + attribute->link_path().value_or("");
    }
    out += '\n';
    for (const auto& child : object.children())
        dump(*child, out, depth + 1);
}

// Each text goes through both routes, and the results are compared after lexing, after parsing and
// after applying.
TEST(LayersFlatSyntax, CompactPathsSayWhatTheRecordsSay)
{
    for (const std::string& text : sample_texts()) {
        Lexer records_lexer(text);
        Parser records_parser(records_lexer.tokenize());
        const LayerDecl records = records_parser.parse_file();

        Lexer lexer(text);
        TokenList list = lexer.take_token_list();
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.last_kind(), TokenKind::EndOfFile);
        // The records lexer is run a second time here, so the expectations on tokens and
        // diagnostics also need a repeated run to start afresh and not add its messages twice.
        EXPECT_EQ(list.to_tokens(), records_lexer.tokenize()) << text;
        EXPECT_EQ(lexer.diagnostics, records_lexer.diagnostics) << text;
        // Moving the list and the parsed file must keep every view valid, also for short texts.
        TokenList moved = std::move(list);
        // A short std::string usually keeps its characters inside the object, so moving it changes
        // their address; views into the text have to survive that too.
        Parser parser(std::move(moved));
        FlatFile parsed = parser.parse_flat();
        const FlatFile file = std::move(parsed);
        EXPECT_EQ(parser.diagnostics, records_parser.diagnostics) << text;
        EXPECT_EQ(to_layer_decl(file), records) << text;
        // The opposite direction: records turned into the flat form and back must come out
        // unchanged.
        EXPECT_EQ(to_layer_decl(to_flat_file(records)), records) << text;

        // Texts with messages are compared as syntax only; the trees are built from texts that
        // lexed and parsed without any.
        if (!lexer.diagnostics.empty() || !parser.diagnostics.empty())
            continue;
        LLayer from_records;
        apply_file(records, from_records);
        LLayer from_flat;
        apply_file(file, from_flat);
        std::string expected;
        dump(from_records, expected);
        std::string actual;
        dump(from_flat, actual);
        EXPECT_EQ(actual, expected) << text;
    }
}

TEST(LayersFlatSyntax, HandMadeTokensKeepTheirLinesAndKinds)
{
    // Lines beyond 32 bits and codes outside the enumeration stay as they were made.
    const std::int64_t far = std::int64_t{5} << 32;
    // The low 32 bits of `far` are zero, so a line cut to 32 bits would read 0, 1 or 2 and fail
    // the expectations below. Kind 77 has to pass through as well, to be described as "unknown".
    Parser parser({Token{"x", TokenKind::Name, far}, Token{":", TokenKind::Colon, far},
                   Token{"?", static_cast<TokenKind>(77), far + 1},
                   Token{"", TokenKind::EndOfFile, far + 2}});
    const LayerDecl file = parser.parse_file();
    EXPECT_EQ(parser.diagnostics,
              (std::vector<Diagnostic>{{far + 1, "Found unknown where expression was expected."}}));
    // The attribute is kept although its value could not be read.
    ASSERT_EQ(file.attributes.size(), 1u);
    EXPECT_EQ(file.attributes[0].name.name.line, far);
}

TEST(LayersFlatSyntax, TokenMemoryIsASmallMultipleOfTheText)
{
    // Dense text, a token every four bytes: 12 bytes a token, with at most as much again spare.
    std::string text;
    // With a four-digit number one round is 55 bytes and 16 tokens, counting the line ends, the
    // indent and the dedent, so about 3.4 bytes a token. At 24 bytes a token that is 384 bytes a
    // round, below the 550 that ten times the text allows.
    for (int i = 0; i < 2000; ++i)
        text += "Widget " + std::to_string(i) + ":\n    Fill: #36393f @Checked: Theme/Primary\n";
    Lexer lexer(text);
    const TokenList list = lexer.take_token_list();
    EXPECT_GT(list.size(), text.size() / 4);
    EXPECT_LE(list.memory_bytes(), list.size() * 24);
    EXPECT_LE(list.memory_bytes(), text.size() * 10);
}

}  // namespace
