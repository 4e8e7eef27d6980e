// Linear scanners for the few text patterns the animation engine recognises. Each one finds
// exactly the matches of the ECMAScript regular expression named above it, left to right, but
// without the recursive backtracking of std::regex, which overflows the stack on long input.
#pragma once

#include <cstddef>
#include <string_view>

namespace Pelora {

// (matrix|translate|scale|rotate)\s*\(([^)]*)\)
struct TransformFunction {
    std::string_view name;
    std::string_view arguments;
};

class TransformFunctionScanner {
public:
    explicit TransformFunctionScanner(std::string_view text) : text_(text) {}
    bool next(TransformFunction& out);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t close_ = 0;  // the next ")" at or after some earlier position, cached
    bool close_known_ = false;
};

// ([MmLlHhVvCcQqZz])|(-?\d*\.?\d+(?:[eE][-+]?\d+)?)
struct PathToken {
    bool is_command = false;
    char command = 0;
    std::string_view number;
};
bool next_path_token(std::string_view text, std::size_t& pos, PathToken& out);

// ([^{}]+)\{([^{}]*)\}
struct CssBlock {
    std::string_view head;
    std::string_view body;
};
bool next_css_block(std::string_view text, std::size_t& pos, CssBlock& out);

// @(?:-webkit-)?keyframes\s+([A-Za-z_][\w-]*)\s*\{
// A match can only begin at "@", and "@" cannot occur inside one, so a single attempt at a
// time suffices: feeding characters one by one finds the leftmost match.
class KeyframesHeadMatcher {
public:
    enum class Step { Searching, Partial, Matched };
    struct State {
        int phase = 0;
        int index = 0;
        std::size_t start = 0;
        std::size_t name_begin = 0;
        std::size_t name_end = 0;
    };

    // Feeds the character at position pos of the text being searched.
    Step feed(char c, std::size_t pos);

    const State& state() const { return state_; }
    void restore(const State& state) { state_ = state; }

private:
    State state_;
};

struct KeyframesHead {
    std::size_t start = 0;  // the "@"
    std::string_view name;
    std::size_t brace = 0;  // the "{"
};
bool next_keyframes_head(std::string_view text, std::size_t& pos, KeyframesHead& out);

// ^\d*\.?\d+(?:ms|s)$
bool is_time_value(std::string_view text);

}  // namespace Pelora
