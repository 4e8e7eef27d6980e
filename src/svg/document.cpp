// Frames of an animated SVG: the source with edits for the animated values of one moment.
#include "svg/document.h"

#include <algorithm>
#include <map>

#include "svg/importers.h"
#include "svg/numbers.h"

namespace Pelora {

// Everything about a frame that does not depend on the time, worked out once.
struct AnimatedSvg::FramePlan {
    // One written attribute of a target: "transform", "opacity" or an animated attribute.
    struct Field {
        std::string name;
        bool is_transform = false;
        std::size_t value_begin = 0;  // span of the existing quoted value,
        std::size_t value_end = 0;    // or both 0 to insert a new attribute
        // Chooses between overwriting the span above and inserting a new attribute at the target's
        // name_end.
        bool replaces = false;
    };
    struct Target {
        // A target's fields lie side by side in the plan's fields, from first_field on for
        // field_count entries.
        std::size_t name_end = 0;
        std::size_t first_field = 0;
        std::size_t field_count = 0;
    };

    std::vector<Target> targets;        // ascending element index
    std::vector<Field> fields;          // per target: transform, opacity, attributes by name
    // Several animations may share one field, for example a rotation and a scaling of the same
    // element.
    std::vector<std::size_t> field_of;  // per animation: the field it writes
    std::vector<TextEdit> removal_edits;
};

namespace {

bool writes_transform(AnimationKind kind)
{
    return kind != AnimationKind::Opacity && kind != AnimationKind::Attribute;
}

// This name decides which animations share a field: an Attribute animation named "opacity" meets
// the Opacity ones there.
std::string field_name(const SvgAnimation& animation)
{
    if (writes_transform(animation.kind))
        return "transform";
    if (animation.kind == AnimationKind::Opacity)
        return "opacity";
    return animation.attribute_name;
}

// Transform first, then opacity, then attributes by name: the order attributes are written in.
struct FieldOrder {
    // Equal ranks fall back to comparing the names, so the map that uses this order keeps
    // different attributes apart.
    bool operator()(const std::string& a, const std::string& b) const
    {
        const auto rank = [](const std::string& n) { return n == "transform" ? 0 : n == "opacity" ? 1 : 2; };
        const int ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a < b;
    }
};

}  // namespace

// The source is stored before the scan because every recorded offset refers to that text. CSS is
// imported after SMIL, so where both drive one field the CSS animation comes later and wins.
AnimatedSvg::AnimatedSvg(std::string source)
{
    doc_.source = std::move(source);
    doc_.elements = scan_svg(doc_.source);
    import_smil(doc_);
    import_css(doc_);
    // Disabled animations look the same at every moment, so a document holding only static CSS
    // transforms is not animated.
    animated_ = std::any_of(doc_.animations.begin(), doc_.animations.end(),
                            [](const SvgAnimation& a) { return a.enabled; });

    auto plan = std::make_shared<FramePlan>();
    for (const auto index : doc_.removals) {
        const SvgElement& element = doc_.elements[static_cast<std::size_t>(index)];
        // An element that was never closed has end 0. It gets no edit, since the subtraction would
        // wrap to a huge length.
        if (element.start < element.end)
            plan->removal_edits.push_back(TextEdit{element.start, element.end - element.start, {}});
    }

    // Collects each target and field name once before any index is given out. A rotation, a
    // scaling and an opacity animation on one element make two fields. The maps' ordering then
    // yields targets by ascending element and keeps each target's fields contiguous. The 0 is only
    // a placeholder until the loop below.
    std::map<std::int32_t, std::map<std::string, std::size_t, FieldOrder>> wanted;
    for (const auto& animation : doc_.animations)
        wanted[animation.target][field_name(animation)] = 0;
    for (auto& [target, names] : wanted) {
        const SvgElement& element = doc_.elements[static_cast<std::size_t>(target)];
        plan->targets.push_back(FramePlan::Target{element.name_end, plan->fields.size(), names.size()});
        for (auto& [name, field_index] : names) {
            field_index = plan->fields.size();
            FramePlan::Field field;
            field.name = name;
            field.is_transform = name == "transform";
            // An attribute without a quoted value has no span to replace; writing at its recorded
            // position 0 would corrupt the document's start, so it gets a new attribute instead.
            const SvgAttribute* existing = element.find_attribute(name);
            if (existing && !(existing->value_begin == 0 && existing->value_end == 0)) {
                field.replaces = true;
                field.value_begin = existing->value_begin;
                field.value_end = existing->value_end;
            }
            plan->fields.push_back(std::move(field));
        }
    }
    plan->field_of.reserve(doc_.animations.size());
    // Every key exists by now, so these lookups insert nothing. Entries are pushed in animation
    // order, which lets render_at index field_of with the animation's own index.
    for (const auto& animation : doc_.animations)
        plan->field_of.push_back(wanted[animation.target][field_name(animation)]);
    plan_ = std::move(plan);
}

// Works in three passes: sample every animation into the cell of its field, turn the filled cells
// into text edits, then splice those into a copy of the source. All working state is local, so
// frames can be rendered in any order.
std::string AnimatedSvg::render_at(double t_ms) const
{
    const FramePlan& plan = *plan_;
    struct Cell {
        // A cell that stays unset produces no edit, leaving the attribute as the source has it.
        bool set = false;
        Affine matrix;
        double number = 0;
    };
    std::vector<Cell> cells(plan.fields.size());

    for (std::size_t i = 0; i < doc_.animations.size(); ++i) {
        const SvgAnimation& a = doc_.animations[i];
        const double progress = a.enabled ? progress_at(a, t_ms) : 0.0;
        const ValueVector v = sample_values(a, progress);
        Cell& cell = cells[plan.field_of[i]];
        // Supplies a default for components the sampled vector lacks.
        const auto at = [&v](std::size_t k, double missing) { return k < v.size() ? v[k] : missing; };
        Affine m;
        switch (a.kind) {
        case AnimationKind::Matrix:
            // Inside the switch, continue moves on to the next animation. A vector that is too
            // short leaves the cell with whatever an earlier animation wrote.
            if (v.size() < 6)
                continue;
            cell.set = true;
            cell.matrix = Affine{v[0], v[1], v[2], v[3], v[4], v[5]};
            // Skips the code after the switch, so the additive base applies to rotation,
            // translation and scaling only.
            continue;
        case AnimationKind::MotionPath: {
            const Point p = point_at_fraction(a.path_points, a.path_lengths, at(0, 0.0));
            cell.set = true;
            cell.matrix = translation(p.x, p.y);
            continue;
        }
        case AnimationKind::Opacity:
        case AnimationKind::Attribute:
            if (v.empty())
                continue;
            cell.set = true;
            cell.number = v[0];
            continue;
        case AnimationKind::Rotate:
            // Three values are an angle and its centre; with fewer, the turn is about (0, 0).
            m = v.size() >= 3 ? rotation_about(v[0], v[1], v[2]) : rotation_about(at(0, 0.0), 0, 0);
            break;
        case AnimationKind::Translate:
            m = translation(at(0, 0.0), at(1, 0.0));
            break;
        case AnimationKind::Scale:
            // A single factor scales both axes: {2} gives 2 and 2, and an empty vector gives 1 and
            // 1.
            m = scaling(at(0, 1.0), at(1, at(0, 1.0)));
            break;
        }
        cell.set = true;
        // The assignment replaces what an earlier animation put in the cell. Additive means
        // composed with the animation's own base, not with other animations.
        cell.matrix = a.additive ? a.base * m : m;
    }

    std::vector<TextEdit> edits = plan.removal_edits;
    std::string insertion;
    std::string text;
    for (const auto& target : plan.targets) {
        insertion.clear();
        for (std::size_t f = target.first_field; f < target.first_field + target.field_count; ++f) {
            const Cell& cell = cells[f];
            if (!cell.set)
                continue;
            const FramePlan::Field& field = plan.fields[f];
            text = field.is_transform ? format_matrix(cell.matrix) : format_number(cell.number);
            if (field.replaces) {
                edits.push_back(TextEdit{field.value_begin, field.value_end - field.value_begin, text});
            } else {
                // All new attributes of a target are gathered into one edit. Each starts with a
                // space because name_end lies directly after the tag name: <g id="a"> becomes <g
                // opacity="..." id="a">.
                insertion += ' ';
                insertion += field.name;
                insertion += "=\"";
                insertion += text;
                insertion += '"';
            }
        }
        if (!insertion.empty())
            edits.push_back(TextEdit{target.name_end, 0, insertion});
    }

    // The splice moves forward only, so edits must be in source order; stability keeps a removal
    // ahead of other edits at the same position.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const TextEdit& a, const TextEdit& b) { return a.position < b.position; });
    const std::string& source = doc_.source;
    std::string out;
    out.reserve(source.size() + 64);
    std::size_t cursor = 0;
    for (const auto& edit : edits) {
        // A removal of 10 to 50 leaves the cursor at 50, so an edit at 20 inside the removed
        // element is dropped, while one at exactly 50 still applies.
        if (edit.position < cursor)
            continue;  // overlaps an earlier edit
        out.append(source, cursor, edit.position - cursor);
        out += edit.replacement;
        cursor = edit.position + edit.length;
    }
    if (cursor < source.size())
        out.append(source, cursor, std::string::npos);
    return out;
}

}  // namespace Pelora
