#include "desktop/scroll_bars.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "desktop/painter_paths.h"

namespace Pelora::Desktop {

namespace {

// Alpha of the handle at rest and under the pointer or while dragged, as fractions of the
// colour's own alpha.
constexpr double rest_alpha = 0.35;
constexpr double active_alpha = 0.6;
// The bar's breadth without the border, and the handle's gap to either side of it.
constexpr int bar_breadth = 10;
constexpr int handle_gap = 2;

// The property of the scroll area that remembers what its bars were styled for.
constexpr const char* applied_property = "pelora_scroll_bars";

QString css_color(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The colour a fill text shows first: a solid colour, or a gradient's first stop.
QColor first_fill_color(const Layers::ComputedStyle& style)
{
    if (style.fill.empty())
        return {};
    const QString text = QString::fromStdString(style.fill);
    if (!style.fill_gradient)
        return QColor::fromString(text);
    const QGradientStops stops = parse_gradient_stops(text);
    return stops.isEmpty() ? QColor() : stops.front().second;
}

// How far the handle's end stays from a corner of that radius, so that it does not stick out of
// the rounding: where the corner's arc is the handle's gap away from the edge.
int corner_inset(double radius, int border)
{
    int inset = handle_gap;
    if (radius > 1)
        inset = std::max(inset, static_cast<int>(std::ceil(radius - std::sqrt(4 * radius - 4))));
    return inset + border;
}

// What a sheet is made from; the same inputs give the same sheet.
struct BarInputs {
    QColor color;
    int border = 0;
    int top = 0, bottom = 0;  // ends of the vertical bar's handle
    int left = 0, right = 0;  // ends of the horizontal bar's handle

    QString key() const
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(color.name(QColor::HexArgb))
            .arg(border)
            .arg(top)
            .arg(bottom)
            .arg(left)
            .arg(right);
    }
};

BarInputs inputs_for(const Layers::ComputedStyle& style)
{
    BarInputs in;
    in.color = scroll_handle_color(style);
    in.border = std::max(static_cast<int>(style.border_thickness), 0);
    in.top = corner_inset(style.radius_top_right, in.border);
    in.bottom = corner_inset(style.radius_bottom_right, in.border);
    in.left = corner_inset(style.radius_bottom_left, in.border);
    in.right = corner_inset(style.radius_bottom_right, in.border);
    return in;
}

QString sheet_for(const BarInputs& in)
{
    // Zero-sized line buttons remove the arrows; the pages are the transparent groove. The bars
    // lie over the node's border, so the handle keeps clear of it on the outer side.
    const int breadth = bar_breadth + in.border;
    const int outer_gap = handle_gap + in.border;
    return QStringLiteral("QScrollBar { background: transparent; border: none; margin: 0px; }"
                          "QScrollBar:vertical { width: %1px; }"
                          "QScrollBar:horizontal { height: %1px; }"
                          "QScrollBar::handle { background: %2; border: none; border-radius: 3px; }"
                          "QScrollBar::handle:vertical { min-height: 32px; margin: %4px %5px %6px %3px; }"
                          "QScrollBar::handle:horizontal { min-width: 32px; margin: %3px %8px %5px %7px; }"
                          "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %9; }"
                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; "
                          "border: none; background: none; }"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(breadth)
        .arg(css_color(in.color, rest_alpha))
        .arg(handle_gap)
        .arg(in.top)
        .arg(outer_gap)
        .arg(in.bottom)
        .arg(in.left)
        .arg(in.right)
        .arg(css_color(in.color, active_alpha));
}

}  // namespace

QColor scroll_handle_color(const Layers::ComputedStyle& style)
{
    const QColor text = QColor::fromString(QString::fromStdString(style.text_color));
    if (!style.text_color.empty() && text.isValid())
        return text;
    const QColor fill = first_fill_color(style);
    if (!fill.isValid() || fill.alpha() == 0)
        return QColor(128, 128, 128);
    return fill.lightnessF() < 0.5 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QString scroll_bar_sheet(const Layers::ComputedStyle& style)
{
    return sheet_for(inputs_for(style));
}

void style_scroll_bars(QScrollArea* area, const Layers::ComputedStyle& style)
{
    if (!area)
        return;
    const BarInputs in = inputs_for(style);
    const QString key = in.key();
    if (area->property(applied_property).toString() == key)
        return;
    area->setProperty(applied_property, key);
    // On the bars themselves: a sheet on the area would put every widget of the content under
    // style sheet matching.
    const QString sheet = sheet_for(in);
    if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        area->verticalScrollBar()->setStyleSheet(sheet);
    if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        area->horizontalScrollBar()->setStyleSheet(sheet);
}

}  // namespace Pelora::Desktop
