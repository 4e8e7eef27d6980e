// The wrapping label measures most texts from one shaped layout instead of asking Qt's font
// metrics once per width; over many generated texts, fonts and settings every answer must still
// be the one a plain QLabel gives.
#include <QLabel>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <vector>

#include "desktop/wrap_label.h"
#include "support/qt_print.h"

using Pelora::Desktop::WrapLabel;

namespace {

// Words with overhanging italics, kerning pairs, right-to-left and ideographic runs, digits and
// punctuation, so that generated texts meet what line breaking and bearings make of them.
const char* const words[] = {
    "Item",
    "Subtitle",
    "for",
    "item",
    "WAVE",
    "office",
    "fff",
    "Ta",
    "Te",
    "ij",
    "lorem",
    "ipsum",
    "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
    "12",
    "(x)",
    "a.",
    "Supercalifragilistic",
    "--",
    "\xc3\xa9t\xc3\xa9",
    "W",
    "j,",
    "7/11",
    // Glyphs from fallback fonts (taller or deeper than the label's own), dashes, quotes and an
    // ampersand, which plain text shows as written.
    "\xce\xb1\xce\xb2\xce\xb3",
    "\xd0\x96\xd1\x83\xd0\xba",
    "\xe2\x80\x94",
    "\xe2\x80\x9cquoted\xe2\x80\x9d",
    "\xe2\x80\xa6",
    "R&D",
    "caf\xc3\xa9",
    "x-ray",
};

struct Generated {
    QString text;
    QFont font;
    Qt::Alignment alignment;
    int margin;
    int indent;
    int minimum_width;
};

Generated generate(QRandomGenerator& random)
{
    Generated g;
    const int count = 1 + random.bounded(7);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            g.text += random.bounded(6) == 0 ? QStringLiteral("  ") : QStringLiteral(" ");
        g.text += QString::fromUtf8(words[random.bounded(static_cast<int>(std::size(words)))]);
    }
    g.font.setPixelSize(8 + random.bounded(32));
    g.font.setItalic(random.bounded(3) == 0);
    g.font.setWeight(random.bounded(2) ? QFont::Bold : QFont::Normal);
    if (random.bounded(4) == 0)
        g.font.setFamilies({QStringLiteral("DejaVu Serif")});
    const Qt::Alignment alignments[] = {
        Qt::AlignLeft | Qt::AlignVCenter,    Qt::AlignLeft | Qt::AlignTop,
        Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom,
        Qt::AlignJustify | Qt::AlignTop,
    };
    g.alignment = alignments[random.bounded(static_cast<int>(std::size(alignments)))];
    g.margin = random.bounded(4) == 0 ? random.bounded(5) : 0;
    g.indent = random.bounded(5) == 0 ? random.bounded(8) : -1;
    g.minimum_width = random.bounded(5) == 0 ? 20 + random.bounded(150) : 0;
    return g;
}

TEST(LabelMeasure, GeneratedTextsMeasureAsAPlainLabelAtEveryWidth)
{
    QRandomGenerator random(24);
    for (int n = 0; n < 400; ++n) {
        const Generated g = generate(random);
        SCOPED_TRACE(g.text.toStdString() + " @" + std::to_string(g.font.pixelSize()) +
                     (g.font.italic() ? " italic" : "") + " margin " + std::to_string(g.margin) + " align " +
                     std::to_string(int(g.alignment)));
        WrapLabel ours(g.text);
        QLabel plain(g.text);
        for (QLabel* label : {static_cast<QLabel*>(&ours), &plain}) {
            label->setTextFormat(Qt::PlainText);
            label->setFont(g.font);
            label->setWordWrap(true);
            label->setAlignment(g.alignment);
            label->setMargin(g.margin);
            label->setIndent(g.indent);
            if (g.minimum_width > 0)
                label->setMinimumWidth(g.minimum_width);
        }
        // The hints first, as a layout asks for them; then widths around the one-line width, where
        // bearings decide whether the last word still fits.
        EXPECT_EQ(ours.minimumSizeHint(), plain.minimumSizeHint());
        const int whole = QFontMetrics(ours.font()).size(0, g.text).width() + 2 * g.margin;
        std::vector<int> widths = {0, 1, 10, 40, 75, 120, 250, 1000, QWIDGETSIZE_MAX};
        for (int near = whole - 4; near <= whole + 4; ++near)
            widths.push_back(near);
        for (const int width : widths) {
            SCOPED_TRACE(width);
            EXPECT_EQ(ours.heightForWidth(width), plain.heightForWidth(width));
        }
        if (g.indent < 0)
            EXPECT_EQ(ours.sizeHint().width(), whole);
    }
}

// Unwrapped labels (button captions) answer both hints from one measurement; each answer must
// be the plain QLabel's, for generated texts and settings, texts with line breaks, after a new
// text, and where the label leaves the measuring to QLabel (selectable, rich, framed, focusable).
TEST(LabelMeasure, UnwrappedTextsHintAsAPlainLabel)
{
    QRandomGenerator random(25);
    for (int n = 0; n < 400; ++n) {
        Generated g = generate(random);
        if (n % 9 == 0)
            g.text.replace(g.text.indexOf(u' ') >= 0 ? g.text.indexOf(u' ') : 0, 1, u'\n');
        const int variant = n % 6;
        SCOPED_TRACE(g.text.toStdString() + " @" + std::to_string(g.font.pixelSize()) + " margin " +
                     std::to_string(g.margin) + " align " + std::to_string(int(g.alignment)) + " variant " +
                     std::to_string(variant));
        WrapLabel ours(g.text);
        QLabel plain(g.text);
        for (QLabel* label : {static_cast<QLabel*>(&ours), &plain}) {
            label->setTextFormat(variant == 1 ? Qt::RichText : Qt::PlainText);
            label->setFont(g.font);
            label->setAlignment(g.alignment);
            label->setMargin(g.margin);
            label->setIndent(g.indent);
            if (g.minimum_width > 0)
                label->setMinimumWidth(g.minimum_width);
            if (variant == 2)
                label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            if (variant == 3)
                label->setFrameShape(QFrame::Box);
            if (variant == 4)
                label->setFocusPolicy(Qt::StrongFocus);
        }
        EXPECT_EQ(ours.sizeHint(), plain.sizeHint());
        EXPECT_EQ(ours.minimumSizeHint(), plain.minimumSizeHint());
        // A new text is measured anew.
        const QString longer = g.text + QStringLiteral(" WAVE");
        ours.setText(longer);
        plain.setText(longer);
        EXPECT_EQ(ours.minimumSizeHint(), plain.minimumSizeHint());
        EXPECT_EQ(ours.sizeHint(), plain.sizeHint());
    }
    // An empty label, never given a text, and one whose text was taken away.
    WrapLabel empty_ours(QString{});
    QLabel empty_plain;
    EXPECT_EQ(empty_ours.sizeHint(), empty_plain.sizeHint());
    EXPECT_EQ(empty_ours.minimumSizeHint(), empty_plain.minimumSizeHint());
    WrapLabel emptied_ours(QStringLiteral("Open"));
    QLabel emptied_plain(QStringLiteral("Open"));
    emptied_ours.setTextFormat(Qt::PlainText);
    emptied_plain.setTextFormat(Qt::PlainText);
    EXPECT_EQ(emptied_ours.sizeHint(), emptied_plain.sizeHint());
    emptied_ours.setText(QString{});
    emptied_plain.setText(QString{});
    EXPECT_EQ(emptied_ours.sizeHint(), emptied_plain.sizeHint());
    EXPECT_EQ(emptied_ours.minimumSizeHint(), emptied_plain.minimumSizeHint());
}

}  // namespace

// Labels share what a text measured as in a font; labels showing the same texts in other fonts,
// sizes and styles, asked in another order the second time round, must each get their own
// font's answers, wrapped and unwrapped alike.
TEST(LabelMeasure, LabelsSharingATextMeasureByTheirOwnFont)
{
    const QString texts[] = {QStringLiteral("Open"), QStringLiteral("Item 12"),
                             QStringLiteral("A subtitle long enough to wrap at narrow widths"),
                             QString::fromUtf8("caf\xc3\xa9 WAVE")};
    std::vector<QFont> fonts;
    for (const int size : {9, 14, 22})
        for (const bool bold : {false, true}) {
            QFont font;
            font.setPixelSize(size);
            font.setBold(bold);
            fonts.push_back(font);
            font.setItalic(true);
            fonts.push_back(font);
        }
    for (int round = 0; round < 2; ++round) {
        for (std::size_t f = 0; f < fonts.size(); ++f) {
            const QFont& font = fonts[round == 0 ? f : fonts.size() - 1 - f];
            for (const QString& text : texts) {
                for (const bool wrap : {false, true}) {
                    SCOPED_TRACE(text.toStdString() + " @" + std::to_string(font.pixelSize()) +
                                 (font.bold() ? " bold" : "") + (font.italic() ? " italic" : "") +
                                 (wrap ? " wrapped" : "") + " round " + std::to_string(round));
                    WrapLabel ours(text);
                    QLabel plain(text);
                    for (QLabel* label : {static_cast<QLabel*>(&ours), &plain}) {
                        label->setTextFormat(Qt::PlainText);
                        label->setFont(font);
                        label->setWordWrap(wrap);
                    }
                    // Wrapped, the label asks for its whole line where QLabel picks a width.
                    if (wrap)
                        EXPECT_EQ(ours.sizeHint(), QFontMetrics(font).size(0, text));
                    else
                        EXPECT_EQ(ours.sizeHint(), plain.sizeHint());
                    EXPECT_EQ(ours.minimumSizeHint(), plain.minimumSizeHint());
                    for (const int width : {0, 30, 60, 120, 400})
                        EXPECT_EQ(ours.heightForWidth(width), plain.heightForWidth(width)) << width;
                }
            }
        }
    }
}
