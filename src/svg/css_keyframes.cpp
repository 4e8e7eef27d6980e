#include "svg/css_keyframes.h"

#include <algorithm>

#include "svg/numbers.h"
#include "svg/patterns.h"

namespace Pelora {
namespace {

constexpr auto npos = std::string_view::npos;

double keyframe_offset(std::string_view text)
{
    if (text == "from")
        return 0.0;
    if (text == "to")
        return 1.0;
    std::string digits(text);
    std::erase(digits, '%');
    return leading_number(digits) / 100.0;
}

}  // namespace

CssDeclarations parse_declarations(std::string_view body)
{
    CssDeclarations declarations;
    for (const auto& piece : split_trimmed(body, ';')) {
        const auto colon = piece.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string_view text(piece);
        declarations[std::string(trim_space(text.substr(0, colon)))] =
            std::string(trim_space(text.substr(colon + 1)));
    }
    return declarations;
}

BraceMatches::BraceMatches(std::string_view text)
{
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            open.push_back(i);
        } else if (text[i] == '}' && !open.empty()) {
            pairs_.emplace_back(open.back(), i);
            open.pop_back();
        }
    }
    std::sort(pairs_.begin(), pairs_.end());
}

std::size_t BraceMatches::close_of(std::size_t open) const
{
    const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::make_pair(open, std::size_t{0}));
    return it != pairs_.end() && it->first == open ? it->second : npos;
}

KeyframesTable read_keyframes(std::string_view style, const BraceMatches& braces)
{
    KeyframesTable table;
    std::size_t pos = 0;
    KeyframesHead head;
    while (next_keyframes_head(style, pos, head)) {
        const std::size_t close = braces.close_of(head.brace);
        if (close == npos)
            continue;
        const std::string_view body = style.substr(head.brace + 1, close - head.brace - 1);
        std::vector<Keyframe> frames;
        std::size_t block_pos = 0;
        CssBlock block;
        while (next_css_block(body, block_pos, block)) {
            auto shared = std::make_shared<KeyframeBlock>();
            shared->declarations = parse_declarations(block.body);
            if (const auto it = shared->declarations.find("animation-timing-function");
                it != shared->declarations.end())
                shared->curve = parse_cubic_bezier(it->second);
            for (const auto& offset : split_trimmed(block.head, ','))
                frames.push_back(Keyframe{keyframe_offset(offset), shared});
        }
        if (!frames.empty())
            table[std::string(head.name)] = std::move(frames);
    }
    return table;
}

std::string remove_keyframes(std::string_view style, const BraceMatches& braces)
{
    // Erasing a block can join the text before it with the text after it into a new match that
    // starts before the erased block, which is why the search restarts at the beginning. The same
    // result comes in one pass: copy characters out while matching, cut the output back to the
    // match start at every match, and resume the attempt that was in progress before that start.
    // A match cannot contain "@", so at most the attempts that each "@" interrupted need keeping.
    std::string out;
    out.reserve(style.size());
    KeyframesHeadMatcher matcher;
    std::vector<KeyframesHeadMatcher::State> interrupted;
    for (std::size_t i = 0; i < style.size(); ++i) {
        const char c = style[i];
        const auto before = matcher.state();
        const auto step = matcher.feed(c, out.size());
        out.push_back(c);
        if (c == '@') {
            interrupted.push_back(before);
            continue;
        }
        if (step == KeyframesHeadMatcher::Step::Searching) {
            interrupted.clear();
            continue;
        }
        if (step != KeyframesHeadMatcher::Step::Matched)
            continue;
        const std::size_t close = braces.close_of(i);
        if (close == npos) {
            out.append(style.substr(i + 1));
            return out;
        }
        out.resize(matcher.state().start);
        i = close;
        if (interrupted.empty()) {
            matcher.restore({});
        } else {
            matcher.restore(interrupted.back());
            interrupted.pop_back();
        }
    }
    return out;
}

}  // namespace Pelora
