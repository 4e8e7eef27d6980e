#pragma once

#include "layers/token.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Layers {

// One token as the parser reads it; the text stays owned by the list.
struct TokenView {
    TokenKind kind = TokenKind::Error;
    std::int64_t line = 0;
    std::string_view text;
};

// The same text the public describe_token gives, for a token that is not a Token record.
std::string describe(TokenKind kind, std::string_view text);

// The lexer's output in the form the parser reads it. Lexed text keeps every token as a 12-byte
// slice of the source: two or three bytes per input byte instead of a 48-byte record with its
// own string per token, which matters most because fresh memory is slow to touch. Hand-made token
// records, and texts too large for the slices' fields, are kept as Token records instead. Views
// of token texts stay valid while the list lives, also when it is moved.
class TokenList {
public:
    TokenList() = default;
    explicit TokenList(std::vector<Token> tokens);

    // Starts a list of slices of `source`; `expected` tokens are reserved.
    void begin_slices(std::size_t source_size, std::size_t expected);
    // Appends the token source[start, end) without copying its text.
    [[gnu::always_inline]] void append(std::string_view source, std::uint64_t start, std::uint64_t end,
                                       TokenKind kind, std::int64_t line)
    {
        if (!records_in_use) [[likely]]
            slices.push_back(Slice{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(line),
                                   static_cast<std::uint32_t>(end - start) << kind_bits |
                                       static_cast<std::uint32_t>(kind)});
        else
            records.push_back(Token{std::string(source.substr(start, end - start)), kind, line});
    }
    // Hands over the text the slices point into; call once lexing is done.
    void adopt_source(std::string source);
    // Or points the slices into a text that the caller keeps alive as long as the list.
    void view_source(std::string_view source);
    // Appends EndOfFile when the list does not already end with it.
    void ensure_end_of_file();

    std::size_t size() const { return records_in_use ? records.size() : slices.size(); }
    bool empty() const { return size() == 0; }
    TokenKind last_kind() const { return records_in_use ? records.back().kind : slices.back().kind(); }

    TokenView at(std::size_t index) const
    {
        if (records_in_use) {
            const Token& token = records[index];
            return TokenView{token.kind, token.line, token.text};
        }
        const Slice& slice = slices[index];
        return TokenView{slice.kind(), static_cast<std::int64_t>(slice.line),
                         std::string_view(base + slice.start, slice.size())};
    }

    std::vector<Token> to_tokens() const;
    // Bytes held for the tokens, for measuring.
    std::size_t memory_bytes() const;
    // Frees the tokens but keeps the text that views of them point into.
    void keep_text_only();

private:
    // The lexer's kinds fit in five bits, which leaves 27 for the size.
    static constexpr int kind_bits = 5;
    struct Slice {
        std::uint32_t start;
        std::uint32_t line;
        std::uint32_t size_and_kind;

        std::uint32_t size() const { return size_and_kind >> kind_bits; }
        TokenKind kind() const { return static_cast<TokenKind>(size_and_kind & ((1u << kind_bits) - 1)); }
    };

    // Held through a pointer so that views into it survive moving the list; null when the list
    // views a text it does not own.
    std::unique_ptr<std::string> text;
    const char* base = nullptr;
    std::vector<Slice> slices;
    std::vector<Token> records;
    bool records_in_use = false;
};

}  // namespace Layers
