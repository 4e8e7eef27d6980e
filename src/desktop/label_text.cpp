#include "desktop/label_text.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace Pelora::Desktop {

int label_text_alignment(const QString& text, Qt::Alignment alignment, bool wrap)
{
    // A label keeps tab expansion and word wrap among its alignment bits and lays its text out in
    // the text's own direction.
    const int align = static_cast<int>(alignment) | Qt::TextExpandTabs | (wrap ? Qt::TextWordWrap : 0);
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    return static_cast<int>(QStyle::visualAlignment(direction, QFlag(align)));
}

QColor label_text_colour(const QString& color, double opacity, const QWidget* parent, const QWidget* label)
{
    QColor k = color.isEmpty() ? QColor() : QColor::fromString(color);
    if (opacity < 1 && !k.isValid())
        k = (parent ? parent->palette() : QApplication::palette(label)).color(QPalette::WindowText);
    if (k.isValid() && opacity < 1)
        k.setAlphaF(k.alphaF() * std::max(opacity, 0.0));
    return k;
}

QSize unwrapped_text_size(const QFontMetrics& metrics, const QString& text, int flags, int width)
{
    // Unwrapped, the text's layout does not depend on the width at all.
    return metrics.boundingRect(0, 0, width, 2000, flags, text).size();
}

void draw_label_text(QPainter& painter, const QWidget* widget, const QRect& rect, int alignment,
                     const QString& text, const QColor& colour)
{
    // The very calls a label makes for a plain text, with the colour put into a passing copy of
    // the palette instead of one of its own.
    QStyleOption option;
    option.initFrom(widget);
    if (colour.isValid())
        option.palette.setColor(QPalette::WindowText, colour);
    const int flags =
        alignment | (text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    widget->style()->drawItemText(&painter, rect, flags, option.palette, widget->isEnabled(), text,
                                  widget->foregroundRole());
}

}  // namespace Pelora::Desktop
