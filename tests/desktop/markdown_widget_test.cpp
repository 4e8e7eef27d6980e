// Markdown widget: colours of links and code read from real pixels, the height that follows the
// document, wheel events left to the enclosing scroll area, and hostile documents.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "desktop/markdown_widget.h"
#include "real_input.h"
#include "support/qt_print.h"
#include "view_support.h"

namespace Pelora::Desktop {
namespace {

// A white page holding the widget, so that its transparent background shows white.
struct Page {
    // The text is set before the page is shown, and the events are processed at the end, so a test
    // finds the widget laid out at its final width and height.
    explicit Page(const Layers::ComputedStyle& style, const std::string& text, int width = 400)
    {
        page.setAutoFillBackground(true);
        QPalette colors = page.palette();
        colors.setColor(QPalette::Window, Qt::white);
        page.setPalette(colors);
        auto* layout = new QVBoxLayout(&page);
        // Without margins the widget sits at the page's top left corner, so document coordinates
        // can be used directly on an image of the page.
        layout->setContentsMargins(0, 0, 0, 0);
        widget = new MarkdownWidget(style);
        widget->set_text(text);
        layout->addWidget(widget);
        // The stretch takes the height left over, which keeps the widget at the top and at its own
        // height.
        layout->addStretch(1);
        page.resize(width, 600);
        page.show();
        QApplication::processEvents();
    }
    QImage image() { return page.grab().toImage(); }
    // The widget rectangle of the n-th block of the document.
    QRect block_rect(int n) const
    {
        QTextBlock block = widget->document()->findBlockByNumber(n);
        // The rectangle is in document coordinates and is rounded outwards to whole pixels, so it
        // may reach slightly past the block.
        return widget->document()->documentLayout()->blockBoundingRect(block).toAlignedRect();
    }

    QWidget page;
    // Owned by the page, which became its parent when the layout took it in.
    MarkdownWidget* widget = nullptr;
};

// Counts the pixels whose red, green and blue each lie within the tolerance, both ends included;
// alpha is ignored. The area is cut to the image first, as a block may extend beyond it.
int count_color(const QImage& image, const QRect& area, QRgb color, int tolerance = 0)
{
    int count = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(color)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(color)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(color)) <= tolerance)
                ++count;
        }
    return count;
}

// Catches the blue in which Qt draws links by default. Pale blends with the white page fail the
// red and green limits.
bool bluish(QRgb p)
{
    return qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100;
}

TEST(MarkdownWidget, LinksAreUnderlinedInTheTextColour)
{
    Layers::ComputedStyle style;
    style.text_color = "#ffc80000";
    style.font_size = 30;
    Page page(style, "[a link here](https://docs.pelora.example/)");
    const QImage image = page.image();
    const QRect line = page.block_rect(0);
    int red = 0, blue = 0, longest_run = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The text colour is (200, 0, 0). A pixel half covered by a glyph blends to about
            // (228, 128, 128) and fails the green limit, so only well covered pixels count.
            const bool is_red = qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80;
            red += is_red;
            blue += bluish(p);
            // A single pixel of another colour ends the run. Glyph strokes give short runs, and
            // only the underline can give a long one.
            run = is_red ? run + 1 : 0;
            longest_run = std::max(longest_run, run);
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_EQ(blue, 0);
    // The underline is one unbroken red line nearly as wide as the words.
    EXPECT_GT(longest_run, 100);
}

TEST(MarkdownWidget, CodeSitsOnTheCodeBackground)
{
    struct Case {
        std::string code_background;
        QRgb expected;
    };
    // The second expected colour is the default that the next test reads from an unstyled widget.
    const Case cases[] = {{"#ff123456", qRgb(0x12, 0x34, 0x56)}, {"", qRgb(0x2f, 0x31, 0x36)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_background);
        Layers::ComputedStyle style;
        style.code_background = c.code_background;
        // This makes three blocks, which the checks below address by number: the paragraph with
        // inline code is 0, the one-line fence 1 and the last paragraph 2.
        Page page(style, "Some `inline code` here\n\n```\nfenced block\n```\n\nAfter.");
        const QImage image = page.image();
        EXPECT_GT(count_color(image, page.block_rect(0), c.expected), 100);
        EXPECT_GT(count_color(image, page.block_rect(1), c.expected), 100);
        // Plain text is not on it.
        EXPECT_EQ(count_color(image, page.block_rect(2), c.expected), 0);
    }
}

TEST(MarkdownWidget, DefaultsAreLightTextAndFifteenPixels)
{
    Page page(Layers::ComputedStyle{}, "plain words and [a link](https://x.example)");
    EXPECT_EQ(page.widget->text_color, "#e3e3e3");
    EXPECT_EQ(page.widget->code_background, "#2f3136");
    // pixelSize is -1 for a font sized in points, so this also shows that the size was set in
    // pixels.
    EXPECT_EQ(page.widget->document()->defaultFont().pixelSize(), 15);
    const QImage image = page.image();
    // Antialiased glyph edges blend with the white page; the glyph cores are the text colour.
    EXPECT_GT(count_color(image, page.block_rect(0), qRgb(0xe3, 0xe3, 0xe3), 2), 20);
    const QTextBlock block = page.widget->document()->firstBlock();
    const QFontMetricsF metrics(page.widget->document()->defaultFont());
    // The line is as high as the font itself, with no extra spacing; one pixel is left for
    // rounding.
    EXPECT_NEAR(block.layout()->lineAt(0).height(), metrics.height(), 1.0);
}

TEST(MarkdownWidget, TextLinesUpWithALabelBesideIt)
{
    Layers::ComputedStyle style;
    style.text_color = "#ff000000";
    Page page(style, "Hello words");
    // Replacing the text must not bring a document margin back, which would move the first block
    // away from the corner.
    page.widget->set_text("Hello there");
    EXPECT_EQ(page.block_rect(0).topLeft(), QPoint(0, 0));

    // A label of the same font right below: both texts start in the same pixel column.
    auto* label = new QLabel(QStringLiteral("Hello there"));
    label->setFont(page.widget->document()->defaultFont());
    // Index 1 lies between the Markdown widget and the stretch, so the label ends up directly
    // below the text.
    static_cast<QVBoxLayout*>(page.page.layout())->insertWidget(1, label);
    QApplication::processEvents();
    const QImage image = page.image();
    auto first_ink_column = [&image](const QRect& area) {
        // Going column by column from the left, the first dark pixel found is the leftmost one.
        // Both texts start with the same letter, so its side bearing cancels out.
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    return x;
        return -1;
    };
    const int markdown_ink = first_ink_column(page.widget->geometry());
    const int label_ink = first_ink_column(label->geometry());
    // Had neither text been drawn, both columns would be -1 and compare equal.
    ASSERT_GE(markdown_ink, 0);
    EXPECT_EQ(markdown_ink, label_ink);
}

TEST(MarkdownWidget, HeightFollowsTheDocument)
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "A paragraph long enough to wrap when the widget becomes narrower than it is now. ";
    Page page(Layers::ComputedStyle{}, text, 600);
    MarkdownWidget& widget = *page.widget;
    // Holds a height, the one at a page width of 600; at 250 the text wraps into more lines.
    const int wide = widget.height();
    EXPECT_EQ(wide, static_cast<int>(std::ceil(widget.document()->size().height())));
    // The page also grows to 2000 pixels so that the taller text has room.
    page.page.resize(250, 2000);
    QApplication::processEvents();
    EXPECT_EQ(widget.height(), static_cast<int>(std::ceil(widget.document()->size().height())));
    EXPECT_GT(widget.height(), wide);
    // The same text again renders nothing new; other text refits at once.
    widget.set_text(text);
    widget.set_text("one line");
    EXPECT_EQ(widget.height(), static_cast<int>(std::ceil(widget.document()->size().height())));
    EXPECT_LT(widget.height(), wide);
}

TEST(MarkdownWidget, WheelScrollsTheEnclosingArea)
{
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += "- item " + std::to_string(i) + "\n";
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* widget = new MarkdownWidget(Layers::ComputedStyle{});
    widget->set_text(text);
    layout->addWidget(widget);
    area.setWidget(content);
    area.resize(300, 200);
    area.show();
    QApplication::processEvents();
    // Without this overflow the area would have nowhere to scroll, and the wheel check would prove
    // nothing.
    ASSERT_GT(widget->height(), 1000);
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);
    // As tall as its document, the widget has no scroll range of its own, so a wheel turn has to
    // move the outer bar.
    EXPECT_EQ(widget->verticalScrollBar()->maximum(), 0);

    // The viewport is the part of a scrolling widget that receives wheel events under the pointer.
    Input::wheel(widget->viewport(), QPoint(50, 50), -1);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
}

TEST(MarkdownWidget, ClickingALocalLinkKeepsTheDocument)
{
    Layers::ComputedStyle style;
    style.font_size = 24;
    // One relative link and one absolute file URL: by default a QTextBrowser would load either in
    // place of the current text when clicked.
    for (const std::string link : {"CHANGELOG.md", "file:///etc/hostname"}) {
        SCOPED_TRACE(link);
        Page page(style, "See [the details](" + link + ") for more.");
        MarkdownWidget& widget = *page.widget;
        const QString before = widget.toPlainText();
        QTextCursor cursor(widget.document());
        cursor.setPosition(before.indexOf("details"));
        // The cursor stands at the left edge of the "d". Four pixels further right the point lies
        // inside the letter at this font size, and not on the border of the link.
        const QPoint on_link = widget.cursorRect(cursor).center() + QPoint(4, 0);
        ASSERT_FALSE(widget.anchorAt(on_link).isEmpty());
        Input::mouse_click(widget.viewport(), on_link);
        QApplication::processEvents();
        EXPECT_EQ(widget.toPlainText(), before);
        EXPECT_TRUE(widget.source().isEmpty());
    }
}

TEST(MarkdownWidget, HostileDocumentsRenderWithoutCrashing)
{
    std::string nested;
    // Each level is indented two spaces more than the one above, up to 998 spaces for the last.
    for (int depth = 0; depth < 500; ++depth)
        nested += std::string(depth * 2, ' ') + "- level " + std::to_string(depth) + "\n";
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>(i * 37 % 256);
    std::string huge;
    for (int i = 0; i < 5000; ++i)
        huge += "Line " + std::to_string(i) + " with `code` and **bold** text.\n";
    // Parentheses matter here: they give 2000 copies of the character, which Markdown reads as
    // nested quotes.
    std::string quotes(2000, '>');
    quotes += " deep";
    for (const std::string* text : {&nested, &binary, &huge, &quotes}) {
        MarkdownWidget widget(Layers::ComputedStyle{});
        widget.resize(400, 100);
        widget.set_text(*text);
        EXPECT_GT(widget.height(), 0);
        EXPECT_FALSE(widget.toPlainText().isEmpty());
    }
}

TEST(MarkdownWidgetInView, NodeTextRendersWithTheThemeCodeBackground)
{
    Testing::LoadedView lv("../desktop_widgets/form");
    ASSERT_TRUE(lv.loaded);
    MarkdownWidget* widget = lv.node("Notes").as<MarkdownWidget>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->markdown, "Release *notes*");
    EXPECT_EQ(widget->toPlainText(), "Release notes");
    // The test theme's "Secondary".
    EXPECT_EQ(widget->code_background, "#ff102030");
    EXPECT_EQ(widget->text_color, "#ffffffff");

    const int short_height = widget->height();
    lv.model.set_text("App/Notes", "# Changes\n\n- one\n- two\n\n```\nlog\n```\n");
    lv.render();
    // The changed text has to reach the existing widget; a rebuilt one would have another address.
    EXPECT_EQ(lv.node("Notes").as<MarkdownWidget>(), widget);
    // List markers and fences are not part of the plain text, only the words of each block.
    EXPECT_EQ(widget->toPlainText(), "Changes\none\ntwo\nlog");
    EXPECT_GT(widget->height(), short_height);
    EXPECT_EQ(widget->height(), static_cast<int>(std::ceil(widget->document()->size().height())));
}

TEST(MarkdownWidget, ListMarkersKeepAReadableGapAtEveryFontSize)
{
    for (const int size : {10, 15, 24, 36}) {
        for (const std::string text : {"- apples\n- pears", "1. apples\n2. pears"}) {
            SCOPED_TRACE(std::to_string(size) + " " + text.substr(0, 2));
            Layers::ComputedStyle style;
            style.text_color = "#ff000000";
            style.font_size = size;
            Page p(style, text, 600);
            const QImage image = p.image();
            const QTextBlock item = p.widget->document()->findBlockByNumber(0);
            ASSERT_TRUE(item.textList());
            const QRect block = p.block_rect(0).translated(p.widget->mapTo(&p.page, QPoint(0, 0)));
            // The block's edge does not tell where the text starts, so the left edge of the glyph
            // run in its first line is added.
            const int text_left =
                block.left() + static_cast<int>(item.layout()->lineAt(0).naturalTextRect().left());
            // The rightmost inked column before the text is the marker's right edge.
            int marker_right = -1;
            // Looks at strips one pixel wide and keeps the last one with ink. The tolerance of 120
            // also accepts the grey edge pixels of a small marker.
            for (int x = 0; x < text_left; ++x)
                if (count_color(image, QRect(x, block.top(), 1, block.height()), qRgb(0, 0, 0), 120) > 0)
                    marker_right = x;
            ASSERT_GE(marker_right, 0) << "no marker drawn";
            // Counts the free columns between the two: with the marker ending at 10 and the text
            // starting at 18, columns 11 to 17 make 7.
            const int gap = text_left - marker_right - 1;
            // The limits grow with the font, from 4 to 10 pixels at size 10 and from 14.4 to 36 at
            // size 36.
            EXPECT_GE(gap, 0.4 * size) << gap;
            EXPECT_LE(gap, 1.0 * size) << gap;
            // Only one marker: Qt's own stays off.
            EXPECT_EQ(p.widget->document()->findBlockByNumber(0).textList()->format().style(),
                      QTextListFormat::ListStyleUndefined);
        }
    }
}

}  // namespace
}  // namespace Pelora::Desktop
