#pragma once

// Shapes and brushes shared by every widget that paints a node's background: rounded rectangles
// with independent corner radii and the vertical gradients of fill and border texts.

#include <QBrush>
#include <QGradientStops>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <string>

namespace Pelora::Desktop {

// A rectangle with the radii top-left, top-right, bottom-right, bottom-left. Radii are not clamped.
QPainterPath rounded_path(const QRectF& rect, double top_left, double top_right, double bottom_right,
                          double bottom_left);

// As rounded_path, but a corner whose radius is 0 or less stays square (no arc at all).
QPainterPath rounded_path_sparse(const QRectF& rect, double top_left, double top_right, double bottom_right,
                                 double bottom_left);

// "pos:colour,pos:colour,...": parts without ":" are skipped; the text's order is kept.
QGradientStops parse_gradient_stops(const QString& text);

// The brush of a fill or border text: a gradient text runs from the top of `rect` to its bottom,
// anything else is read as one colour. An empty text gives no brush (Qt::NoBrush).
QBrush fill_brush(const std::string& text, bool gradient, const QRectF& rect);

} // namespace Pelora::Desktop
