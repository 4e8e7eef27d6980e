/*
 * Picks transform calls, path tokens, CSS blocks and keyframes heads out of text by moving a
 * position forward, and tests whether a text is a time value. Each search resumes where the last
 * one stopped, at a position held by the caller or by the TransformFunctionScanner, and returns
 * false once no match is left. Results are views, mostly into the scanned text, which must
 * therefore outlive them. Path tokens and time values share match_decimal. The keyframes search
 * instead pushes characters through KeyframesHeadMatcher, whose whole progress sits in one
 * copyable state.
 */
#include "svg/patterns.h"

#include <array>

namespace Pelora {
namespace {

// \s of std::regex in the classic locale.
bool is_regex_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_name_start(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_name_char(char c)
{
    return is_name_start(c) || is_digit(c) || c == '-';
}

bool is_path_command(char c)
{
    switch (c) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'H':
    case 'h':
    case 'V':
    case 'v':
    case 'C':
    case 'c':
    case 'Q':
    case 'q':
    case 'Z':
    case 'z':
        return true;
    default:
        return false;
    }
}

std::size_t skip_digits(std::string_view text, std::size_t i)
{
    while (i < text.size() && is_digit(text[i]))
        ++i;
    return i;
}

// \d*\.?\d+ starting at i: the end of the match, or i when there is none. The backtracking of the
// regex comes down to: digits, then a point only when a digit follows it.
std::size_t match_decimal(std::string_view text, std::size_t i)
{
    // "12.5" matches whole, "3." matches just the 3, and "1.2.3" stops after "1.2", leaving ".3"
    // to be the next number.
    const std::size_t int_end = skip_digits(text, i);
    if (int_end < text.size() && text[int_end] == '.' && int_end + 1 < text.size() &&
        is_digit(text[int_end + 1]))
        return skip_digits(text, int_end + 1);
    return int_end;
}

}  // namespace

bool TransformFunctionScanner::next(TransformFunction& out)
{
    static constexpr std::array<std::string_view, 4> names = {"matrix", "translate", "scale", "rotate"};
    while (pos_ < text_.size()) {
        const std::string_view rest = text_.substr(pos_);
        std::string_view name;
        for (const auto candidate : names) {
            // None of the names is a prefix of another, so the order of the list does not matter.
            if (rest.substr(0, candidate.size()) == candidate) {
                name = candidate;
                break;
            }
        }
        if (name.empty()) {
            ++pos_;
            continue;
        }
        std::size_t j = pos_ + name.size();
        while (j < text_.size() && is_regex_space(text_[j]))
            ++j;
        // The name must be followed by the parenthesis, with white space allowed between:
        // "translateX(4)" fails here at the X, and the search moves on by one character.
        if (j >= text_.size() || text_[j] != '(') {
            ++pos_;
            continue;
        }
        // A cached parenthesis at or before j belongs to text already passed, so it has to be
        // searched for again.
        if (!close_known_ || close_ <= j) {
            close_ = text_.find(')', j + 1);
            close_known_ = true;
        }
        if (close_ == std::string_view::npos) {
            // No ")" anywhere further on: no later position can match either.
            pos_ = text_.size();
            return false;
        }
        out.name = name;
        // In "scale (2)" j is 6 and close_ is 8, which leaves "2" as the arguments.
        out.arguments = text_.substr(j + 1, close_ - j - 1);
        pos_ = close_ + 1;
        return true;
    }
    return false;
}

bool next_path_token(std::string_view text, std::size_t& pos, PathToken& out)
{
    while (pos < text.size()) {
        const char c = text[pos];
        if (is_path_command(c)) {
            out = PathToken{true, c, {}};
            ++pos;
            return true;
        }
        // The minus belongs to the number only if a decimal follows it; otherwise it is skipped
        // like any other unknown character. "10-5" therefore reads as 10 and then -5, with no
        // separator needed.
        const std::size_t digits_start = pos + (c == '-' ? 1 : 0);
        std::size_t end = match_decimal(text, digits_start);
        if (end == digits_start) {
            ++pos;
            continue;
        }
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            std::size_t k = end + 1;
            if (k < text.size() && (text[k] == '-' || text[k] == '+'))
                ++k;
            const std::size_t exponent_end = skip_digits(text, k);
            // The exponent counts only with at least one digit: "2e-3" is one number, while "2e"
            // yields 2 and leaves the e to be skipped.
            if (exponent_end > k)
                end = exponent_end;
        }
        out = PathToken{false, 0, text.substr(pos, end - pos)};
        pos = end;
        return true;
    }
    return false;
}

bool next_css_block(std::string_view text, std::size_t& pos, CssBlock& out)
{
    while (pos < text.size()) {
        // A head needs at least one character that is not a brace, so a match cannot start on one.
        if (text[pos] == '{' || text[pos] == '}') {
            ++pos;
            continue;
        }
        // Every start before the next brace sees the same braces, so a failure skips the run.
        const std::size_t open = text.find_first_of("{}", pos);
        if (open == std::string_view::npos) {
            pos = text.size();
            return false;
        }
        if (text[open] == '}') {
            pos = open + 1;
            continue;
        }
        const std::size_t close = text.find_first_of("{}", open + 1);
        if (close == std::string_view::npos) {
            pos = text.size();
            return false;
        }
        // A second opening brace means the first one encloses nested rules. Its head is dropped
        // and the search restarts inside, so "@media x{a{b}}" yields head "a" with body "b".
        if (text[close] == '{') {
            pos = open + 1;
            continue;
        }
        out.head = text.substr(pos, open - pos);
        out.body = text.substr(open + 1, close - open - 1);
        pos = close + 1;
        return true;
    }
    return false;
}

// Phases of the keyframes head: 0 searching, 1 after "@" or inside "-webkit-", 2 inside
// "keyframes", 3 needing the first space, 4 spaces before the name, 5 the name, 6 spaces after it.
KeyframesHeadMatcher::Step KeyframesHeadMatcher::feed(char c, std::size_t pos)
{
    static constexpr std::string_view webkit = "-webkit-";
    static constexpr std::string_view keyframes = "keyframes";
    State& s = state_;
    // Tested before the phases because "@" starts a new attempt from any of them, discarding a
    // half-finished one.
    if (c == '@') {
        s = State{1, 0, pos, 0, 0};
        return Step::Partial;
    }
    switch (s.phase) {
    case 1:
        if (s.index < static_cast<int>(webkit.size()) && c == webkit[static_cast<std::size_t>(s.index)]) {
            ++s.index;
            return Step::Partial;
        }
        // The k is accepted right after "@" or after the complete prefix. The k within "-webkit-"
        // has already been taken by the test above. Index starts at 1 because this k is the first
        // letter of "keyframes".
        if ((s.index == 0 || s.index == static_cast<int>(webkit.size())) && c == 'k') {
            s.phase = 2;
            s.index = 1;
            return Step::Partial;
        }
        break;
    case 2:
        if (c == keyframes[static_cast<std::size_t>(s.index)]) {
            if (++s.index == static_cast<int>(keyframes.size()))
                s.phase = 3;
            return Step::Partial;
        }
        break;
    case 3:
        if (is_regex_space(c)) {
            s.phase = 4;
            return Step::Partial;
        }
        break;
    case 4:
        if (is_regex_space(c))
            return Step::Partial;
        if (is_name_start(c)) {
            s.phase = 5;
            s.name_begin = pos;
            return Step::Partial;
        }
        break;
    case 5:
        if (is_name_char(c))
            return Step::Partial;
        // Set before looking at what ended the name, since both a space and a brace may follow it.
        s.name_end = pos;
        if (is_regex_space(c)) {
            s.phase = 6;
            return Step::Partial;
        }
        if (c == '{') {
            // Only the phase is reset; the recorded positions stay readable through state() until
            // the next "@".
            s.phase = 0;
            return Step::Matched;
        }
        break;
    case 6:
        if (is_regex_space(c))
            return Step::Partial;
        if (c == '{') {
            s.phase = 0;
            return Step::Matched;
        }
        break;
    default:
        break;
    }
    // The failing character needs no second look, as it is not "@" and so cannot begin a match.
    s.phase = 0;
    return Step::Searching;
}

bool next_keyframes_head(std::string_view text, std::size_t& pos, KeyframesHead& out)
{
    // A fresh matcher per call means pos should not be placed inside a head. For "@keyframes a{"
    // the result has start 0, name "a" and brace 12, and pos becomes 13.
    KeyframesHeadMatcher matcher;
    for (; pos < text.size(); ++pos) {
        if (matcher.feed(text[pos], pos) == KeyframesHeadMatcher::Step::Matched) {
            const auto& s = matcher.state();
            out.start = s.start;
            out.name = text.substr(s.name_begin, s.name_end - s.name_begin);
            out.brace = pos;
            ++pos;
            return true;
        }
    }
    return false;
}

bool is_time_value(std::string_view text)
{
    const std::size_t end = match_decimal(text, 0);
    if (end == 0)
        return false;
    // The unit must be all that remains: "250ms" and "1.5s" pass, "2 s" and "s" do not.
    const std::string_view unit = text.substr(end);
    return unit == "ms" || unit == "s";
}

}  // namespace Pelora
