#pragma once

// What a node's plain text label and a button's painted caption share: the alignment the text
// is laid out with, the colour it is painted in, its unwrapped size and the painting itself.
// Both must give the same pixels and sizes for the same text, font and colour.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

namespace Pelora::Desktop {

// A label's alignment bits with tab expansion and word wrap, turned into the text's own
// direction, as a label lays a plain text out.
int label_text_alignment(const QString& text, Qt::Alignment alignment, bool wrap);

// The colour a node's text paints in: its own colour (or, when faded without one, the window
// text of `parent`), with the opacity folded into its alpha. Invalid: the palette's own colour.
QColor label_text_colour(const QString& color, double opacity, const QWidget* parent, const QWidget* label);

// The bounding size of a text laid out with these flags at a width, as a label measures it
// (the font's metrics' boundingRect). Every label and caption showing the same text in the same
// font shares one measurement: a long list repeats its captions, badges and subtitles, and
// measuring each again was most of what sizing its labels cost.
QSize label_text_size(const QFont& font, const QString& text, int flags, int width);

// What a text's whole-text shaping gave (the label's own record of it), shared the same way.
struct TextMeasure {
    QSize size;
    QSize widest;
    int one_line_from = -1;
    bool one_line_lowest = false;
};
std::optional<TextMeasure> known_whole_text(const QString& text, const QFont& font);
void keep_whole_text(const QString& text, const QFont& font, const TextMeasure& measure);

// Paints a plain text into `rect` as a label in `widget` does: the widget's style, palette,
// enabled state and foreground role, with `colour` (when valid) as the window text.
void draw_label_text(QPainter& painter, const QWidget* widget, const QRect& rect, int alignment,
                     const QString& text, const QColor& colour);

}  // namespace Pelora::Desktop
