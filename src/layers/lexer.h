#pragma once

#include "layers/diagnostic.h"
#include "layers/token.h"
#include "layers/token_list.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Layers {

// Turns the text of one style file into tokens, including the synthetic Indent, Dedent, LineEnd
// and EndOfFile. Never stops early: every fault becomes a Diagnostic and lexing goes on.
class Lexer {
public:
    explicit Lexer(std::string source);
    // Lexes `text` in place, without a copy: the text must outlive the lexer and the token list
    // it hands out.
    static Lexer over(const std::string& text);
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // Lexes the whole text (once) and answers a copy of the token list.
    std::vector<Token> tokenize();
    // Lexes like tokenize() but empties the lexer's own list, for a caller that only hands it on.
    std::vector<Token> take_tokens();
    // Lexes like tokenize() and moves the compact list out, the form the parser reads fastest.
    TokenList take_token_list();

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
    void emit(TokenKind kind)
    {
        tokens.append(source, token_start, pos, kind, line);
        line_has_token = kind != TokenKind::LineEnd;
    }
    void report(std::string message);

    struct Viewing {};
    Lexer(const std::string& text, Viewing);

    // The text itself when the lexer owns it; `source` views it, or the caller's text.
    std::string owned;
    std::string_view source;
    bool viewing = false;
    std::uint64_t pos = 0;
    std::int64_t line = 1;
    bool at_line_start = true;
    std::vector<std::int64_t> indents{0};
    std::uint64_t token_start = 0;
    // Slices of `source` until lexing ends, when the list takes the text over.
    TokenList tokens;
    // True when the list is not empty and its last token is not a LineEnd.
    bool line_has_token = false;
    bool done = false;
};

// The text the parser puts into its messages for a token.
std::string describe_token(const Token& token);

}  // namespace Layers
