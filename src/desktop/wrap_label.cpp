#include "desktop/wrap_label.h"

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
    apply_style_sheet();
}

void WrapLabel::set_opacity(double value)
{
    if (value == opacity)
        return;
    opacity = value;
    apply_style_sheet();
}

QSize WrapLabel::sizeHint() const
{
    if (!wordWrap())
        return QLabel::sizeHint();
    ensurePolished();
    const QSize text = fontMetrics().size(0, this->text());
    const QMargins m = contentsMargins();
    return {text.width() + m.left() + m.right() + 2 * margin(),
            text.height() + m.top() + m.bottom() + 2 * margin()};
}

void WrapLabel::apply_style_sheet()
{
    QString sheet = QStringLiteral("background: transparent;");
    QColor k = color.isEmpty() ? QColor() : QColor::fromString(color);
    if (opacity < 1 && !k.isValid())
        k = palette().color(QPalette::WindowText);
    if (k.isValid()) {
        if (opacity < 1)
            k.setAlphaF(k.alphaF() * std::max(opacity, 0.0));
        sheet += QStringLiteral(" color: ") + k.name(QColor::HexArgb) + u';';
    }
    // Re-applying an identical sheet would re-polish the label for nothing.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

}  // namespace Pelora::Desktop
