#pragma once

// What a node's plain text label and a button's painted caption share: the alignment the text
// is laid out with, the colour it is painted in, its unwrapped size and the painting itself.
// Both must give the same pixels and sizes for the same text, font and colour.

#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace Pelora::Desktop {

// A label's alignment bits with tab expansion and word wrap, turned into the text's own
// direction, as a label lays a plain text out.
int label_text_alignment(const QString& text, Qt::Alignment alignment, bool wrap);

// The colour a node's text paints in: its own colour (or, when faded without one, the window
// text of `parent`), with the opacity folded into its alpha. Invalid: the palette's own colour.
QColor label_text_colour(const QString& color, double opacity, const QWidget* parent, const QWidget* label);

// The size of an unwrapped text laid out with these flags, as a label measures it.
QSize unwrapped_text_size(const QFontMetrics& metrics, const QString& text, int flags, int width);

// Paints a plain text into `rect` as a label in `widget` does: the widget's style, palette,
// enabled state and foreground role, with `colour` (when valid) as the window text.
void draw_label_text(QPainter& painter, const QWidget* widget, const QRect& rect, int alignment,
                     const QString& text, const QColor& colour);

}  // namespace Pelora::Desktop
