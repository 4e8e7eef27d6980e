#include "desktop/wrap_label.h"

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>

namespace Pelora::Desktop {

namespace {

// A text that lays out as one line wherever it fits: no breaks, tabs or separators, no spaces at
// either end (wrapping treats those differently) and no length variants.
bool plain_single_line(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x9c || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

}  // namespace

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
    const int flags = text_flags();
    if (measured.valid && measured.text == text() && measured.font == font() && measured.wrap == wordWrap() &&
        measured.margin == margin() && measured.margins == margins && measured.flags == flags &&
        measured.indent == indent() && measured.minimum_size == minimumSize() &&
        measured.maximum_width == maximumWidth())
        return;
    measured = Measures{true,          text(),         font(), wordWrap(), margin(), margins, flags, indent(),
                        minimumSize(), maximumWidth(), {},     {},         {},       {},      false};
}

int WrapLabel::text_flags() const
{
    // QLabel keeps tab expansion and word wrap among its alignment bits, lays its text out in the
    // text's own direction and leaves centring out while measuring.
    int align = static_cast<int>(alignment()) | Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    align = static_cast<int>(QStyle::visualAlignment(direction, QFlag(align)));
    return align & ~(Qt::AlignVCenter | Qt::AlignHCenter);
}

const TextShape* WrapLabel::one_shaping() const
{
    if (!measured.shape_known) {
        measured.shape_known = true;
        // The flags QLabel uses for a left-aligned wrapped text; any other alignment moves lines by
        // fractions of a pixel, which only Qt's own layout answers.
        constexpr int plain_flags = int(Qt::AlignLeft) | int(Qt::AlignAbsolute) | int(Qt::AlignTop) |
                                    int(Qt::TextExpandTabs) | int(Qt::TextWordWrap);
        const int flags = measured.flags;
        if ((flags & Qt::TextWordWrap) && (flags & ~plain_flags) == 0 && shapes_once(measured.text))
            measured.shape = shape_text(measured.text, measured.font);
    }
    return measured.shape ? &*measured.shape : nullptr;
}

QSize WrapLabel::whole_text_size(const QFontMetrics& metrics) const
{
    if (!measured.size.isValid()) {
        const TextShape* shape = one_shaping();
        measured.size = shape ? shape->natural : metrics.size(0, measured.text);
    }
    return measured.size;
}

QSize WrapLabel::text_bounds(const QFontMetrics& metrics, int width) const
{
    if (const TextShape* shape = one_shaping()) {
        if (width >= shape->natural.width() && shape->fits_at_natural)
            return shape->natural;
        if (width <= 0)
            return shape->at_zero;
        return metrics.boundingRect(0, 0, width, 2000, measured.flags, measured.text).size();
    }
    // Laid out at a width with room to spare, a single-line text is one line exactly as wide and
    // high as the whole unwrapped text; the spare room covers glyphs reaching past their advance.
    // Right or bottom alignment would move the text by fractions, so those are shaped as well.
    const int flags = measured.flags;
    if (plain_single_line(measured.text) && !(flags & (Qt::AlignRight | Qt::AlignBottom))) {
        const QSize whole = whole_text_size(metrics);
        const int spare = std::max(metrics.height(), metrics.maxWidth());
        if (width >= whole.width() + spare)
            return whole;
    }
    return metrics.boundingRect(0, 0, width, 2000, flags, measured.text).size();
}

QSize WrapLabel::size_for_width(int width) const
{
    // The same arithmetic as QLabel's own sizing of a plain text, with the text shaped less often.
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const QMargins m = measured.margins;
    const QSize contents_margin(m.left() + m.right(), m.top() + m.bottom());
    int hextra = 2 * margin();
    int vextra = hextra;
    const QFontMetrics metrics = fontMetrics();
    const int flags = measured.flags;
    int shift = indent();
    if (shift < 0 && frameWidth())
        shift = metrics.horizontalAdvance(u'x') - margin() * 2;
    if (shift > 0) {
        if (flags & (Qt::AlignLeft | Qt::AlignRight))
            hextra += shift;
        if (flags & (Qt::AlignTop | Qt::AlignBottom))
            vextra += shift;
    }
    const bool try_width = width < 0 && (flags & Qt::TextWordWrap);
    if (try_width)
        width = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
    else if (width < 0)
        width = 2000;
    width -= hextra + contents_margin.width();
    QSize bounds = text_bounds(metrics, width);
    if (try_width && bounds.height() < 4 * metrics.lineSpacing() && bounds.width() > width / 2)
        bounds = text_bounds(metrics, width / 2);
    if (try_width && bounds.height() < 2 * metrics.lineSpacing() && bounds.width() > width / 4)
        bounds = text_bounds(metrics, width / 4);
    return (QSize(bounds.width() + hextra, bounds.height() + vextra) + contents_margin)
        .expandedTo(minimumSize());
}

QSize WrapLabel::sizeHint() const
{
    if (!wordWrap())
        return QLabel::sizeHint();
    ensurePolished();
    refresh_measures();
    const QSize whole = whole_text_size(fontMetrics());
    const QMargins m = measured.margins;
    return {whole.width() + m.left() + m.right() + 2 * margin(),
            whole.height() + m.top() + m.bottom() + 2 * margin()};
}

QSize WrapLabel::minimumSizeHint() const
{
    // An empty label may not count as a text label to QLabel, which sizes it differently.
    if (!wordWrap() || text().isEmpty())
        return QLabel::minimumSizeHint();
    ensurePolished();
    refresh_measures();
    if (!measured.minimum_hint.isValid()) {
        // As QLabel has it: the widest word across, one line down unless its own choice is lower.
        QSize hint(size_for_width(0).width(), size_for_width(QWIDGETSIZE_MAX).height());
        // Wrapped into more lines a text is never lower than on one, unless lines overlap; so
        // the choice only needs measuring where Qt's own layout answers or the leading is negative.
        const TextShape* shape = one_shaping();
        if (!shape || shape->negative_leading) {
            const QSize chosen = size_for_width(-1);
            if (chosen.height() < hint.height())
                hint.setHeight(chosen.height());
        }
        measured.minimum_hint = hint;
    }
    return measured.minimum_hint;
}

int WrapLabel::heightForWidth(int width) const
{
    if (!wordWrap() || text().isEmpty())
        return QLabel::heightForWidth(width);
    refresh_measures();
    for (const auto& [w, h] : measured.heights)
        if (w == width)
            return h;
    const int height = size_for_width(width).height();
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
