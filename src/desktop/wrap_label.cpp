#include "desktop/wrap_label.h"

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "desktop/label_text.h"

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
    measured = Measures{};
    measured.valid = true;
    measured.text = text();
    measured.font = font();
    measured.wrap = wordWrap();
    measured.margin = margin();
    measured.margins = margins;
    measured.flags = flags;
    measured.indent = indent();
    measured.minimum_size = minimumSize();
    measured.maximum_width = maximumWidth();
}

int WrapLabel::text_alignment() const
{
    return label_text_alignment(text(), alignment(), wordWrap());
}

int WrapLabel::text_flags() const
{
    // Centring is left out while measuring.
    return text_alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter);
}

bool WrapLabel::shapes_once() const
{
    // A text that needs no rewriting before layout (no tabs, breaks or length variants), laid out
    // left to right and measured from the left: there Qt's own measuring is a plain layout loop.
    const int flags = measured.flags;
    return plain_single_line(measured.text) &&
           !(flags & (Qt::AlignRight | Qt::AlignBottom | Qt::AlignJustify)) &&
           QGuiApplication::layoutDirection() == Qt::LeftToRight;
}

void WrapLabel::shape_whole() const
{
    if (measured.shaped)
        return;
    measured.shaped = true;
    if (const std::optional<TextMeasure> known = known_whole_text(measured.text, measured.font)) {
        measured.size = known->size;
        measured.widest = known->widest;
        measured.one_line_from = known->one_line_from;
        measured.one_line_lowest = known->one_line_lowest;
        return;
    }
    shape_whole_now();
    keep_whole_text(measured.text, measured.font,
                    {measured.size, measured.widest, measured.one_line_from, measured.one_line_lowest});
}

void WrapLabel::shape_whole_now() const
{
    // Each QFontMetrics call shapes the text anew, and so does every new layout pass; the
    // unwrapped size, the widest word and the height at a width were three shapings per label.
    // Here the text is laid out once as Qt's measuring does it (at no width: the widest word),
    // and then its first line alone is laid out again at other widths from the same glyphs.
    QTextLayout layout(measured.text, measured.font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(measured.font).leading();
    // With no negative leading each further line adds at least its own height.
    measured.one_line_lowest = leading >= 0;
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    measured.widest = QRectF(0, 0, width, height).toAlignedRect().size();

    // One line as long as Qt's measuring makes an unwrapped one: the whole text.
    QTextLine first = layout.lineAt(0);
    const auto one_line = [&](qreal line_width) {
        first.setLineWidth(line_width);
        if (first.textStart() != 0 || first.textLength() != measured.text.size())
            return QSize();
        return QRectF(0, 0, first.naturalTextWidth(), first.height()).toAlignedRect().size();
    };
    measured.size = one_line(0x01000000);
    if (!measured.size.isValid()) {
        measured.size = QFontMetrics(measured.font).size(0, measured.text);
        return;
    }
    // Fitting on one line at a width, the text fits at every wider one.
    if (one_line(measured.size.width()) == measured.size)
        measured.one_line_from = measured.size.width();
}

QSize WrapLabel::whole_size(const QFontMetrics& metrics) const
{
    // Layouts ask for the size hint many times; the text is scanned once per measured text.
    if (measured.size.isValid())
        return measured.size;
    if (shapes_once())
        shape_whole();
    else
        measured.size = metrics.size(0, measured.text);
    return measured.size;
}

QSize WrapLabel::text_bounds(const QFontMetrics& metrics, int width) const
{
    // Unwrapped, the text's layout does not depend on the width at all.
    if (!(measured.flags & Qt::TextWordWrap))
        return label_text_size(measured.font, measured.text, measured.flags, width);
    // Laid out at a width with room to spare, a single-line text is one line exactly as wide and
    // high as the whole unwrapped text; the spare room covers glyphs reaching past their advance.
    // Right or bottom alignment would move the text by fractions, so those are shaped as well.
    const int flags = measured.flags;
    if (plain_single_line(measured.text) && !(flags & (Qt::AlignRight | Qt::AlignBottom))) {
        if (shapes_once()) {
            shape_whole();
            // Qt lays a text out at no width at all for any width up to 0.
            if (width <= 0)
                return measured.widest;
            if (measured.one_line_from >= 0 && width >= measured.one_line_from)
                return measured.size;
        }
        const QSize whole = whole_size(metrics);
        const int spare = std::max(metrics.height(), metrics.maxWidth());
        if (width >= whole.width() + spare)
            return whole;
    }
    return label_text_size(measured.font, measured.text, flags, width);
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

bool WrapLabel::unwrapped_hint_applies() const
{
    // QLabel measures such a text with its font metrics and no text document; right or bottom
    // alignment could move it by fractions, and an empty label may not be a text label to QLabel.
    constexpr Qt::TextInteractionFlags selecting =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return !wordWrap() && !text().isEmpty() && textFormat() == Qt::PlainText &&
           !(textInteractionFlags() & selecting) && focusPolicy() == Qt::NoFocus && !buddy() &&
           !(text_flags() & (Qt::AlignRight | Qt::AlignBottom | Qt::AlignJustify));
}

QSize WrapLabel::unwrapped_hint() const
{
    // QLabel measures an unwrapped text three times (its own choice, at no width, at the largest
    // width) and the three agree, since the width moves nothing; a button caption of a long list
    // was shaped three times for one answer.
    ensurePolished();
    refresh_measures();
    if (!measured.minimum_hint.isValid())
        measured.minimum_hint = size_for_width(-1);
    return measured.minimum_hint;
}

QSize WrapLabel::sizeHint() const
{
    if (!wordWrap())
        return unwrapped_hint_applies() ? unwrapped_hint() : QLabel::sizeHint();
    ensurePolished();
    refresh_measures();
    const QSize whole = whole_size(fontMetrics());
    const QMargins m = measured.margins;
    return {whole.width() + m.left() + m.right() + 2 * margin(),
            whole.height() + m.top() + m.bottom() + 2 * margin()};
}

QSize WrapLabel::minimumSizeHint() const
{
    // An empty label may not count as a text label to QLabel, which sizes it differently.
    if (!wordWrap())
        return unwrapped_hint_applies() ? unwrapped_hint() : QLabel::minimumSizeHint();
    if (text().isEmpty())
        return QLabel::minimumSizeHint();
    ensurePolished();
    refresh_measures();
    if (!measured.minimum_hint.isValid()) {
        // As QLabel has it: the widest word across, one line down unless its own choice is lower.
        QSize hint(size_for_width(0).width(), size_for_width(QWIDGETSIZE_MAX).height());
        // A text that lies on one line at the largest width is nowhere lower when lines do not
        // overlap, so its own choice (often a wrapped layout, shaped anew) need not be made.
        const bool lowest_on_one_line =
            shapes_once() && measured.shaped && measured.one_line_from >= 0 && measured.one_line_lowest;
        if (!lowest_on_one_line) {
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

QColor WrapLabel::text_colour() const
{
    return applied.isValid() && !palette_holds_colour ? applied : palette().color(QPalette::WindowText);
}

void WrapLabel::apply_colour()
{
    const QColor k = label_text_colour(color, opacity, parentWidget(), this);
    if (k == applied)
        return;
    applied = k;
    if (palette_holds_colour) {
        write_palette();
        return;
    }
    // The label paints the colour itself: a palette of its own made Qt keep a whole palette
    // record per label (about half a kilobyte), however many labels shared one colour.
    update();
}

void WrapLabel::write_palette()
{
    // The colour goes into the palette rather than a style sheet: a style sheet per label makes
    // Qt parse, match and re-polish for every text, which dominated building long lists.
    if (!applied.isValid()) {
        // An empty palette inherits everything, the text colour included.
        setPalette(QPalette());
        return;
    }
    QPalette own = palette();
    own.setColor(QPalette::WindowText, applied);
    setPalette(own);
}

bool WrapLabel::paints_itself() const
{
    // Anything else goes through a text document (rich text, selection, or any focus at all),
    // mnemonics, a frame drawn from the palette or style sheet colours, which only QLabel
    // reproduces.
    constexpr Qt::TextInteractionFlags selecting =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return textFormat() == Qt::PlainText && !(textInteractionFlags() & selecting) &&
           focusPolicy() == Qt::NoFocus && !buddy() && frameShape() == QFrame::NoFrame &&
           !style()->inherits("QStyleSheetStyle");
}

QRect WrapLabel::text_rect() const
{
    const int m = margin();
    QRect rect = contentsRect().adjusted(m, m, -m, -m);
    // Without a frame a negative indent means none.
    const int shift = indent();
    if (shift > 0) {
        const int align = text_alignment();
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + shift);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - shift);
        if (align & Qt::AlignTop)
            rect.setTop(rect.top() + shift);
        if (align & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - shift);
    }
    return rect;
}

void WrapLabel::paintEvent(QPaintEvent* event)
{
    // Without a colour of its own the palette already holds the right one; an empty text paints
    // nothing either way.
    if (!applied.isValid() || palette_holds_colour || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    if (!paints_itself()) {
        palette_holds_colour = true;
        write_palette();
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    draw_label_text(painter, this, text_rect(), text_alignment(), text(), applied);
}

}  // namespace Pelora::Desktop
