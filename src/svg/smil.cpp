// SMIL import: animate and animateTransform elements, all starting at time 0.
#include <array>
#include <map>

#include "svg/importers.h"
#include "svg/numbers.h"

namespace Pelora {
namespace {

// Turns animate and animateTransform elements into animation records that target their parent
// elements. import_smil walks the element list once; for each match the helpers settle the kind of
// change, the values it passes through, the key times and the easing curves. The finished record
// goes to add_animation, and the index of the source element goes to document.removals. Attributes
// in the table below are animated as plain numbers, while opacity and transform have kinds of
// their own.
constexpr std::array<std::string_view, 18> numeric_attributes = {"x",
                                                                 "y",
                                                                 "width",
                                                                 "height",
                                                                 "cx",
                                                                 "cy",
                                                                 "r",
                                                                 "rx",
                                                                 "ry",
                                                                 "x1",
                                                                 "y1",
                                                                 "x2",
                                                                 "y2",
                                                                 "stroke-width",
                                                                 "stroke-dashoffset",
                                                                 "offset",
                                                                 "fill-opacity",
                                                                 "stroke-opacity"};

bool is_numeric_attribute(std::string_view name)
{
    for (const auto candidate : numeric_attributes) {
        if (candidate == name)
            return true;
    }
    return false;
}

// The kind of animation the element declares, or false for an animate of something unsupported.
bool animation_kind(const SvgElement& element, SvgAnimation& animation)
{
    const std::string_view attribute_name = element.attribute("attributeName");
    // The element name is tested first, so animateTransform counts as a transform whatever its
    // attributeName says, and a plain animate of transform takes the same path.
    if (element.tag == "animateTransform" || attribute_name == "transform") {
        const std::string_view type = element.attribute("type");
        animation.kind = type == "scale"       ? AnimationKind::Scale
                         : type == "translate" ? AnimationKind::Translate
                                               : AnimationKind::Rotate;
        return true;
    }
    if (attribute_name == "opacity") {
        animation.kind = AnimationKind::Opacity;
        return true;
    }
    if (is_numeric_attribute(attribute_name)) {
        animation.kind = AnimationKind::Attribute;
        animation.attribute_name = std::string(attribute_name);
        return true;
    }
    return false;
}

// Gives the stops of the animation, one number vector each. A values list wins over from, to and
// by, and to wins over by. Other combinations, such as to alone, give an empty list, for which
// import_smil adds no animation.
std::vector<ValueVector> value_list(const SvgElement& element)
{
    std::vector<ValueVector> values;
    const std::string_view list = element.attribute("values");
    if (!list.empty()) {
        for (const auto& piece : split_trimmed(list, ';'))
            values.push_back(parse_numbers(piece));
        return values;
    }
    const SvgAttribute* from = element.find_attribute("from");
    const SvgAttribute* to = element.find_attribute("to");
    const SvgAttribute* by = element.find_attribute("by");
    if (from && to) {
        values.push_back(parse_numbers(from->value));
        values.push_back(parse_numbers(to->value));
    } else if (from && by) {
        ValueVector start = parse_numbers(from->value);
        const ValueVector step = parse_numbers(by->value);
        // The by value is a step relative to from, and components it does not reach keep their
        // start: from "0 50 50" by "90" ends at 90 50 50, so a rotation keeps its centre.
        ValueVector end = start;
        for (std::size_t i = 0; i < end.size() && i < step.size(); ++i)
            end[i] += step[i];
        values.push_back(std::move(start));
        values.push_back(std::move(end));
    }
    return values;
}

// Needs a count of at least 2, since the even spacing divides by count - 1; import_smil checks
// that first.
std::vector<double> key_time_list(const SvgElement& element, std::size_t count)
{
    std::vector<double> keys;
    for (const auto& piece : split_trimmed(element.attribute("keyTimes"), ';'))
        keys.push_back(leading_number(piece));
    // A list whose length differs from the number of values is dropped whole and replaced by even
    // spacing: three values get 0, 0.5 and 1.
    if (keys.size() != count) {
        keys.clear();
        for (std::size_t i = 0; i < count; ++i)
            keys.push_back(static_cast<double>(i) / static_cast<double>(count - 1));
    }
    return keys;
}

std::vector<TimingCurve> spline_list(const SvgElement& element)
{
    std::vector<TimingCurve> curves;
    const SvgAttribute* splines = element.find_attribute("keySplines");
    if (element.attribute("calcMode") != "spline" || !splines)
        return curves;
    for (const auto& piece : split_trimmed(splines->value, ';')) {
        const auto n = parse_numbers(piece);
        // A piece without exactly four numbers becomes the linear curve instead of being left out,
        // so the curves after it keep their positions.
        curves.push_back(n.size() == 4 ? TimingCurve{n[0], n[1], n[2], n[3], true} : TimingCurve{});
    }
    return curves;
}

}  // namespace

void import_smil(SvgDocument& document)
{
    // Many animations may add to one target; its own transform is read once.
    std::map<std::int32_t, Affine> bases;
    for (std::size_t index = 0; index < document.elements.size(); ++index) {
        const SvgElement& element = document.elements[index];
        // The parent is an index that is later cast to unsigned, so a negative one has to stop
        // here.
        if ((element.tag != "animate" && element.tag != "animateTransform") || element.parent < 0)
            continue;
        SvgAnimation animation;
        animation.target = element.parent;
        if (!animation_kind(element, animation))
            continue;
        animation.duration_ms = parse_duration(element.attribute("dur"));
        animation.repeat = element.attribute("repeatCount") == "indefinite";
        animation.additive = element.attribute("additive") == "sum";
        if (animation.additive) {
            auto [base, fresh] = bases.try_emplace(element.parent);
            if (fresh) {
                const SvgElement& target = document.elements[static_cast<std::size_t>(element.parent)];
                base->second = parse_transform_list(target.attribute("transform"));
            }
            animation.base = base->second;
        }
        animation.values = value_list(element);
        // Recorded before the value count is checked, so an element with fewer than two values is
        // listed too, although it yields no animation. Listing the index instead of erasing the
        // element keeps the indices and parent links valid for the rest of the loop.
        document.removals.push_back(static_cast<std::int32_t>(index));
        if (animation.values.size() < 2)
            continue;
        animation.key_times = key_time_list(element, animation.values.size());
        animation.curves = spline_list(element);
        add_animation(document, std::move(animation));
    }
}

}  // namespace Pelora
