/*
 * Checks the lexer's tokens, line numbers and messages against exact expectations. Most tests
 * write the tokens of a short text as one line, so that a whole sequence is compared at once. The
 * lexer is used both with its own copy of the text and over the caller's text, where the caller's
 * string has to outlive the tokens that view it. Messages are read from the lexer after it has
 * run.
 */
#include "layers/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Layers::Diagnostic;
using Layers::Lexer;
using Layers::Token;
using Layers::TokenKind;

const char* kind_name(TokenKind kind)
{
    // Indexed by the numeric value of the kind, so the order must follow the enumeration. There
    // are 19 names, and a code above 18 would read past the end.
    static const char* names[] = {"Name",   "Bool",   "Number",  "String", "Color",  "Colon", "At",
                                  "Amp",    "Slash",  "Dot",     "LParen", "RParen", "Comma", "Inherit",
                                  "Indent", "Dedent", "LineEnd", "EOF",    "Error"};
    return names[static_cast<int>(kind)];
}

// "Kind:text" for tokens with text worth checking, bare kinds for the synthetic ones.
std::string render(const std::vector<Token>& tokens)
{
    std::string out;
    for (const Token& token : tokens) {
        if (!out.empty())
            out += ' ';
        out += kind_name(token.kind);
        const auto code = static_cast<int>(token.kind);
        // Codes 0 to 13 run from Name to Inherit and have text of their own. Error comes last in
        // the order and is added by name because its text shows which characters were refused.
        if (code <= 13 || token.kind == TokenKind::Error)
            out += ":" + token.text;
    }
    return out;
}

struct TokenCase {
    const char* source;
    const char* tokens;
};

TEST(LayersLexer, TokensOfSmallTexts)
{
    // Some rules are easy to miss here. Blank lines and lines with only a remark give no tokens,
    // and a remark's indentation is ignored. A last line without a line break still gets its
    // LineEnd. "1." is a number followed by a dot, "trueColor" splits after "true", and "\r" is
    // accepted only before "\n". A character outside ASCII gives one Error for each of its bytes.
    const TokenCase cases[] = {
        {"", "EOF"},
        {"\n\n  // only a remark\n\n", "EOF"},
        {"A:\n    B: 1", "Name:A Colon:: LineEnd Indent Name:B Colon:: Number:1 LineEnd Dedent EOF"},
        {"x: 1 // remark\n", "Name:x Colon:: Number:1 LineEnd EOF"},
        {"A:\n  B: 1\n      // odd remark\n  C: 2\n", "Name:A Colon:: LineEnd Indent Name:B Colon:: Number:1 "
                                                      "LineEnd Name:C Colon:: Number:2 LineEnd Dedent EOF"},
        {"#abc #abcd #aabbcc #aabbccdd", "Color:#abc Color:#abcd Color:#aabbcc Color:#aabbccdd LineEnd EOF"},
        {"#12g", "Error:#12 Name:g LineEnd EOF"},
        {"\"a\\\"b\" x", "String:\"a\\\"b\" Name:x LineEnd EOF"},
        {"\"abc\nx", "Error:\"abc LineEnd Name:x LineEnd EOF"},
        {"-1 -a - 2", "Number:-1 Name:-a Name:- Number:2 LineEnd EOF"},
        {"1. 1.5.2", "Number:1 Dot:. Number:1.5 Dot:. Number:2 LineEnd EOF"},
        {"a-1 _x9", "Name:a-1 Name:_x9 LineEnd EOF"},
        {"true false trueColor fal", "Bool:true Bool:false Bool:true Name:Color Name:fal LineEnd EOF"},
        {"a << b < c", "Name:a Inherit:<< Name:b Error:< Name:c LineEnd EOF"},
        {"@a&b/c.d(e,f)",
         "At:@ Name:a Amp:& Name:b Slash:/ Name:c Dot:. Name:d LParen:( Name:e Comma:, Name:f "
         "RParen:) LineEnd EOF"},
        {"\xEF\xBB\xBF"
         "A: 1\r\nB: 2\r\n",
         "Name:A Colon:: Number:1 LineEnd Name:B Colon:: Number:2 LineEnd EOF"},
        {"a\rb", "Name:a Error:\r Name:b LineEnd EOF"},
        {"a\r", "Name:a Error:\r LineEnd EOF"},
        {"\"a\\\nb\"", "Error:\"a\\ LineEnd Name:b Error:\" LineEnd EOF"},
        {"x\xC3\xA9", "Name:x Error:\xC3 Error:\xA9 LineEnd EOF"},
        {"A:\n    B:\n  C", "Name:A Colon:: LineEnd Indent Name:B Colon:: LineEnd Dedent Name:C LineEnd EOF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render(Lexer(c.source).tokenize()), c.tokens) << "source: " << c.source;
        // Lexing the caller's text in place gives the same tokens, byte order mark and all.
        const std::string text = c.source;
        // The string is a named variable because the lexer works on it in place; a temporary could
        // be gone before the tokens are read.
        EXPECT_EQ(render(Lexer::over(text).tokenize()), c.tokens) << "in place: " << c.source;
    }
}

TEST(LayersLexer, TokenListOverTheCallersTextViewsIt)
{
    const std::string text = "\xEF\xBB\xBFTitle: \"A long enough string to live on the heap\"\n";
    // The list refers to `text` instead of copying it, so `text` must stay alive and unchanged
    // while the list is in use.
    Layers::TokenList list = Lexer::over(text).take_token_list();
    ASSERT_GE(list.size(), 3u);
    const Layers::TokenView name = list.at(0);
    EXPECT_EQ(name.text, "Title");
    // The view starts at byte 3 of the caller's string, just after the three-byte mark, which
    // proves that nothing was copied.
    EXPECT_EQ(name.text.data(), text.data() + 3);
    EXPECT_EQ(list.at(2).text, "\"A long enough string to live on the heap\"");
    // A list that owns its text keeps views valid when it moves.
    Layers::TokenList owned = Lexer(text).take_token_list();
    const Layers::TokenList moved = std::move(owned);
    EXPECT_EQ(moved.at(0).text, "Title");
    // A list that owns its text must not point into the caller's string.
    EXPECT_NE(moved.at(0).text.data(), text.data() + 3);
}

struct DiagnosticCase {
    const char* source;
    std::vector<Diagnostic> diagnostics;
};

TEST(LayersLexer, DiagnosticsAreExact)
{
    // Each entry gives line and message. A line is reported once for tabs, even with two of them.
    // In the mismatch case width 2 closes the block at 4, and the comparison is then with the
    // enclosing 0, which is why the message expects 0.
    const DiagnosticCase cases[] = {
        {"A:\n\t B: 1\n\t\tC: 2\n",
         {{2, "Found tab in indentation; indent with spaces instead."},
          {3, "Found tab in indentation; indent with spaces instead."}}},
        {"A:\n    B: 1\n  C: 2\n",
         {{3, "Found indentation mismatch; line has 2 leading spaces but 0 were expected."}}},
        {"x: \"abc", {{1, "Found non-terminated string: \"abc"}}},
        {"\n\nx: #12345", {{3, "Found `#` with 5 hex digits; expected 3, 4, 6, or 8 for a color: #12345"}}},
        {"x: #", {{1, "Found `#` with 0 hex digits; expected 3, 4, 6, or 8 for a color: #"}}},
        {"a < b", {{1, "Found single `<`; did you mean `<<` for inheritance?"}}},
        {"a $ b", {{1, "Found unexpected character '$'"}}},
        {"ok: 1\n", {}},
    };
    for (const auto& c : cases) {
        Lexer lexer(c.source);
        lexer.tokenize();
        // Compares the full list, so an extra message fails as surely as a missing one; the last
        // case expects none.
        EXPECT_EQ(lexer.diagnostics, c.diagnostics) << "source: " << c.source;
    }
}

TEST(LayersLexer, NulByteIsAnUnexpectedCharacter)
{
    // The length is given because a string built from the bare literal would end at the NUL byte.
    // The same holds for the expected texts of 30 and 33 characters below.
    Lexer lexer(std::string("a \0b", 4));
    const auto tokens = lexer.tokenize();
    ASSERT_EQ(lexer.diagnostics.size(), 1u);
    EXPECT_EQ(lexer.diagnostics[0].message, std::string("Found unexpected character '\0'", 30));
    EXPECT_EQ(render(tokens), std::string("Name:a Error:\0 Name:b LineEnd EOF", 33));
}

TEST(LayersLexer, TabCountsAsOneColumn)
{
    // A tab and a space make width 2, so the next line of two spaces stays in the same block.
    Lexer lexer("A:\n\t B: 1\n  C: 2\n");
    EXPECT_EQ(render(lexer.tokenize()), "Name:A Colon:: LineEnd Indent Name:B Colon:: Number:1 LineEnd "
                                        "Name:C Colon:: Number:2 LineEnd Dedent EOF");
    // The tab is reported, but its line is still indented and read as usual.
    EXPECT_EQ(lexer.diagnostics.size(), 1u);
}

TEST(LayersLexer, MismatchedWidthCountsAsDeeperThanNewTop)
{
    // After the mismatch the odd width is not pushed: a second line of that width indents again.
    Lexer lexer("A:\n    B:\n  C: 1\n    D: 2\n");
    // Line C closes the block at 4 and leaves 0 on top, and its own width 2 is not remembered. D
    // at 4 is therefore deeper than 0 and opens one block, closed by the single Dedent at the end.
    EXPECT_EQ(render(lexer.tokenize()),
              "Name:A Colon:: LineEnd Indent Name:B Colon:: LineEnd Dedent Name:C Colon:: "
              "Number:1 LineEnd Indent Name:D Colon:: Number:2 LineEnd Dedent EOF");
}

TEST(LayersLexer, LinesAndSyntheticTokens)
{
    const auto tokens = Lexer("a\n\n\nb: \"x\"").tokenize();
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[0].line, 1);
    EXPECT_EQ(tokens[1].line, 1);  // the LineEnd belongs to the line it ends
    EXPECT_EQ(tokens[2].line, 4);
    // The token keeps its quotes, as written in the source.
    EXPECT_EQ(tokens[4].text, "\"x\"");
    EXPECT_EQ(tokens.back().kind, TokenKind::EndOfFile);
    EXPECT_EQ(tokens.back().line, 4);
}

TEST(LayersLexer, DescribeToken)
{
    // Kinds with text of their own are quoted in backticks. The others get a fixed word, so a line
    // end does not put a raw line break into a message, and a code outside the enumeration is
    // still described.
    const std::pair<Token, const char*> cases[] = {
        {{"Fill", TokenKind::Name, 1}, "`Fill`"},         {{"<<", TokenKind::Inherit, 1}, "`<<`"},
        {{"\"a\"", TokenKind::String, 1}, "`\"a\"`"},     {{"", TokenKind::Indent, 1}, "indent"},
        {{"", TokenKind::Dedent, 1}, "dedent"},           {{"\n", TokenKind::LineEnd, 1}, "line end"},
        {{"", TokenKind::EndOfFile, 1}, "end of file"},   {{"$", TokenKind::Error, 1}, "error"},
        {{"", static_cast<TokenKind>(99), 1}, "unknown"},
    };
    for (const auto& [token, text] : cases)
        EXPECT_EQ(Layers::describe_token(token), text);
}

TEST(LayersLexer, DeepIndentationClosesEveryBlock)
{
    std::string text;
    const int depth = 3000;  // the text grows with the square of the depth
    // Line i has i leading spaces, so each line after the first opens a block: 2,999 in total,
    // left open until the end of the text.
    for (int i = 0; i < depth; ++i)
        text += std::string(static_cast<std::size_t>(i), ' ') + "a:\n";
    Lexer lexer(text);
    const auto tokens = lexer.tokenize();
    EXPECT_TRUE(lexer.diagnostics.empty());
    int indents = 0;
    int dedents = 0;
    for (const auto& token : tokens) {
        // A comparison counts as 1 or 0 when added, so these are plain tallies.
        indents += token.kind == TokenKind::Indent;
        dedents += token.kind == TokenKind::Dedent;
    }
    EXPECT_EQ(indents, depth - 1);
    // The end of the text has to close each open block, and EndOfFile still comes last, after
    // those Dedents.
    EXPECT_EQ(dedents, depth - 1);
    EXPECT_EQ(tokens.back().kind, TokenKind::EndOfFile);
}

}  // namespace
