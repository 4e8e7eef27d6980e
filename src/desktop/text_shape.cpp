#include "desktop/text_shape.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Pelora::Desktop {

namespace {

// Letters and punctuation of left-to-right scripts that shape without context: Latin, Greek,
// Cyrillic and Armenian, the dashes, quotes and other visible general punctuation, and currency
// signs. Controls, spaces of other widths, direction marks and everything else go to Qt.
bool shapes_alone(char16_t u)
{
    if (u < 0x590)
        return u >= 0x20 && !(u >= 0x7f && u <= 0x9f) && u != 0xad;
    return (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205e) || (u >= 0x20a0 && u <= 0x20cf);
}

}  // namespace

bool shapes_once(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        if (!shapes_alone(c.unicode()))
            return false;
    }
    return true;
}

TextShape shape_text(const QString& text, const QFont& font)
{
    // The layout QFontMetrics makes for these texts: word wrap, left to right, lines placed on
    // whole pixels with the font's leading between them. One layout pass keeps its shaped glyphs,
    // so the text is laid out at width 0 and then the first line again at two more widths, all
    // from one shaping. Width 0 comes first: a line laid out again keeps the tallest glyph it has
    // held, and the whole text holds every glyph of the first line anyway.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(0);
    const qreal leading = QFontMetricsF(font).leading();
    qreal widest = first.naturalTextWidth();
    qreal height = first.ascent() + first.descent();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0);
        widest = std::max(widest, line.naturalTextWidth());
        height = std::ceil(height + leading) + line.ascent() + line.descent();
    }
    TextShape shape;
    shape.at_zero = QSize(int(std::ceil(widest)), int(std::ceil(height)));
    shape.negative_leading = leading < 0;

    first.setLineWidth(0x01000000);
    shape.natural = QSize(int(std::ceil(first.naturalTextWidth())), int(std::ceil(first.height())));
    first.setLineWidth(shape.natural.width());
    shape.fits_at_natural = first.textLength() == text.size();
    layout.endLayout();
    return shape;
}

}  // namespace Pelora::Desktop
