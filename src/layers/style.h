#pragma once

#include "layers/syntax.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Layers {

class LLayer;

// Every field of the flat style record once: type, name, default, whether a change must reach the
// view through a patch, and what the field holds. The record and the patch comparison are both
// made from this list, so a new field cannot be forgotten by either.
#define LAYERS_COMPUTED_STYLE_FIELDS(X)                                                                      \
    X(std::string, fill, {}, compared) /* "Fill", or a gradient text "pos:colour,pos:colour" */              \
    X(bool, fill_gradient, false, compared)                                                                  \
    X(std::string, border_fill, {}, compared) /* "Fill" of the child layer "Border" */                       \
    X(bool, border_gradient, false, compared)                                                                \
    X(double, border_thickness, 0, compared) /* "Thickness" of the child layer "Border" */                   \
    X(double, radius_top_left, 0, compared)  /* "Corner Radii.Top Left" */                                   \
    X(double, radius_top_right, 0, compared)                                                                 \
    X(double, radius_bottom_left, 0, compared)                                                               \
    X(double, radius_bottom_right, 0, compared)                                                              \
    X(std::string, text_color, {}, compared) /* "Text Color" */                                              \
    X(double, margin_left, 0, compared)      /* "Margins.Left" ... */                                        \
    X(double, margin_top, 0, compared)                                                                       \
    X(double, margin_right, 0, compared)                                                                     \
    X(double, margin_bottom, 0, compared)                                                                    \
    X(double, padding_left, 0, compared) /* "Padding.Left" ... */                                            \
    X(double, padding_top, 0, compared)                                                                      \
    X(double, padding_right, 0, compared)                                                                    \
    X(double, padding_bottom, 0, compared)                                                                   \
    X(std::string, font_family, {}, compared) /* "Font.Family" */                                            \
    X(double, font_size, 0, compared)         /* "Font.Size" */                                              \
    X(double, font_weight, 0, compared)       /* "Font.Weight" */                                            \
    X(std::string, direction, {}, compared)   /* "Layout.Direction" */                                       \
    X(std::string, align, {}, compared)       /* "Layout.Align" */                                           \
    X(std::string, justify, {}, compared)     /* "Layout.Justify" */                                         \
    X(std::string, scroll, {}, compared)      /* "Layout.Scroll" */                                          \
    X(double, spacing, 0, compared)           /* "Layout.Spacing" */                                         \
    X(double, grow, 0, compared)              /* "Layout.Grow" */                                            \
    X(double, shrink, -1, compared)           /* "Layout.Shrink" */                                          \
    X(double, width, 0, compared)             /* "Size.Width" */                                             \
    X(double, height, 0, compared)            /* "Size.Height" */                                            \
    X(double, max_width, 0, compared)         /* "Size.Max Width" */                                         \
    X(double, aspect_ratio, 0, compared)      /* "Aspect Ratio" */                                           \
    X(double, opacity, 1, compared)           /* "Opacity" */                                                \
    X(bool, visible, true, kept)          /* "Visible"; not compared: invisible nodes are not in the tree */ \
    X(bool, collapsed, false, compared)   /* "Collapsed" */                                                  \
    X(double, offset_x, 0, compared)      /* "Transform.Offset X" */                                         \
    X(double, offset_y, 0, compared)      /* "Transform.Offset Y" */                                         \
    X(double, rotation, 0, compared)      /* "Transform.Rotation" */                                         \
    X(std::string, intent, {}, compared)  /* "Intent" */                                                     \
    X(std::string, overlay, {}, compared) /* "Overlay" */                                                    \
    X(bool, secret, false, compared)      /* "Secret" */                                                     \
    X(bool, multiline, false, compared)   /* "Multiline" */                                                  \
    X(bool, read_only, false, compared)   /* "Read Only" */                                                  \
    X(bool, wrap, true, compared)         /* "Wrap" */                                                       \
    X(std::string, fit, {}, compared)     /* "Fit" */                                                        \
    X(bool, autoplay, false, compared)    /* "Autoplay" */                                                   \
    X(bool, loop, false, compared)        /* "Loop" */                                                       \
    X(bool, muted, false, compared)       /* "Muted" */                                                      \
    X(bool, controls, false, compared)    /* "Controls" */                                                   \
    X(std::string, text, {}, kept)        /* "Text"; not compared: the node carries it */                    \
    X(std::string, placeholder, {}, compared)     /* "Placeholder" */                                        \
    X(std::string, source, {}, compared)          /* "Source" */                                             \
    X(std::string, resolved_source, {}, compared) /* copy of source; the render tree may replace it */       \
    X(std::string, data, {}, compared)            /* "Data" */                                               \
    X(std::string, href, {}, compared)            /* "Href" */                                               \
    X(std::string, tag, {}, compared)             /* "Tag" */                                                \
    X(std::string, anchor, {}, compared)          /* "Anchor" */                                             \
    X(std::string, bind, {}, kept)                /* "Bind"; not compared: consumed by evaluation */         \
    X(double, viewport_height, 0,                                                                            \
      kept) /* "Size.Height Viewport"; not compared: already applied to height */                            \
    X(std::string, code_background, {}, compared) /* filled by the render tree for markdown nodes */

// The flat style record of one node. Numbers are doubles, flags bools, texts UTF-8 strings.
struct ComputedStyle {
#define LAYERS_STYLE_FIELD(type, name, initial, diff) type name = initial;
    LAYERS_COMPUTED_STYLE_FIELDS(LAYERS_STYLE_FIELD)
#undef LAYERS_STYLE_FIELD

    // Exact comparison: a NaN field never compares equal.
    bool operator==(const ComputedStyle&) const = default;
};

// The style of `layer` under the active states; the defaults without a layer.
ComputedStyle compute_style(const LLayer* layer, const std::vector<std::string>& states);
// Every attribute name compute_style reads from a layer (and from its "Border" child).
std::span<const std::string_view> style_attribute_names();

// With "Mobile" among the states, scales sizes that the Mobile state does not set explicitly.
void scale_for_mobile(ComputedStyle& style, const LLayer* layer, const std::vector<std::string>& states,
                      bool is_icon, double size_scale, double font_scale, double spacing_scale);

// "#aarrggbb" in lower-case hex, alpha first.
std::string format_color(const Color& color);

// "%f" without trailing zeros or point: 0.5 -> "0.5", 1 -> "1".
std::string format_number(double value);

}  // namespace Layers
