#pragma once

#include <cstdint>
#include <string>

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

}  // namespace Layers
