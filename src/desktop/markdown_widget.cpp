#include "desktop/markdown_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QWheelEvent>

#include <cmath>

namespace Pelora::Desktop {

namespace {

constexpr auto default_text_color = "#e3e3e3";
constexpr auto default_code_background = "#2f3136";
constexpr int default_pixel_size = 15;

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
    apply_style(style);
}

void MarkdownWidget::apply_style(const Layers::ComputedStyle& style)
{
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
    document()->setDefaultFont(font);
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
    document()->setDefaultStyleSheet("pre { background-color:" + code_background +
                                     "; }a { color:" + text_color + "; text-decoration: underline; }");
    setHtml(html);
    space_list_markers();
    fit_height();
}

void MarkdownWidget::space_list_markers()
{
    // The marker is drawn before the first line's start. An en space opens every list item, and a
    // negative first-line indent of the same width pulls that line back: the text stays where it
    // was, in line with the item's wrapped lines, and the marker moves away from it. Both scale
    // with the item's own font.
    static const QString en_space(QChar(0x2002));
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!block.textList() || block.text().startsWith(en_space))
            continue;
        cursor.setPosition(block.position());
        // The format of the item's first character, so the space is as wide as its text is large.
        QTextCursor first(block);
        first.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat format = block.length() > 1 ? first.charFormat() : block.charFormat();
        cursor.insertText(en_space, format);
        // What the format leaves open comes from the document's default font, as in the layout.
        const QFont font = format.font().resolve(document()->defaultFont());
        const qreal gap = QFontMetricsF(font).horizontalAdvance(en_space);
        QTextBlockFormat indent = block.blockFormat();
        indent.setTextIndent(indent.textIndent() - gap);
        cursor.setBlockFormat(indent);
    }
    cursor.endEditBlock();
}

void MarkdownWidget::fit_height()
{
    document()->setTextWidth(viewport()->width());
    const int h = static_cast<int>(std::ceil(document()->size().height()));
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
