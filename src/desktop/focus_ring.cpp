/*
 * Picks a focus ring colour that can be read against a box's own fill and strokes the ring inside
 * the box. The colour choice reduces the fill to one opaque surface colour, then compares relative
 * luminances. Painting takes the finished colour as an argument, so it needs only the style's
 * border and radii.
 */
#include "desktop/focus_ring.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "desktop/painter_paths.h"

namespace Pelora::Desktop {

namespace {

constexpr double readable_contrast = 3.0;

double channel_luminance(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    return 0.2126 * channel_luminance(color.redF()) + 0.7152 * channel_luminance(color.greenF()) +
           0.0722 * channel_luminance(color.blueF());
}

}  // namespace

double contrast_ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The larger luminance goes on top, so argument order does not matter and the result is at
    // least 1. The 0.05 keeps the divisor above zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor surface_color(const Layers::ComputedStyle& style)
{
    if (style.fill.empty())
        return {};
    // Stays invalid when a gradient yields no stops, which the check below turns into "no
    // surface".
    QColor color;
    if (style.fill_gradient) {
        const QGradientStops stops = parse_gradient_stops(QString::fromStdString(style.fill));
        if (!stops.isEmpty())
            color = stops.first().second;
    } else {
        color = QColor::fromString(QString::fromStdString(style.fill));
    }
    // A faint tint lets the surface below show through; that surface is what the ring meets.
    if (!color.isValid() || color.alphaF() < 0.5f)
        return {};
    color.setAlpha(255);
    return color;
}

QColor focus_ring_color(const Layers::ComputedStyle& style, const QPalette& palette)
{
    QColor ink = QColor::fromString(QString::fromStdString(style.text_color));
    if (!ink.isValid())
        ink = palette.color(QPalette::WindowText);
    ink.setAlpha(255);
    const QColor surface = surface_color(style);
    if (!surface.isValid() || contrast_ratio(ink, surface) >= readable_contrast)
        return ink;
    const QColor black(Qt::black), white(Qt::white);
    // The contrasts with black and white multiply to 21 for an opaque surface, so the better one
    // is at least about 4.58 and clears the threshold of 3.
    return contrast_ratio(black, surface) >= contrast_ratio(white, surface) ? black : white;
}

void paint_focus_ring(QPainter& painter, const QRectF& rect, const Layers::ComputedStyle& style,
                      const QColor& color)
{
    // The ring runs a small gap inside the box's border, parallel to its corners: drawn there it
    // is seen against the box's own surface, whatever the surface around the box is.
    const double inset = std::max(style.border_thickness, 0.0) + focus_ring_gap + focus_ring_width / 2;
    // The inset runs to the middle of the stroke: a border of 1 gives 1 + 2 + 1 = 4, so the ring
    // covers 3 to 5 pixels in from the edge.
    const QRectF ring = rect.adjusted(inset, inset, -inset, -inset);
    // Less radius remains further in: with an inset of 4, a radius of 10 becomes 6 and a radius of
    // 3 becomes a square corner.
    auto inner = [inset](double radius) { return std::max(radius - inset, 0.0); };
    const QPainterPath path =
        rounded_path_sparse(ring, inner(style.radius_top_left), inner(style.radius_top_right),
                            inner(style.radius_bottom_right), inner(style.radius_bottom_left));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, focus_ring_width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(path);
    painter.restore();
}

}  // namespace Pelora::Desktop
