#pragma once

// What a wrapping label needs to know about a one-line text, from a single shaping. Shaping is
// most of the cost of measuring a label, and Qt shapes again for every width it is asked about;
// a label asks for its whole width, its narrowest width and the height at its own width.

#include <QFont>
#include <QSize>
#include <QString>

namespace Pelora::Desktop {

struct TextShape {
    // The whole text on one line, as QFontMetrics::size(0, text) gives it.
    QSize natural;
    // Whether the whole text still fits on one line when wrapped at natural.width().
    bool fits_at_natural = false;
    // The text wrapped at width 0 (one break opportunity per line), as
    // QFontMetrics::boundingRect(0, 0, 0, h, Qt::TextWordWrap, text) gives it.
    QSize at_zero;
    // The font puts its lines closer than their height, so that more lines may take less room.
    bool negative_leading = false;
};

// Whether shape_text measures `text` exactly as QFontMetrics does for a left- and top-aligned
// word-wrapped layout: one paragraph of left-to-right scripts, no control characters, no soft
// hyphens and no spaces at either end.
bool shapes_once(const QString& text);

TextShape shape_text(const QString& text, const QFont& font);

}  // namespace Pelora::Desktop
