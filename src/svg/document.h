// An SVG text with its animations, written out as a static SVG text for any moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "svg/animation.h"

namespace Pelora {

struct SvgAttribute {
    std::string name;
    std::string value;            // without quotes
    std::size_t value_begin = 0;  // source span of the value between its quotes;
    std::size_t value_end = 0;    // both 0 when the value was not quoted
};

struct SvgElement {
    std::string tag;  // as written, prefix included
    std::vector<SvgAttribute> attributes;
    std::vector<std::int32_t> children;
    std::int32_t parent = -1;
    std::size_t name_end = 0;  // just after the tag name: new attributes go here
    std::size_t start = 0;     // the "<" of the start tag
    std::size_t end = 0;       // just after the element; 0 while never closed
    std::string text;          // character data and CDATA directly inside

    // The first attribute of exactly that name, or null.
    const SvgAttribute* find_attribute(std::string_view name) const;
    // Its value, empty when absent.
    std::string_view attribute(std::string_view name) const;
};

struct TextEdit {
    std::size_t position = 0;
    std::size_t length = 0;
    std::string replacement;
};

// Start tags, their attributes, nesting and text, found by a tolerant scan that never rejects input.
std::vector<SvgElement> scan_svg(std::string_view source);

// What the importers read and extend while a document is built.
struct SvgDocument {
    std::string source;
    std::vector<SvgElement> elements;
    std::vector<SvgAnimation> animations;
    std::vector<std::int32_t> removals;  // elements cut out of every frame
    std::size_t animation_weight = 0;    // see add_animation
};

class AnimatedSvg {
public:
    explicit AnimatedSvg(std::string source);

    const std::string& source() const { return doc_.source; }
    const std::vector<SvgElement>& elements() const { return doc_.elements; }
    const std::vector<SvgAnimation>& animations() const { return doc_.animations; }
    const std::vector<std::int32_t>& removals() const { return doc_.removals; }

    bool is_animated() const { return animated_; }

    // The static SVG text for the moment t_ms; the document itself never changes.
    std::string render_at(double t_ms) const;

private:
    struct FramePlan;

    SvgDocument doc_;
    bool animated_ = false;
    std::shared_ptr<const FramePlan> plan_;
};

}  // namespace Pelora
