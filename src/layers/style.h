#pragma once

#include "layers/syntax.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Layers {

class LLayer;

// The flat style record of one node. Numbers are doubles, flags bools, texts UTF-8 strings.
struct ComputedStyle {
    std::string fill;  // "Fill", or a gradient text "pos:colour,pos:colour"
    bool fill_gradient = false;
    std::string border_fill;  // "Fill" of the child layer "Border"
    bool border_gradient = false;
    double border_thickness = 0;  // "Thickness" of the child layer "Border"
    double radius_top_left = 0;   // "Corner Radii.Top Left"
    double radius_top_right = 0;
    double radius_bottom_left = 0;
    double radius_bottom_right = 0;
    std::string text_color;  // "Text Color"
    double margin_left = 0;  // "Margins.Left" ...
    double margin_top = 0;
    double margin_right = 0;
    double margin_bottom = 0;
    double padding_left = 0;  // "Padding.Left" ...
    double padding_top = 0;
    double padding_right = 0;
    double padding_bottom = 0;
    std::string font_family;      // "Font.Family"
    double font_size = 0;         // "Font.Size"
    double font_weight = 0;       // "Font.Weight"
    std::string direction;        // "Layout.Direction"
    std::string align;            // "Layout.Align"
    std::string justify;          // "Layout.Justify"
    std::string scroll;           // "Layout.Scroll"
    double spacing = 0;           // "Layout.Spacing"
    double grow = 0;              // "Layout.Grow"
    double shrink = -1;           // "Layout.Shrink"
    double width = 0;             // "Size.Width"
    double height = 0;            // "Size.Height"
    double max_width = 0;         // "Size.Max Width"
    double aspect_ratio = 0;      // "Aspect Ratio"
    double opacity = 1;           // "Opacity"
    bool visible = true;          // "Visible"
    bool collapsed = false;       // "Collapsed"
    double offset_x = 0;          // "Transform.Offset X"
    double offset_y = 0;          // "Transform.Offset Y"
    double rotation = 0;          // "Transform.Rotation"
    std::string intent;           // "Intent"
    std::string overlay;          // "Overlay"
    bool secret = false;          // "Secret"
    bool multiline = false;       // "Multiline"
    bool read_only = false;       // "Read Only"
    bool wrap = true;             // "Wrap"
    std::string fit;              // "Fit"
    bool autoplay = false;        // "Autoplay"
    bool loop = false;            // "Loop"
    bool muted = false;           // "Muted"
    bool controls = false;        // "Controls"
    std::string text;             // "Text"
    std::string placeholder;      // "Placeholder"
    std::string source;           // "Source"
    std::string resolved_source;  // copy of source; the render tree may replace it
    std::string data;             // "Data"
    std::string href;             // "Href"
    std::string tag;              // "Tag"
    std::string anchor;           // "Anchor"
    std::string bind;             // "Bind"
    double viewport_height = 0;   // "Size.Height Viewport"
    std::string code_background;  // filled by the render tree for markdown nodes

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
