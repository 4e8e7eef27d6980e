// CSS import: rules that attach @keyframes (transform, opacity, offset-distance) and static
// transforms to elements chosen by id, class or tag.
#include <algorithm>
#include <cmath>

#include "svg/css_keyframes.h"
#include "svg/importers.h"
#include "svg/numbers.h"
#include "svg/patterns.h"

namespace Pelora {
namespace {

using Targets = std::vector<std::int32_t>;

// Simple selectors only: "#id", ".class" or a tag name. Built once, so that many rules over many
// elements cost no more than the matches they find.
class SelectorIndex {
public:
    explicit SelectorIndex(const std::vector<SvgElement>& elements)
    {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const auto index = static_cast<std::int32_t>(i);
            const SvgElement& element = elements[i];
            add(tags_, element.tag, index);
            if (const SvgAttribute* id = element.find_attribute("id"))
                add(ids_, id->value, index);
            for (const auto& name : split_trimmed(element.attribute("class"), ' '))
                add(classes_, name, index);
        }
    }

    // The returned reference points into this index and is valid only as long as it lives.
    // Combinators, selector lists and pseudo-classes match nothing at all instead of being applied
    // in part: ".a, .b" yields the empty list.
    const Targets& match(std::string_view selector) const
    {
        if (selector.empty() || selector.find_first_of(" >,:") != std::string_view::npos)
            return none_;
        if (selector.front() == '#')
            return selector.size() > 1 ? find(ids_, selector.substr(1)) : none_;
        if (selector.front() == '.')
            return find(classes_, selector.substr(1));
        return find(tags_, selector);
    }

private:
    using Index = std::map<std::string, Targets, std::less<>>;

    static void add(Index& index, std::string_view key, std::int32_t element)
    {
        // The constructor visits elements in ascending order, so a class repeated within one
        // element can only repeat the last entry. Comparing with back() is therefore enough to
        // keep an element from being listed, and later animated, twice.
        auto& list = index[std::string(key)];
        if (list.empty() || list.back() != element)
            list.push_back(element);
    }

    // The transparent std::less<> lets the map compare the view with its keys directly, without
    // building a string for each lookup.
    const Targets& find(const Index& index, std::string_view key) const
    {
        const auto it = index.find(key);
        return it == index.end() ? none_ : it->second;
    }

    Index tags_, ids_, classes_;
    Targets none_;
};

// NaN-safe order for sorting: NaN after every number.
bool number_less(double a, double b)
{
    // A plain < would make NaN equivalent to every number, which is not the strict weak ordering
    // that std::sort requires.
    return !std::isnan(a) && (std::isnan(b) || a < b);
}

// The view points into the map, so the declarations must outlive it. An absent property and an
// empty value look alike here; callers that must tell them apart use has().
std::string_view declaration(const CssDeclarations& declarations, std::string_view property)
{
    const auto it = declarations.find(property);
    return it == declarations.end() ? std::string_view{} : std::string_view(it->second);
}

bool has(const CssDeclarations& declarations, std::string_view property)
{
    return declarations.find(property) != declarations.end();
}

// The per-segment curves: those of the collected keyframes in written order, without the last.
std::vector<TimingCurve> segment_curves(std::vector<TimingCurve> curves)
{
    // Each keyframe's curve eases the stretch that follows it, so n keyframes need only n - 1
    // curves.
    if (!curves.empty())
        curves.pop_back();
    return curves;
}

// Key times and values of one animated property over a name's keyframes.
struct Track {
    // key_times and values run in parallel: entry i of one belongs to entry i of the other.
    std::vector<double> key_times;
    std::vector<ValueVector> values;
    std::vector<TimingCurve> curves;
};

// Scalar keyframes (opacity, offset-distance): sorted by offset, ties by value.
Track scalar_track(const std::vector<Keyframe>& frames, std::string_view property, bool percent)
{
    std::vector<std::pair<double, double>> pairs;
    std::vector<TimingCurve> curves;
    for (const auto& frame : frames) {
        // A block that does not mention the property adds no key time, so the track interpolates
        // straight across it.
        const auto it = frame.block->declarations.find(property);
        if (it == frame.block->declarations.end())
            continue;
        double value = 0;
        // Percentages become fractions, "50%" giving 0.5, while opacity is taken as written.
        if (percent) {
            std::string digits = it->second;
            std::erase(digits, '%');
            value = leading_number(digits) / 100.0;
        } else {
            value = leading_number(it->second);
        }
        pairs.emplace_back(frame.offset, value);
        curves.push_back(frame.block->curve);
    }
    // Offsets that are equal, or both NaN, fall through to the value. The result then does not
    // depend on how std::sort, which is not stable, arranges ties.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        if (number_less(a.first, b.first) || number_less(b.first, a.first))
            return number_less(a.first, b.first);
        return number_less(a.second, b.second);
    });
    Track track;
    for (const auto& [offset, value] : pairs) {
        track.key_times.push_back(offset);
        track.values.push_back(ValueVector{value});
    }
    track.curves = segment_curves(std::move(curves));
    return track;
}

Track transform_track(const std::vector<Keyframe>& frames)
{
    std::vector<std::pair<double, Affine>> entries;
    std::vector<TimingCurve> curves;
    for (const auto& frame : frames) {
        const auto it = frame.block->declarations.find("transform");
        if (it == frame.block->declarations.end())
            continue;
        // Each transform list is reduced to one matrix, which sample_values later blends number by
        // number: an a going from 1 to 3 is 2 halfway.
        entries.emplace_back(frame.offset, parse_transform_list(it->second));
        curves.push_back(frame.block->curve);
    }
    // Matrices have no natural order to break ties with, so a stable sort keeps keyframes of equal
    // offset as they were written.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return number_less(a.first, b.first); });
    Track track;
    for (const auto& [offset, m] : entries) {
        track.key_times.push_back(offset);
        track.values.push_back(ValueVector{m.a, m.b, m.c, m.d, m.e, m.f});
    }
    track.curves = segment_curves(std::move(curves));
    return track;
}

// The three tracks of a keyframes name, worked out the first time a rule uses the name.
struct NameTracks {
    Track motion, transform, opacity;
};

// Keeps a reference to the table, which must outlive the cache. The pointers that find returns
// stay valid while further names are added, because std::map does not move its nodes.
class TrackCache {
public:
    explicit TrackCache(const KeyframesTable& table) : table_(table) {}

    const NameTracks* find(std::string_view name)
    {
        const auto frames = table_.find(name);
        if (frames == table_.end())
            return nullptr;
        // try_emplace inserts empty tracks only for a name not seen before, and fresh tells
        // whether they still have to be filled.
        auto [it, fresh] = cache_.try_emplace(frames->first);
        if (fresh) {
            it->second.motion = scalar_track(frames->second, "offset-distance", true);
            it->second.transform = transform_track(frames->second);
            it->second.opacity = scalar_track(frames->second, "opacity", false);
        }
        return &it->second;
    }

private:
    const KeyframesTable& table_;
    std::map<std::string, NameTracks, std::less<>> cache_;
};

// Appends a copy of the animation for each target while the budget allows.
void add_for_targets(SvgDocument& document, const SvgAnimation& animation, const Targets& targets)
{
    // The target does not affect the weight, so one calculation serves every copy. Testing the
    // budget before copying avoids duplicating long paths and value lists only to have
    // add_animation refuse them. Once it is exhausted, the remaining targets get nothing.
    const std::size_t weight = animation_weight(animation);
    for (const auto target : targets) {
        if (weight > max_animation_weight - document.animation_weight)
            return;
        SvgAnimation copy = animation;
        copy.target = target;
        add_animation(document, std::move(copy));
    }
}

void add_track(SvgDocument& document, AnimationKind kind, const Track& track, double duration, bool repeat,
               const Targets& targets)
{
    // Interpolation needs two key times. This also drops the empty track of a property the
    // keyframes never set.
    if (track.key_times.size() < 2)
        return;
    SvgAnimation animation;
    animation.kind = kind;
    animation.key_times = track.key_times;
    animation.values = track.values;
    animation.curves = track.curves;
    animation.duration_ms = duration;
    animation.repeat = repeat;
    add_for_targets(document, animation, targets);
}

// Takes what lies between the first "(" and the last ")" and strips the quotes, so path("M0 0 L10
// 0") yields M0 0 L10 0. Without such a pair the result is empty, which apply_rule treats as no
// motion.
std::vector<Point> motion_path(std::string_view offset_path)
{
    const auto open = offset_path.find('(');
    const auto close = offset_path.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return {};
    std::string_view data = trim_space(offset_path.substr(open + 1, close - open - 1));
    if (data.size() > 1 && (data.front() == '"' || data.front() == '\''))
        data = data.substr(1, data.size() - 2);
    // A path too long for the budget could never be added, so flattening stops there.
    return flatten_path(data, max_animation_weight / 3);
}

// The order of additions matters. Several of these animations may write the same transform
// attribute, and render_at lets the later one win: a keyframes transform replaces both the motion
// path and the static transform.
void apply_rule(SvgDocument& document, const CssDeclarations& rule, const Targets& targets,
                const KeyframesTable& table, TrackCache& tracks)
{
    std::string name(declaration(rule, "animation-name"));
    double duration = 1000;
    bool duration_taken = has(rule, "animation-duration");
    if (duration_taken)
        duration = parse_duration(declaration(rule, "animation-duration"));
    bool repeat = declaration(rule, "animation-iteration-count") == "infinite";

    // The prefixed shorthand is consulted only when the plain one is absent.
    const std::string_view shorthand =
        has(rule, "animation") ? declaration(rule, "animation") : declaration(rule, "-webkit-animation");
    // Tokens may come in any order. The first time value is the duration and a second one is
    // ignored: "spin 2s 1s infinite" runs for 2000 ms. With an explicit animation-duration both
    // times are ignored. Tokens that fit no case, such as easing words, are skipped.
    for (const auto& token : split_trimmed(shorthand, ' ')) {
        if (token == "infinite") {
            repeat = true;
        } else if (table.find(token) != table.end()) {
            name = token;
        } else if (!duration_taken && is_time_value(token)) {
            duration = parse_duration(token);
            duration_taken = true;
        }
    }

    std::vector<Point> points;
    if (has(rule, "offset-path"))
        points = motion_path(declaration(rule, "offset-path"));

    if (has(rule, "transform")) {
        Affine m = parse_transform_list(declaration(rule, "transform"));
        if (has(rule, "transform-origin")) {
            // Wrapping the matrix in the two translations makes the origin its fixed point:
            // scaling by 2 about (10, 10) leaves (10, 10) in place. With fewer than two numbers
            // the matrix stays as parsed.
            const auto origin = parse_numbers(declaration(rule, "transform-origin"));
            if (origin.size() >= 2)
                m = translation(origin[0], origin[1]) * m * translation(-origin[0], -origin[1]);
        }
        // A static transform travels as a disabled animation with the same matrix at both ends. It
        // thus reaches every frame through the ordinary path in render_at without making the
        // document count as animated.
        SvgAnimation fixed;
        fixed.kind = AnimationKind::Matrix;
        fixed.enabled = false;
        fixed.key_times = {0.0, 1.0};
        fixed.values = {ValueVector{m.a, m.b, m.c, m.d, m.e, m.f}, ValueVector{m.a, m.b, m.c, m.d, m.e, m.f}};
        add_for_targets(document, fixed, targets);
    }

    if (name.empty())
        return;
    // An unknown name ends the rule here, but the static transform added above remains.
    const NameTracks* named = tracks.find(name);
    if (!named)
        return;

    // Motion needs both a path from this rule and at least two offset-distance keyframes; the
    // sampled value is the fraction of the path travelled.
    if (!points.empty() && named->motion.key_times.size() >= 2) {
        SvgAnimation motion;
        motion.kind = AnimationKind::MotionPath;
        motion.duration_ms = duration;
        motion.repeat = repeat;
        // The lengths must be measured before the next line moves the points away.
        motion.path_lengths = polyline_lengths(points);
        motion.path_points = std::move(points);
        motion.key_times = named->motion.key_times;
        motion.values = named->motion.values;
        motion.curves = named->motion.curves;
        add_for_targets(document, motion, targets);
    }
    add_track(document, AnimationKind::Matrix, named->transform, duration, repeat, targets);
    add_track(document, AnimationKind::Opacity, named->opacity, duration, repeat, targets);
}

}  // namespace

// Joins the text of all style elements, so that keyframes in one can serve rules in another. The
// elements are marked for removal even when they hold no text.
void import_css(SvgDocument& document)
{
    std::string style;
    for (std::size_t i = 0; i < document.elements.size(); ++i) {
        if (document.elements[i].tag != "style")
            continue;
        style += document.elements[i].text;
        style += '\n';
        document.removals.push_back(static_cast<std::int32_t>(i));
    }
    if (trim_space(style).empty())
        return;

    // The brace positions are offsets into style, so both calls below must receive that same text
    // and not the shortened rules.
    const BraceMatches braces(style);
    const KeyframesTable table = read_keyframes(style, braces);
    // With the keyframes cut out, their inner blocks such as "from" or "50%" cannot be mistaken
    // for rules with selectors.
    const std::string rules = remove_keyframes(style, braces);

    const SelectorIndex selectors(document.elements);
    TrackCache tracks(table);
    std::size_t pos = 0;
    CssBlock block;
    // Rules take effect in written order, without weighing specificity: of two rules that set the
    // same field of an element, the later one's animation is added later and wins in render_at.
    while (next_css_block(rules, pos, block)) {
        const Targets& targets = selectors.match(trim_space(block.head));
        // Skipping here saves parsing the declarations of rules that match nothing.
        if (targets.empty())
            continue;
        apply_rule(document, parse_declarations(block.body), targets, table, tracks);
    }
}

}  // namespace Pelora
