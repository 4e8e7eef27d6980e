// The linear scanners must find exactly what the regular expressions they stand for find.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "svg/css_keyframes.h"
#include "svg/patterns.h"

namespace Pelora {
namespace {

// Builds texts of 0 to 11 pieces, so empty ones occur. About one piece in three is a whole word
// and the others are single characters, since letters alone would rarely form a match or a near
// miss.
std::vector<std::string> random_texts(std::string_view alphabet, std::vector<std::string_view> words,
                                      int count)
{
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing text comes
    // up again on the next run. The remainders below keep that property; the library's
    // distributions may differ between platforms.
    std::mt19937 rng(20240601);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string text;
        const int pieces = static_cast<int>(rng() % 12);
        for (int p = 0; p < pieces; ++p) {
            if (rng() % 3 == 0)
                text += words[rng() % words.size()];
            else
                text += alphabet[rng() % alphabet.size()];
        }
        texts.push_back(text);
    }
    return texts;
}

using Matches = std::vector<std::vector<std::string>>;

// Returns the matches from left to right without overlap, each as its groups with the whole match
// at index 0. A group that took no part becomes an empty string.
Matches regex_matches(const std::string& text, const std::regex& re)
{
    Matches out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        std::vector<std::string> groups;
        for (std::size_t g = 0; g < it->size(); ++g)
            groups.push_back((*it)[g].str());
        out.push_back(groups);
    }
    return out;
}

TEST(Patterns, TransformFunctionsMatchTheRegex)
{
    // The arguments run to the first closing parenthesis and may contain an opening one:
    // "rotate(rotate(1)" is a single match with the arguments "rotate(1".
    const std::regex re(R"((matrix|translate|scale|rotate)\s*\(([^)]*)\))");
    for (const auto& text :
         random_texts(" ()1,.x\t", {"rotate", "scale", "matrix", "translate", "rot", "("}, 3000)) {
        Matches mine;
        TransformFunctionScanner scanner(text);
        TransformFunction f;
        while (scanner.next(f))
            mine.push_back({std::string(f.name), std::string(f.arguments)});
        // The scanner reports no whole match, so group 0 is left out.
        Matches expected;
        for (auto& groups : regex_matches(text, re))
            expected.push_back({groups[1], groups[2]});
        EXPECT_EQ(mine, expected) << text;
    }
}

TEST(Patterns, PathTokensMatchTheRegex)
{
    // A number has at most one point and ends in a digit, so "1.2.3" splits into "1.2" and ".3",
    // and "--1" yields "-1". Letters outside the command set, such as a and S, are skipped.
    const std::regex re(R"(([MmLlHhVvCcQqZz])|(-?\d*\.?\d+(?:[eE][-+]?\d+)?))");
    for (const auto& text :
         random_texts("0123456789.-+eEMlzZaS ,", {"1e5", "-.5", "1.2.3", "e-", "--1"}, 3000)) {
        std::vector<std::string> mine;
        // The position carries the scan from one call to the next, so it must start at 0 for each
        // text.
        std::size_t pos = 0;
        PathToken token;
        while (next_path_token(text, pos, token))
            mine.push_back(token.is_command ? std::string(1, token.command) : std::string(token.number));
        std::vector<std::string> expected;
        for (auto& groups : regex_matches(text, re))
            expected.push_back(groups[0]);
        EXPECT_EQ(mine, expected) << text;
    }
}

TEST(Patterns, CssBlocksMatchTheRegex)
{
    // The head needs at least one character, but the body may be empty. Neither may hold a brace,
    // so "a{b{c}" gives the inner block with head "b" and body "c".
    const std::regex re(R"(([^{}]+)\{([^{}]*)\})");
    for (const auto& text : random_texts("{}a ;:", {"x{y}", "{{", "}}", "a{", "}b"}, 3000)) {
        Matches mine;
        std::size_t pos = 0;
        CssBlock block;
        while (next_css_block(text, pos, block))
            mine.push_back({std::string(block.head), std::string(block.body)});
        Matches expected;
        for (auto& groups : regex_matches(text, re))
            expected.push_back({groups[1], groups[2]});
        EXPECT_EQ(mine, expected) << text;
    }
}

TEST(Patterns, KeyframesHeadsMatchTheRegex)
{
    // White space must follow the keyword, and the name cannot start with a digit or a hyphen.
    const std::regex re(R"(@(?:-webkit-)?keyframes\s+([A-Za-z_][\w-]*)\s*\{)");
    const auto texts = random_texts(
        " {}a1-_@\n", {"@keyframes", "@-webkit-keyframes", "@-webkit-", "keyframes", "@k"}, 4000);
    for (const auto& text : texts) {
        Matches mine;
        std::size_t pos = 0;
        KeyframesHead head;
        // The head reports positions in the text: start is the at sign and brace the opening
        // brace. Taking both ends gives brace + 1 - start characters, the same as the whole match
        // of the regex.
        while (next_keyframes_head(text, pos, head))
            mine.push_back({text.substr(head.start, head.brace + 1 - head.start), std::string(head.name)});
        Matches expected;
        for (auto& groups : regex_matches(text, re))
            expected.push_back({groups[0], groups[1]});
        EXPECT_EQ(mine, expected) << text;
    }
}

// The removal loop exactly as described: search from the start, erase through the matching brace.
std::string remove_keyframes_by_regex(std::string text)
{
    static const std::regex re(R"(@(?:-webkit-)?keyframes\s+[A-Za-z_][\w-]*\s*\{)");
    std::smatch m;
    while (std::regex_search(text, m, re)) {
        const std::size_t start = static_cast<std::size_t>(m.position(0));
        // The last character of the match is the opening brace, so counting starts on it and the
        // depth is 1 after the first step.
        std::size_t i = start + static_cast<std::size_t>(m.length(0)) - 1;
        int depth = 0;
        std::size_t close = std::string::npos;
        for (; i < text.size(); ++i) {
            depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
            if (depth == 0) {
                close = i;
                break;
            }
        }
        // A block that never closes ends the whole removal; it and all that follows stay in the
        // text.
        if (close == std::string::npos)
            break;
        text.erase(start, close + 1 - start);
    }
    return text;
}

TEST(Patterns, KeyframesRemovalMatchesTheRestartingLoop)
{
    const auto texts = random_texts(
        " {}a@", {"@keyframes a{", "@keyframes", " b{", "@keyframes a{}", "@keyfr", "ames c{"}, 4000);
    for (const auto& text : texts) {
        // The brace table is built from the very text it is passed with, before anything is
        // removed.
        const BraceMatches braces(text);
        EXPECT_EQ(remove_keyframes(text, braces), remove_keyframes_by_regex(text)) << text;
    }
    // Erasing a block joins the text around it into a new match that must go as well.
    const std::string joined = "x @keyframes @keyframes a{} b{ y } z";
    // The inner "@keyframes a{}" goes first, which leaves "@keyframes  b{ y }" as a match of its
    // own. Once that is erased, the spaces on both sides of it remain.
    EXPECT_EQ(remove_keyframes(joined, BraceMatches(joined)), "x  z");
}

TEST(Patterns, TimeValues)
{
    // A digit must stand right before the unit, so ".5s" passes and "1.s" does not. Signs,
    // exponents and inner spaces are refused too.
    const std::regex re(R"(^\d*\.?\d+(?:ms|s)$)");
    for (const char* text :
         {"1s", "0.5s", ".5s", "250ms", "1.s", "s", "ms", "1", "1.5.5s", "2sms", "1 s", "01s", "1e3s", ""})
        EXPECT_EQ(is_time_value(text), std::regex_match(text, re)) << text;
}

}  // namespace
}  // namespace Pelora
