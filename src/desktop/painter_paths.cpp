/*
 * Builds rounded outlines and fill brushes from style values, and joins the two to paint a node's
 * background. Both public path functions share one corner builder and differ only in whether
 * zero-radius corners still issue an arc call. paint_rounded_background uses a single outline as
 * both clip and fill, so the background and later drawing end at the same edge.
 */
#include "desktop/painter_paths.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

namespace Pelora::Desktop {

namespace {

// Radii are taken as given, so two neighbouring ones must fit along their side together: with 10
// and 10 on a width of 15 the top edge would run backwards, from 10 to 5.
QPainterPath corner_path(const QRectF& r, double tl, double tr, double br, double bl, bool sparse)
{
    // An arc is left out only in the sparse form; QPainterPath itself skips arcs of empty squares.
    auto arc = [sparse](double radius) { return !sparse || radius > 0; };
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Qt measures angles counter-clockwise from three o'clock, so a sweep of -90 turns clockwise,
    // the way the outline runs. With the right edge at 100, the top at 0 and a radius of 10, the
    // arc's square starts at x 80 and the arc leads from (90, 0) to (100, 10).
    if (arc(tr))
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (arc(br))
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (arc(bl))
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (arc(tl))
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

}  // namespace

QPainterPath rounded_path(const QRectF& rect, double top_left, double top_right, double bottom_right,
                          double bottom_left)
{
    return corner_path(rect, top_left, top_right, bottom_right, bottom_left, false);
}

QPainterPath rounded_path_sparse(const QRectF& rect, double top_left, double top_right, double bottom_right,
                                 double bottom_left)
{
    return corner_path(rect, top_left, top_right, bottom_right, bottom_left, true);
}

QGradientStops parse_gradient_stops(const QString& text)
{
    QGradientStops stops;
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // "0:red,1:blue" gives two stops. An entry without a colon is dropped, and a position that
        // is not a number reads as 0.
        const qsizetype colon = part.indexOf(u':');
        if (colon < 0)
            continue;
        // QString::toDouble reads the C locale, so "0.5" means the same everywhere.
        const double position = part.left(colon).toDouble();
        stops.append({position, QColor::fromString(part.mid(colon + 1).trimmed())});
    }
    return stops;
}

QBrush fill_brush(const std::string& text, bool gradient, const QRectF& rect)
{
    if (text.empty())
        return QBrush(Qt::NoBrush);
    if (gradient) {
        // The gradient runs straight down between the rectangle's own edges, so `rect` has to be
        // in the coordinates of the shape being filled.
        QLinearGradient linear(rect.topLeft(), rect.bottomLeft());
        linear.setStops(parse_gradient_stops(QString::fromStdString(text)));
        return QBrush(linear);
    }
    return QBrush(QColor::fromString(QString::fromStdString(text)));
}

void paint_rounded_background(QPainter& painter, const QRectF& rect, const Layers::ComputedStyle& style)
{
    const QPainterPath clip = rounded_path(rect, style.radius_top_left, style.radius_top_right,
                                           style.radius_bottom_right, style.radius_bottom_left);
    // Replaces any clip the painter had and is left in place on return. It is set even when there
    // is no fill, so content drawn afterwards is still rounded.
    painter.setClipPath(clip, Qt::ReplaceClip);
    if (!style.fill.empty())
        painter.fillPath(clip, fill_brush(style.fill, style.fill_gradient, rect));
}

}  // namespace Pelora::Desktop
