#include "desktop/wrap_label.h"

#include <QApplication>
#include <QColor>
#include <QFontMetrics>

#include <algorithm>

namespace Pelora::Desktop {

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // Node texts are shown as written: a text that merely looks like markup (for example data
    // that arrived over the network) must not be rendered as rich text.
    setTextFormat(Qt::PlainText);
    setText(text);
}

void WrapLabel::set_color(const QString& value)
{
    color = value;
    apply_colour();
}

void WrapLabel::set_opacity(double value)
{
    if (value == opacity)
        return;
    opacity = value;
    apply_colour();
}

void WrapLabel::refresh_measures() const
{
    // Layouts ask for hints many times per pass (a scroll area alternates two widths); measuring
    // the text again each time dominated building and updating long lists.
    const QMargins margins = contentsMargins();
    if (measured.valid && measured.text == text() && measured.font == font() && measured.wrap == wordWrap() &&
        measured.margin == margin() && measured.margins == margins)
        return;
    measured = Measures{true, text(), font(), wordWrap(), margin(), margins, {}, {}};
}

QSize WrapLabel::sizeHint() const
{
    if (!wordWrap())
        return QLabel::sizeHint();
    ensurePolished();
    refresh_measures();
    if (!measured.size.isValid())
        measured.size = fontMetrics().size(0, measured.text);
    const QMargins m = measured.margins;
    return {measured.size.width() + m.left() + m.right() + 2 * margin(),
            measured.size.height() + m.top() + m.bottom() + 2 * margin()};
}

int WrapLabel::heightForWidth(int width) const
{
    refresh_measures();
    for (const auto& [w, h] : measured.heights)
        if (w == width)
            return h;
    const int height = QLabel::heightForWidth(width);
    if (measured.heights.size() >= 4)
        measured.heights.erase(measured.heights.begin());
    measured.heights.emplace_back(width, height);
    return height;
}

void WrapLabel::apply_colour()
{
    // The colour goes into the palette rather than a style sheet: a style sheet per label makes
    // Qt parse, match and re-polish for every text, which dominated building long lists. The
    // label paints no background of its own either way.
    QColor k = color.isEmpty() ? QColor() : QColor::fromString(color);
    if (opacity < 1 && !k.isValid()) {
        const QWidget* parent = parentWidget();
        k = (parent ? parent->palette() : QApplication::palette(this)).color(QPalette::WindowText);
    }
    if (k.isValid() && opacity < 1)
        k.setAlphaF(k.alphaF() * std::max(opacity, 0.0));
    if (k == applied)
        return;
    applied = k;
    if (!k.isValid()) {
        // An empty palette inherits everything, the text colour included.
        setPalette(QPalette());
        return;
    }
    QPalette own = palette();
    own.setColor(QPalette::WindowText, k);
    setPalette(own);
}

}  // namespace Pelora::Desktop
