#pragma once

// The look of the scroll bars of a scrolling node: slim, without arrows, a rounded handle in the
// node's text colour at low alpha over a transparent groove, kept clear of the node's border and
// rounded corners, so that it follows the theme.

#include <QColor>
#include <QString>

#include "layers/style.h"

class QScrollArea;

namespace Pelora::Desktop {

// The node's text colour; without one, white over a dark fill, black over a light one, and grey
// over no fill at all.
QColor scroll_handle_color(const Layers::ComputedStyle& style);

// The style sheet of the bars of a node with that style.
QString scroll_bar_sheet(const Layers::ComputedStyle& style);

// Gives the area's bars the slim look for the node's style; does nothing when the colour and the
// node's shape are the ones the bars already have, so an update re-parses no style sheet.
void style_scroll_bars(QScrollArea* area, const Layers::ComputedStyle& style);

}  // namespace Pelora::Desktop
