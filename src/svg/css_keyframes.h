// The CSS text of an SVG's style elements: declarations, @keyframes blocks and their removal.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "svg/timing.h"

namespace Pelora {

// Property to value; a later declaration of a property wins.
using CssDeclarations = std::map<std::string, std::string, std::less<>>;

CssDeclarations parse_declarations(std::string_view body);

// One keyframe block's declarations, shared by every offset the block lists.
struct KeyframeBlock {
    CssDeclarations declarations;
    TimingCurve curve;  // from its own animation-timing-function
};

struct Keyframe {
    double offset = 0;
    std::shared_ptr<const KeyframeBlock> block;
};

using KeyframesTable = std::map<std::string, std::vector<Keyframe>, std::less<>>;

// Positions of matching braces, counted from each "{".
class BraceMatches {
public:
    explicit BraceMatches(std::string_view text);
    // The "}" that brings the depth counted from the "{" at open back to 0, or npos.
    std::size_t close_of(std::size_t open) const;

private:
    std::vector<std::pair<std::size_t, std::size_t>> pairs_;  // sorted by the "{"
};

// Every @keyframes block with a closing brace; a later block of a name replaces an earlier one.
KeyframesTable read_keyframes(std::string_view style, const BraceMatches& braces);

// The style text without its @keyframes blocks, removed from the front one after the other
// (each search starts again at the beginning); a block without its closing brace ends the removal.
std::string remove_keyframes(std::string_view style, const BraceMatches& braces);

}  // namespace Pelora
