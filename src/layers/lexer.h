#pragma once

#include "layers/diagnostic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Layers {

// The codes are fixed: the parser and describe_token rely on them and on their order.
enum class TokenKind : std::int32_t {
    Name = 0,
    Bool = 1,
    Number = 2,
    String = 3,
    Color = 4,
    Colon = 5,
    At = 6,
    Ampersand = 7,
    Slash = 8,
    Dot = 9,
    LeftParen = 10,
    RightParen = 11,
    Comma = 12,
    Inherit = 13,
    Indent = 14,
    Dedent = 15,
    LineEnd = 16,
    EndOfFile = 17,
    Error = 18,
};

struct Token {
    std::string text;
    TokenKind kind = TokenKind::Error;
    std::int64_t line = 0;

    bool operator==(const Token&) const = default;
};

// Turns the text of one style file into tokens, including the synthetic Indent, Dedent, LineEnd
// and EndOfFile. Never stops early: every fault becomes a Diagnostic and lexing goes on.
class Lexer {
public:
    explicit Lexer(std::string source);

    // Lexes the whole text (once) and answers a copy of the token list.
    std::vector<Token> tokenize();
    // Lexes like tokenize() but moves the list out, for a caller that only hands it on.
    std::vector<Token> take_tokens();

    // Filled by tokenize(); empty means the text is lexically sound.
    std::vector<Diagnostic> diagnostics;

private:
    void run();
    void indentation();
    void lex_token();
    void lex_string();
    void lex_color();
    void lex_number();
    void lex_name();
    char peek(std::size_t offset = 0) const;
    bool at_end() const { return pos >= source.size(); }
    void emit(TokenKind kind);
    void report(std::string message);

    std::string source;
    std::uint64_t pos = 0;
    std::int64_t line = 1;
    bool at_line_start = true;
    std::vector<std::int64_t> indents{0};
    std::uint64_t token_start = 0;
    std::vector<Token> tokens;
    bool done = false;
};

// The text the parser puts into its messages for a token.
std::string describe_token(const Token& token);

} // namespace Layers
