/*
 * Flattens a layer's attributes into one ComputedStyle for a set of active states, and formats
 * colors and numbers as text. Attribute names are mapped to slots once per layer generation and
 * the result is kept in the layer's reader cache, so a repeated evaluation goes straight from slot
 * to attribute. compute_style reads each slot through a Reader, which asks number_under or
 * text_under for the value under the states. scale_for_mobile then adjusts such a style in place,
 * using the same cache to tell values that depend on the "Mobile" state from those that don't.
 */
#include "layers/style.h"

#include "layers/resolve.h"
#include "layers/tree.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Layers {
namespace {

// Every attribute the computed style reads, in reading order.
enum Slot {
    Fill,
    FillStart,
    FillEnd,
    FillStartColor,
    FillEndColor,
    Thickness,
    RadiusTopLeft,
    RadiusTopRight,
    RadiusBottomLeft,
    RadiusBottomRight,
    TextColor,
    MarginLeft,
    MarginTop,
    MarginRight,
    MarginBottom,
    PaddingLeft,
    PaddingTop,
    PaddingRight,
    PaddingBottom,
    FontFamily,
    FontSize,
    FontWeight,
    Direction,
    Align,
    Justify,
    Scroll,
    Spacing,
    Grow,
    Shrink,
    Width,
    Height,
    MaxWidth,
    AspectRatio,
    Opacity,
    Visible,
    Collapsed,
    OffsetX,
    OffsetY,
    Rotation,
    Intent,
    Overlay,
    Secret,
    Multiline,
    ReadOnly,
    Wrap,
    Fit,
    Autoplay,
    Loop,
    Muted,
    Controls,
    Text,
    Placeholder,
    Source,
    Data,
    Href,
    Tag,
    Anchor,
    Bind,
    ViewportHeight,
    SlotCount
};

// Indexed by Slot, so both lists must keep the same order: an entry moved in one alone makes the
// style read another attribute. The compiler rejects too many names, but with too few the last
// slots silently get empty names.
constexpr std::array<std::string_view, SlotCount> slot_names{
    "Fill",
    "Fill.Start",
    "Fill.End",
    "Fill.Start Color",
    "Fill.End Color",
    "Thickness",
    "Corner Radii.Top Left",
    "Corner Radii.Top Right",
    "Corner Radii.Bottom Left",
    "Corner Radii.Bottom Right",
    "Text Color",
    "Margins.Left",
    "Margins.Top",
    "Margins.Right",
    "Margins.Bottom",
    "Padding.Left",
    "Padding.Top",
    "Padding.Right",
    "Padding.Bottom",
    "Font.Family",
    "Font.Size",
    "Font.Weight",
    "Layout.Direction",
    "Layout.Align",
    "Layout.Justify",
    "Layout.Scroll",
    "Layout.Spacing",
    "Layout.Grow",
    "Layout.Shrink",
    "Size.Width",
    "Size.Height",
    "Size.Max Width",
    "Aspect Ratio",
    "Opacity",
    "Visible",
    "Collapsed",
    "Transform.Offset X",
    "Transform.Offset Y",
    "Transform.Rotation",
    "Intent",
    "Overlay",
    "Secret",
    "Multiline",
    "Read Only",
    "Wrap",
    "Fit",
    "Autoplay",
    "Loop",
    "Muted",
    "Controls",
    "Text",
    "Placeholder",
    "Source",
    "Data",
    "Href",
    "Tag",
    "Anchor",
    "Bind",
    "Size.Height Viewport",
};

// The slots a layer sets: for each slot a byte, the place of its attribute plus one or zero, and
// the attributes found. A layer sets few slots, so a table of pointers would be mostly empty.
class Slots {
public:
    const LAttribute* operator[](std::size_t slot) const
    {
        // Places start at 1 so that 0 can mean unset: place 3 is attributes[2], and an unset slot
        // reads as null.
        const std::uint8_t place = places[slot];
        return place ? attributes[place - 1u] : nullptr;
    }
    void clear()
    {
        places.fill(0);
        attributes.clear();
    }
    void set(std::size_t slot, const LAttribute* attribute)
    {
        // A repeated name overwrites the pointer at its existing place, so the later attribute
        // wins and the vector holds at most one entry per slot. That bound is what keeps a place
        // within a byte.
        if (const std::uint8_t place = places[slot]) {
            attributes[place - 1u] = attribute;
            return;
        }
        attributes.push_back(attribute);
        places[slot] = static_cast<std::uint8_t>(attributes.size());
    }
    void release_spare() { attributes.shrink_to_fit(); }

private:
    std::array<std::uint8_t, SlotCount> places{};
    std::vector<const LAttribute*> attributes;
};
static_assert(SlotCount < 256, "a place fits in a byte");

// The attribute lookups of one layer (and of its "Border" child), rebuilt when a generation moves.
struct StyleCache : LLayer::Cache {
    // -1 marks lookups that were not filled yet; it works because it differs from the generation a
    // layer reports.
    std::int64_t generation = -1;
    const LLayer* border = nullptr;
    std::int64_t border_generation = -1;
    Slots own;
    // Only layers with a "Border" child pay for its lookups.
    std::unique_ptr<Slots> border_slots;
};

// With several "Border" layers the first one counts, whereas of several attributes with one name
// the last does.
const LLayer* first_border(const LLayer& layer)
{
    for (const auto& child : layer.children())
        if (auto* sub = child->as_layer(); sub && sub->name() == "Border")
            return sub;
    return nullptr;
}

// The slot of each attribute name the computed style reads.
const std::unordered_map<std::string_view, std::uint8_t>& slot_of_name()
{
    // Built on the first call and shared by all layers. The keys are views of string literals, so
    // they stay valid for the whole run.
    static const auto table = [] {
        std::unordered_map<std::string_view, std::uint8_t> names;
        for (std::size_t i = 0; i < SlotCount; ++i)
            names.emplace(slot_names[i], static_cast<std::uint8_t>(i));
        return names;
    }();
    return table;
}

// One pass over the layer's children: of several attributes with one name the last counts, as
// it does for find_attribute.
void fill_slots(const LLayer& layer, Slots& slots)
{
    slots.clear();
    const auto& slot_of = slot_of_name();
    for (const auto& child : layer.children()) {
        const LAttribute* attribute = child->as_attribute();
        if (!attribute)
            continue;
        if (auto it = slot_of.find(attribute->name()); it != slot_of.end())
            slots.set(it->second, attribute);
    }
    // The lookups stay in the layer's cache between evaluations, so capacity left over from
    // growing would be held for as long.
    slots.release_spare();
}

// Returns lookups that match the current generations of the layer and its border, refilling only
// the part that moved. The stored pointers are not owned, so fetch the cache again after a change
// to the layer instead of keeping the reference. border_slots may be null or stale while border is
// null; check border first.
const StyleCache& cache_of(const LLayer& layer)
{
    auto& slot = layer.reader_cache();
    auto* cache = dynamic_cast<StyleCache*>(slot.get());
    // The cast yields null both for an empty cache and for one of another type; either is
    // replaced.
    if (!cache) {
        slot = std::make_unique<StyleCache>();
        cache = static_cast<StyleCache*>(slot.get());
    }
    if (cache->generation != layer.generation()) {
        cache->generation = layer.generation();
        fill_slots(layer, cache->own);
        cache->border = first_border(layer);
        // The border may now be a different layer whose generation happens to equal the remembered
        // one, say 3 and 3. Resetting forces the block below to refill instead of keeping pointers
        // into the old border.
        cache->border_generation = -1;
    }
    if (cache->border && cache->border_generation != cache->border->generation()) {
        cache->border_generation = cache->border->generation();
        if (!cache->border_slots)
            cache->border_slots = std::make_unique<Slots>();
        fill_slots(*cache->border, *cache->border_slots);
    }
    return *cache;
}

class Reader {
public:
    // Keeps references only, so the slots and the state list must outlive the reader.
    Reader(const Slots& found, const std::vector<std::string>& active) : slots(found), states(active) {}

    // `missing` applies only when the layer lacks the attribute. One that is present but has no
    // number under the states gives 0, so an "Opacity" holding text reads as 0, not as the default
    // 1.
    double number(Slot slot, double missing = 0) const
    {
        const LAttribute* attribute = slots[slot];
        if (!attribute)
            return missing;
        return number_under(*attribute, states).value_or(0);
    }

    std::string text(Slot slot) const
    {
        const LAttribute* attribute = slots[slot];
        if (!attribute)
            return {};
        return text_under(*attribute, states).value_or(std::string());
    }

    // Unlike number(), this also falls back to `missing` when the attribute is present without a
    // numeric value. Any nonzero number counts as true.
    bool flag(Slot slot, bool missing) const
    {
        const LAttribute* attribute = slots[slot];
        if (!attribute)
            return missing;
        const auto value = number_under(*attribute, states);
        return value ? *value != 0 : missing;
    }

    // A gradient needs both color attributes, each with text under the states; otherwise the plain
    // "Fill" text is used. Positions that aren't set count as 0. With start 0, end 1 and the
    // colors "#ff000000" and "#ffffffff", the result is "0:#ff000000,1:#ffffffff".
    void fill(std::string& fill, bool& gradient) const
    {
        if (slots[FillStartColor] && slots[FillEndColor]) {
            const auto start_color = text_under(*slots[FillStartColor], states);
            const auto end_color = text_under(*slots[FillEndColor], states);
            if (start_color && end_color) {
                fill = format_number(number(FillStart)) + ":" + *start_color + "," +
                       format_number(number(FillEnd)) + ":" + *end_color;
                gradient = true;
                return;
            }
        }
        fill = text(Fill);
        gradient = false;
    }

private:
    const Slots& slots;
    const std::vector<std::string>& states;
};

}  // namespace

// The span views a static array, so callers may keep it.
std::span<const std::string_view> style_attribute_names()
{
    return slot_names;
}

// A null layer gives the default style. Without a "Border" child, the border fields likewise keep
// the defaults of ComputedStyle.
ComputedStyle compute_style(const LLayer* layer, const std::vector<std::string>& states)
{
    ComputedStyle style;
    if (!layer)
        return style;
    const StyleCache& cache = cache_of(*layer);
    const Reader read(cache.own, states);
    read.fill(style.fill, style.fill_gradient);
    if (cache.border) {
        const Reader border(*cache.border_slots, states);
        border.fill(style.border_fill, style.border_gradient);
        style.border_thickness = border.number(Thickness);
    }
    style.radius_top_left = read.number(RadiusTopLeft);
    style.radius_top_right = read.number(RadiusTopRight);
    style.radius_bottom_left = read.number(RadiusBottomLeft);
    style.radius_bottom_right = read.number(RadiusBottomRight);
    style.text_color = read.text(TextColor);
    style.margin_left = read.number(MarginLeft);
    style.margin_top = read.number(MarginTop);
    style.margin_right = read.number(MarginRight);
    style.margin_bottom = read.number(MarginBottom);
    style.padding_left = read.number(PaddingLeft);
    style.padding_top = read.number(PaddingTop);
    style.padding_right = read.number(PaddingRight);
    style.padding_bottom = read.number(PaddingBottom);
    style.font_family = read.text(FontFamily);
    style.font_size = read.number(FontSize);
    style.font_weight = read.number(FontWeight);
    style.direction = read.text(Direction);
    style.align = read.text(Align);
    style.justify = read.text(Justify);
    style.scroll = read.text(Scroll);
    style.spacing = read.number(Spacing);
    style.grow = read.number(Grow);
    // -1 lets a reader of the style tell an unset shrink from an explicit 0.
    style.shrink = read.number(Shrink, -1);
    style.width = read.number(Width);
    style.height = read.number(Height);
    style.max_width = read.number(MaxWidth);
    style.aspect_ratio = read.number(AspectRatio);
    style.opacity = read.number(Opacity, 1);
    style.visible = read.flag(Visible, true);
    style.collapsed = read.flag(Collapsed, false);
    style.offset_x = read.number(OffsetX);
    style.offset_y = read.number(OffsetY);
    style.rotation = read.number(Rotation);
    style.intent = read.text(Intent);
    style.overlay = read.text(Overlay);
    style.secret = read.flag(Secret, false);
    style.multiline = read.flag(Multiline, false);
    style.read_only = read.flag(ReadOnly, false);
    style.wrap = read.flag(Wrap, true);
    style.fit = read.text(Fit);
    style.autoplay = read.flag(Autoplay, false);
    style.loop = read.flag(Loop, false);
    style.muted = read.flag(Muted, false);
    style.controls = read.flag(Controls, false);
    style.text = read.text(Text);
    style.placeholder = read.text(Placeholder);
    style.source = read.text(Source);
    // Starts out equal to the source as written.
    style.resolved_source = style.source;
    style.data = read.text(Data);
    style.href = read.text(Href);
    style.tag = read.text(Tag);
    style.anchor = read.text(Anchor);
    style.bind = read.text(Bind);
    style.viewport_height = read.number(ViewportHeight);
    return style;
}

// Expects a style computed from the same layer and states. Fields are multiplied in place, so a
// second call would scale them again. Without "Mobile" among the states nothing changes;
// max_width, offsets and viewport_height are never scaled here.
void scale_for_mobile(ComputedStyle& style, const LLayer* layer, const std::vector<std::string>& states,
                      bool is_icon, double size_scale, double font_scale, double spacing_scale)
{
    if (std::find(states.begin(), states.end(), "Mobile") == states.end())
        return;
    // The same states in the same order minus "Mobile", to find out what each attribute would give
    // without it.
    std::vector<std::string> without;
    for (const auto& state : states)
        if (state != "Mobile")
            without.push_back(state);
    const StyleCache* cache = layer ? &cache_of(*layer) : nullptr;

    // Sizes the Mobile state sets explicitly stay; inherited or state-independent ones scale.
    auto scale = [&](double& field, const LAttribute* attribute, double factor) {
        // Written as !(field > 0) so that NaN is left alone along with zero and negative values,
        // such as a margin of -4.
        if (factor == 1 || !(field > 0))
            return;
        if (attribute) {
            const double mobile = number_under(*attribute, states).value_or(0);
            const double plain = number_under(*attribute, without).value_or(0);
            // With a factor of 1.25, a font size of 16 both with and without "Mobile" becomes 20,
            // while 18 under "Mobile" against 16 without it stays 18. A field without an attribute
            // skips this test and scales.
            if (!(mobile == plain))
                return;
        }
        field *= factor;
    };
    auto own = [&](Slot slot) { return cache ? cache->own[slot] : nullptr; };

    scale(style.font_size, own(FontSize), font_scale);
    // Icons scale their width and height by their own factor; other layers use the spacing factor
    // for both.
    const double size_factor = is_icon ? size_scale : spacing_scale;
    scale(style.width, own(Width), size_factor);
    scale(style.height, own(Height), size_factor);
    scale(style.spacing, own(Spacing), spacing_scale);
    scale(style.margin_left, own(MarginLeft), spacing_scale);
    scale(style.margin_top, own(MarginTop), spacing_scale);
    scale(style.margin_right, own(MarginRight), spacing_scale);
    scale(style.margin_bottom, own(MarginBottom), spacing_scale);
    scale(style.padding_left, own(PaddingLeft), spacing_scale);
    scale(style.padding_top, own(PaddingTop), spacing_scale);
    scale(style.padding_right, own(PaddingRight), spacing_scale);
    scale(style.padding_bottom, own(PaddingBottom), spacing_scale);
    scale(style.radius_top_left, own(RadiusTopLeft), spacing_scale);
    scale(style.radius_top_right, own(RadiusTopRight), spacing_scale);
    scale(style.radius_bottom_left, own(RadiusBottomLeft), spacing_scale);
    scale(style.radius_bottom_right, own(RadiusBottomRight), spacing_scale);
    // With a "Border" child the thickness in the style came from that child, so its attribute is
    // the one to compare.
    const LAttribute* thickness =
        cache ? (cache->border ? (*cache->border_slots)[Thickness] : cache->own[Thickness]) : nullptr;
    scale(style.border_thickness, thickness, spacing_scale);
}

// Alpha comes first: a 255, r 16, g 32, b 48 gives "#ff102030".
std::string format_color(const Color& color)
{
    char buffer[48];
    const int length = std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x",
                                     static_cast<unsigned>(color.a), static_cast<unsigned>(color.r),
                                     static_cast<unsigned>(color.g), static_cast<unsigned>(color.b));
    // snprintf returns a negative length on failure, which becomes an empty string here.
    return std::string(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

std::string format_number(double value)
{
    // Fixed notation with six decimals, as "%f" prints it, but never with a locale's comma.
    char buffer[400];
    // The longest finite double takes 309 digits before the point, so with sign, point and six
    // decimals it fits the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, result.ptr);
    // Zeros are cut only behind a decimal point: 0.5 goes from "0.500000" to "0.5", and 100 from
    // "100.000000" over "100." to "100". Infinity and NaN have no point and pass unchanged.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

}  // namespace Layers
