#pragma once

// Shapes and brushes shared by every widget that paints a node's background: rounded rectangles
// with independent corner radii and the vertical gradients of fill and border texts.

#include <QBrush>
#include <QGradientStops>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <string>

#include "layers/style.h"

class QPainter;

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

// Clips `painter` to the style's rounded corners on `rect` and fills that shape with the style's
// fill, if any: the background every media-like widget draws first.
void paint_rounded_background(QPainter& painter, const QRectF& rect, const Layers::ComputedStyle& style);

}  // namespace Pelora::Desktop
