/*
 * Markdown goes through a scratch document into HTML, where code and links are recoloured as plain
 * text, and the result becomes the browser's document. Both a new style and a new text end in
 * render, which replaces the document, moves the list markers into a private property and then
 * sets the widget's height to the document's. Painting lets the browser draw first and then adds
 * the markers from that property. The text, both colours and the document's default font are the
 * state that render reads, so they must be set before it runs.
 */
#include "desktop/markdown_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Pelora::Desktop {

namespace {

constexpr auto default_text_color = "#e3e3e3";
constexpr auto default_code_background = "#2f3136";
constexpr int default_pixel_size = 15;
// Where a list keeps the marker style that Qt no longer draws.
constexpr int marker_style_property = QTextFormat::UserProperty + 1;

}  // namespace

MarkdownWidget::MarkdownWidget(const Layers::ComputedStyle& style, QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setOpenExternalLinks(true);
    setStyleSheet("QTextBrowser { background: transparent; border: 0; }");
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without the document's own margin the text lines up with the texts around it, as a label's
    // would.
    document()->setDocumentMargin(0);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fit_height(); });
    // This already renders once, with empty text. A first set_text with an empty string therefore
    // finds nothing changed and returns early.
    apply_style(style);
}

void MarkdownWidget::apply_style(const Layers::ComputedStyle& style)
{
    // The string serves both as a QColor name for the palette and markers and as CSS text in
    // render, so it must be valid as both.
    text_color =
        style.text_color.empty() ? QString(default_text_color) : QString::fromStdString(style.text_color);
    code_background = style.code_background.empty() ? QString(default_code_background)
                                                    : QString::fromStdString(style.code_background);

    QPalette colors = palette();
    const QColor text = QColor::fromString(text_color);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Text, text);
        colors.setColor(group, QPalette::Link, text);
        colors.setColor(group, QPalette::LinkVisited, text);
        colors.setColor(group, QPalette::Base, Qt::transparent);
    }
    setPalette(colors);

    QFont font = this->font();
    font.setPixelSize(style.font_size > 0 ? static_cast<int>(style.font_size) : default_pixel_size);
    // Must come before render, which copies this font into its scratch document.
    document()->setDefaultFont(font);
    // Needed even when the text is unchanged, because the colours are written into the HTML
    // itself.
    render();
}

void MarkdownWidget::set_text(const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (value == markdown)
        return;
    markdown = value;
    render();
}

void MarkdownWidget::render()
{
    QTextDocument converter;
    // The HTML's body carries the converter's default font, which would override the node's size.
    converter.setDefaultFont(document()->defaultFont());
    // Inside one edit block the importer's cursor stops re-measuring the whole paragraph after
    // every span, which made long paragraphs take quadratic time; the result is the same.
    QTextCursor batch(&converter);
    batch.beginEditBlock();
    converter.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    batch.endEditBlock();
    QString html = converter.toHtml();
    // The converter marks code by its font and links by a fixed blue; both become the node's.
    html.replace("font-family:'monospace';",
                 "font-family:'monospace'; background-color:" + code_background + ";");
    html.replace("color:#0000ff;", "color:" + text_color + ";");
    // A default style sheet affects only HTML set after it, so this has to precede setHtml.
    document()->setDefaultStyleSheet("pre { background-color:" + code_background +
                                     "; }a { color:" + text_color + "; text-decoration: underline; }");
    setHtml(html);
    take_over_list_markers();
    fit_height();
}

void MarkdownWidget::take_over_list_markers()
{
    // The list keeps its indent; only the marker style moves into a property of its own.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextList* list = block.textList();
        // Items share one list object. In a list of three, the first block converts it and the
        // other two stop here; going on would overwrite the saved style with the undefined one.
        if (!list || list->format().style() == QTextListFormat::ListStyleUndefined)
            continue;
        QTextListFormat format = list->format();
        format.setProperty(marker_style_property, static_cast<int>(format.style()));
        format.setStyle(QTextListFormat::ListStyleUndefined);
        list->setFormat(format);
    }
}

void MarkdownWidget::paint_list_markers(QPainter& painter)
{
    const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QColor::fromString(text_color);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextList* list = block.textList();
        const QTextLayout* text = block.layout();
        if (!list || !text || text->lineCount() == 0 || !list->format().hasProperty(marker_style_property))
            continue;
        const auto style =
            static_cast<QTextListFormat::Style>(list->format().intProperty(marker_style_property));
        const QTextLine first = text->lineAt(0);
        // The marker takes the size of the item's text, whatever the item's font.
        const QFont font = block.charFormat().font().resolve(document()->defaultFont());
        const QFontMetricsF metrics(font);
        // Block rectangles are in document coordinates; subtracting the scroll offset gives
        // viewport coordinates.
        const QPointF origin = layout->blockBoundingRect(block).topLeft() - scrolled;
        const double text_left = origin.x() + first.naturalTextRect().left();
        const double baseline = origin.y() + first.y() + first.ascent();
        const double gap = metrics.height() * 0.5;
        painter.setPen(ink);
        painter.setBrush(Qt::NoBrush);
        if (style == QTextListFormat::ListDecimal) {
            const QString number = QString::number(list->itemNumber(block) + 1) + QLatin1Char('.');
            painter.setFont(font);
            // Numbers are right-aligned: with text at 40, a gap of 9 and a number 12 wide, drawing
            // starts at 19 and ends at 31, where a wider number would end too.
            painter.drawText(QPointF(text_left - gap - metrics.horizontalAdvance(number), baseline), number);
            continue;
        }
        const double size = std::max(metrics.height() / 3.0, 3.0);
        // The mark is centred half an x-height above the baseline. With a baseline of 30, an
        // x-height of 8 and a size of 6, it spans 23 to 29, around 26.
        const QRectF mark(text_left - gap - size, baseline - metrics.xHeight() / 2 - size / 2, size, size);
        if (style == QTextListFormat::ListSquare) {
            painter.fillRect(mark, ink);
        } else if (style == QTextListFormat::ListCircle) {
            painter.setPen(QPen(ink, 1.0));
            // The pen straddles the outline, so half a pixel comes off each side to keep the ring
            // within the mark.
            painter.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            // Any other stored style, not just the disc, is drawn as a filled dot.
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(mark);
        }
    }
}

void MarkdownWidget::paintEvent(QPaintEvent* event)
{
    QTextBrowser::paintEvent(event);
    // A scroll area's contents are painted on its viewport, not on the widget itself.
    QPainter painter(viewport());
    paint_list_markers(painter);
}

void MarkdownWidget::fit_height()
{
    document()->setTextWidth(viewport()->width());
    // Rounded up so that a height of 40.2 gets 41 pixels and the last line is not cut.
    const int h = static_cast<int>(std::ceil(document()->size().height()));
    // Setting the height triggers a resize, which calls this method again; the comparison ends
    // that cycle once the height matches.
    if (h > 0 && h != height())
        setFixedHeight(h);
}

void MarkdownWidget::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void MarkdownWidget::doSetSource(const QUrl&, QTextDocument::ResourceType) {}

void MarkdownWidget::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    fit_height();
}

}  // namespace Pelora::Desktop
