#include "desktop/scroll_bars.h"

#include <QScrollArea>
#include <QScrollBar>

#include "desktop/paths.h"

namespace Pelora::Desktop {

namespace {

// Alpha of the handle at rest and under the pointer or while dragged, as fractions of the
// colour's own alpha.
constexpr double rest_alpha = 0.35;
constexpr double active_alpha = 0.6;

// The property of the scroll area that remembers the handle colour its bars were given.
constexpr const char* handle_property = "pelora_scroll_handle";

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

} // namespace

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

QString scroll_bar_sheet(const QColor& color)
{
    // Zero-sized line buttons remove the arrows; the pages are the transparent groove.
    return QStringLiteral(
               "QScrollBar { background: transparent; border: none; margin: 0px; }"
               "QScrollBar:vertical { width: 10px; }"
               "QScrollBar:horizontal { height: 10px; }"
               "QScrollBar::handle { background: %1; border: none; border-radius: 3px; }"
               "QScrollBar::handle:vertical { min-height: 32px; margin: 2px 2px 2px 2px; }"
               "QScrollBar::handle:horizontal { min-width: 32px; margin: 2px 2px 2px 2px; }"
               "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
               "background: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(css_color(color, rest_alpha), css_color(color, active_alpha));
}

void style_scroll_bars(QScrollArea* area, const Layers::ComputedStyle& style)
{
    if (!area)
        return;
    const QColor color = scroll_handle_color(style);
    const QVariant applied = area->property(handle_property);
    if (applied.isValid() && applied.value<QColor>() == color)
        return;
    area->setProperty(handle_property, color);
    // On the bars themselves: a sheet on the area would put every widget of the content under
    // style sheet matching.
    const QString sheet = scroll_bar_sheet(color);
    if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        area->verticalScrollBar()->setStyleSheet(sheet);
    if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        area->horizontalScrollBar()->setStyleSheet(sheet);
}

} // namespace Pelora::Desktop
