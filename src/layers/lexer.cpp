/*
 * Scans style text once, byte by byte, into a token list and a list of diagnostics. run() drives
 * it: at each line start the leading white space is compared with a stack of open indentation
 * widths, which yields Indent and Dedent tokens, and then one token at a time is chosen by its
 * first byte. The scanners share pos and token_start, and a token is the slice between them when
 * it is emitted. Bad input becomes an Error token or just a diagnostic, and scanning goes on. At
 * the end the list takes over the text, or a view of it, so the scan can run only once.
 */
#include "layers/lexer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace Layers {
namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}
bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_hex(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Letters, digits, '-' and '_', by byte value: the name loop runs once per byte of every name.
constexpr auto name_chars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '_';
    return table;
}();

bool is_name_char(char c)
{
    // The cast matters where char is signed: a byte from 0x80 up would otherwise be a negative
    // index.
    return name_chars[static_cast<unsigned char>(c)];
}

}  // namespace

namespace {

bool starts_with_byte_order_mark(std::string_view text)
{
    return text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
           static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF;
}

}  // namespace

Lexer::Lexer(std::string text) : owned(std::move(text))
{
    if (starts_with_byte_order_mark(owned))
        owned.erase(0, 3);
    // The view is taken after the erase, which changes the length of the text.
    source = owned;
}

Lexer::Lexer(const std::string& text, Viewing) : source(text), viewing(true)
{
    // Only the front of the view moves, so it still ends at the string's terminating 0 byte, on
    // which indentation() and lex_name() rely.
    if (starts_with_byte_order_mark(source))
        source.remove_prefix(3);
}

Lexer Lexer::over(const std::string& text)
{
    return Lexer(text, Viewing{});
}

std::vector<Token> Lexer::tokenize()
{
    if (!done) {
        run();
        done = true;
    }
    return tokens.to_tokens();
}

std::vector<Token> Lexer::take_tokens()
{
    std::vector<Token> list = tokenize();
    // Only the list is reset; done stays true, so a later tokenize() answers an empty list instead
    // of lexing again.
    tokens = TokenList();
    return list;
}

TokenList Lexer::take_token_list()
{
    if (!done) {
        run();
        done = true;
    }
    return std::move(tokens);
}

char Lexer::peek(std::size_t offset) const
{
    const std::uint64_t at = pos + offset;
    // The end of the text and a real 0 byte look alike here; a caller that must tell them apart
    // asks at_end().
    return at < source.size() ? source[at] : '\0';
}

void Lexer::report(std::string message)
{
    diagnostics.push_back(Diagnostic{line, std::move(message)});
}

void Lexer::run()
{
    // Style text averages a token every four to five bytes; reserving for that avoids copying a
    // large list while it grows (pages reserved but never written cost nothing). Capped, so one
    // huge token cannot reserve a huge list.
    tokens.begin_slices(source.size(), std::min<std::size_t>(source.size() / 4 + 16, std::size_t{1} << 24));
    while (!at_end()) {
        if (at_line_start) {
            indentation();
            if (at_end())
                break;
        }
        token_start = pos;
        lex_token();
    }
    token_start = pos;
    // Closes a last line that has no newline. For "a:" followed by an indented "b", the list ends
    // with Name, LineEnd, Dedent, EndOfFile.
    if (line_has_token)
        emit(TokenKind::LineEnd);
    while (indents.size() > 1) {
        indents.pop_back();
        emit(TokenKind::Dedent);
    }
    emit(TokenKind::EndOfFile);
    // The text is handed over after the last emit(), which still slices source.
    if (viewing)
        tokens.view_source(source);
    else
        tokens.adopt_source(std::move(owned));
}

void Lexer::indentation()
{
    at_line_start = false;
    const std::uint64_t start = pos;
    bool tab = false;
    // Indentation is mostly spaces, skipped eight at a time; the text ends with a 0 byte, which
    // stops the byte loop.
    const char* const text = source.data();
    constexpr char eight_spaces[] = "        ";
    while (source.size() - pos >= 8 && std::memcmp(text + pos, eight_spaces, 8) == 0)
        pos += 8;
    while (text[pos] == ' ' || text[pos] == '\t') {
        tab = tab || text[pos] == '\t';
        ++pos;
    }
    const char next = peek();
    // Blank lines and lines with only a comment leave the stack alone, so a comment at column 0
    // does not close an indented block.
    if (next == '\n' || next == '\r' || at_end() || next == '\0' || (next == '/' && peek(1) == '/'))
        return;
    if (tab)
        report("Found tab in indentation; indent with spaces instead.");
    // A tab counts as one column, like a space.
    const auto width = static_cast<std::int64_t>(pos - start);
    if (width > indents.back()) {
        indents.push_back(width);
        emit(TokenKind::Indent);
        return;
    }
    // The bottom entry is 0 and no width is below it, so the stack never runs empty.
    while (width < indents.back()) {
        indents.pop_back();
        emit(TokenKind::Dedent);
    }
    // With widths 0 and 4 open, a line indented by 2 pops the 4, emits one Dedent and is reported
    // against 0; the 2 is not pushed.
    if (width != indents.back())
        report("Found indentation mismatch; line has " + std::to_string(width) + " leading spaces but " +
               std::to_string(indents.back()) + " were expected.");
}

void Lexer::lex_token()
{
    const char c = source[pos++];
    switch (c) {
    case ' ':
    case '\t':
        // A run of separators yields nothing; skipping it here saves a trip per byte.
        while (pos < source.size() && (source[pos] == ' ' || source[pos] == '\t'))
            ++pos;
        return;
    case '\r':
        // Only a '\r' directly before '\n' belongs to a line break; a lone one goes to the Error
        // at the end.
        if (peek() != '\n')
            break;
        ++pos;
        [[fallthrough]];
    case '\n':
        // Emitted before the line number rises, so the LineEnd carries the number of the line it
        // ends; a line without tokens gets none.
        if (line_has_token)
            emit(TokenKind::LineEnd);
        ++line;
        at_line_start = true;
        return;
    case '/':
        if (peek() == '/') {
            // Stops in front of the newline, so that the next round ends the line as usual.
            while (!at_end() && source[pos] != '\n' && source[pos] != '\0')
                ++pos;
        } else {
            emit(TokenKind::Slash);
        }
        return;
    case '"':
        lex_string();
        return;
    case '#':
        lex_color();
        return;
    case '&':
        emit(TokenKind::Ampersand);
        return;
    case '(':
        emit(TokenKind::LeftParen);
        return;
    case ')':
        emit(TokenKind::RightParen);
        return;
    case ',':
        emit(TokenKind::Comma);
        return;
    case '.':
        emit(TokenKind::Dot);
        return;
    case ':':
        emit(TokenKind::Colon);
        return;
    case '@':
        emit(TokenKind::At);
        return;
    case '<':
        if (peek() == '<') {
            ++pos;
            emit(TokenKind::Inherit);
        } else {
            emit(TokenKind::Error);
            report("Found single `<`; did you mean `<<` for inheritance?");
        }
        return;
    default:
        // Only a '-' that starts a token can be a sign: "-5" is a Number, but "a-5" is one Name,
        // because lex_name() takes '-' and digits too.
        if (is_digit(c) || (c == '-' && is_digit(peek()))) {
            lex_number();
            return;
        }
        if (c == 't' || c == 'f') {
            const std::string_view word = c == 't' ? "true" : "false";
            // The first letter is already consumed, so the comparison starts at pos - 1 and pos
            // then moves on by 3 for "true" or 4 for "false". This has to come before lex_name(),
            // which would take the same letters as a Name.
            if (source.size() - (pos - 1) >= word.size() &&
                std::memcmp(source.data() + pos - 1, word.data(), word.size()) == 0) {
                pos += word.size() - 1;
                emit(TokenKind::Bool);
                return;
            }
        }
        if (is_letter(c) || c == '_' || c == '-') {
            lex_name();
            return;
        }
        break;
    }
    emit(TokenKind::Error);
    report(std::string("Found unexpected character '") + c + "'");
}

void Lexer::lex_string()
{
    while (!at_end()) {
        const char c = source[pos];
        if (c == '"' || c == '\n' || c == '\0')
            break;
        // A backslash takes the next byte with it, so an escaped quote does not end the string;
        // nothing is unescaped here. A newline or 0 byte is never skipped this way, which keeps a
        // string on its line.
        if (c == '\\' && peek(1) != '\n' && peek(1) != '\0')
            pos += 2;
        else
            ++pos;
    }
    if (pos > source.size())
        pos = source.size();
    if (!at_end() && source[pos] == '"') {
        ++pos;
        emit(TokenKind::String);
        return;
    }
    emit(TokenKind::Error);
    report("Found non-terminated string: " + std::string(source.substr(token_start, pos - token_start)));
}

void Lexer::lex_color()
{
    std::int64_t count = 0;
    // Takes the whole run of digits before judging its length, so "#12345" is one Error token and
    // not a four-digit color followed by a number.
    while (!at_end() && is_hex(source[pos])) {
        ++pos;
        ++count;
    }
    if (count == 3 || count == 4 || count == 6 || count == 8) {
        emit(TokenKind::Color);
        return;
    }
    emit(TokenKind::Error);
    report("Found `#` with " + std::to_string(count) + " hex digits; expected 3, 4, 6, or 8 for a color: " +
           std::string(source.substr(token_start, pos - token_start)));
}

void Lexer::lex_number()
{
    while (!at_end() && is_digit(source[pos]))
        ++pos;
    // The dot joins the number only when a digit follows: "1.5" is one Number, "1." is a Number
    // and a Dot, and "1.2.3" gives "1.2", a Dot and "3".
    if (peek() == '.' && is_digit(peek(1))) {
        pos += 1;
        while (!at_end() && is_digit(source[pos]))
            ++pos;
    }
    emit(TokenKind::Number);
}

void Lexer::lex_name()
{
    // The text ends with a 0 byte, which is no name character, so the scan needs no bound check.
    const char* const text = source.data();
    while (is_name_char(text[pos]))
        ++pos;
    emit(TokenKind::Name);
}

std::string describe_token(const Token& token)
{
    return describe(token.kind, token.text);
}

}  // namespace Layers
