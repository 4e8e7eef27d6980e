#pragma once

// The ring a focused button or check box draws along its own outline. Its colour comes from the
// node's text colour, which the theme chooses to stand out on the node's surface; when the
// node's own fill would swallow it anyway, black or white takes its place.

#include <QColor>
#include <QPalette>
#include <QRectF>

#include "layers/style.h"

class QPainter;

namespace Pelora::Desktop {

// Stroke width of the ring, and the gap between it and the box's border, in pixels.
constexpr double focus_ring_width = 2.0;
constexpr double focus_ring_gap = 2.0;

// WCAG contrast ratio of two opaque colours, from 1 (same luminance) to 21 (black on white).
double contrast_ratio(const QColor& a, const QColor& b);

// The colour a fill text shows behind the ring: a solid colour, or the first stop of a gradient;
// invalid when the fill is empty or mostly transparent, so that the surface underneath decides.
QColor surface_color(const Layers::ComputedStyle& style);

// The text colour (the palette's window text without one), opaque; black or white instead when
// it would not reach a contrast of 3 against the node's own surface.
QColor focus_ring_color(const Layers::ComputedStyle& style, const QPalette& palette);

// Strokes the ring inside `rect`, a gap within the border, its corners following the style's radii.
void paint_focus_ring(QPainter& painter, const QRectF& rect, const Layers::ComputedStyle& style,
                      const QColor& color);

}  // namespace Pelora::Desktop
