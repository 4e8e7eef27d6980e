// Recolouring of monochrome SVG icons to the interface's text colour, as a text rewrite.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <string>

namespace Pelora {

// Fills of path, circle, rect and ellipse start tags become the colour, and the stops of gradients
// those shapes fill with; elements listed in an exclude comment keep theirs. An empty colour
// leaves the text as it is. Returns UTF-8 ready for QSvgRenderer::load.
QByteArray recolor_svg(const QString& svg_text, const std::string& color);

// The stop colours of the gradients named in gradient_ids become the colour; others stay.
QString recolor_gradients(const QString& text, const QSet<QString>& gradient_ids, const std::string& color);

// The colour as written into the SVG: the style system's "#aarrggbb" becomes "#rrggbb", which
// Qt's SVG renderer reads (it takes eight hex digits for black); any other text is kept.
QString svg_color_text(const std::string& color);

}  // namespace Pelora
