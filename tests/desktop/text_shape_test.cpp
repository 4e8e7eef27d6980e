// One shaping per text: every size it answers must be the one Qt's own measuring gives, for the
// fonts on this machine, and a wrapping label built on it must size itself as a plain QLabel.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "desktop/text_shape.h"
#include "desktop/wrap_label.h"
#include "support/qt_print.h"

using namespace Pelora::Desktop;

namespace {

// Words with overhanging and kerned glyphs, punctuation, digits, break opportunities inside
// words and accented letters; texts are made of a few of them.
QString random_text(QRandomGenerator& random)
{
    static const QStringList words = {"Item",
                                      "Subtitle",
                                      "for",
                                      "item",
                                      "the",
                                      "quick",
                                      "fox",
                                      "jumps",
                                      "office",
                                      "staff",
                                      "cliff",
                                      "fly",
                                      "way",
                                      "Wy",
                                      "AV",
                                      "To",
                                      "f",
                                      "j",
                                      "y",
                                      "-",
                                      "1234",
                                      "0",
                                      "x-ray",
                                      "don't",
                                      "e.g.",
                                      "(see)",
                                      "end.",
                                      "Hello,",
                                      "world!",
                                      "a/b",
                                      "100%",
                                      "#1",
                                      "W",
                                      "ff",
                                      "fi",
                                      "LTAV",
                                      "_",
                                      "R&D",
                                      "\u2014",
                                      "\u2013",
                                      "caf\u00e9",
                                      "na\u00efve",
                                      "\u00fcber",
                                      "Stra\u00dfe",
                                      "\u00bfqu\u00e9?",
                                      "\u201cquoted\u201d",
                                      "\u2026",
                                      "\u03b1\u03b2\u03b3",
                                      "\u0416\u0443\u043a",
                                      "Supercalifragilistic"};
    // Separators go in only ahead of the second and later words, and no listed word contains a
    // space, so a text never starts or ends with one. shapes_once() refuses such texts, and the
    // measuring test asserts that it accepts whatever is made here.
    QString text;
    const int count = 1 + random.bounded(6);
    for (int i = 0; i < count; ++i) {
        if (i)
            text += random.bounded(8) == 0 ? QStringLiteral("  ") : QStringLiteral(" ");
        text += words[random.bounded(words.size())];
        if (random.bounded(4) == 0)
            text += QString::number(random.bounded(100000));
    }
    return text;
}

// About two fonts in three keep the default family; the rest take one installed on this machine.
// The check for an empty list keeps an element from being picked where there is none. Pixel sizes
// run from 8 to 39, since bounded(32) ends at 31.
QFont random_font(QRandomGenerator& random, const QStringList& families)
{
    QFont font;
    if (random.bounded(3) == 0 && !families.isEmpty())
        font.setFamily(families[random.bounded(families.size())]);
    font.setPixelSize(8 + random.bounded(32));
    font.setBold(random.bounded(3) == 0);
    font.setItalic(random.bounded(3) == 0);
    return font;
}

TEST(TextShape, AnswersWhatQtMeasuresForTheSameText)
{
    // The fixed seed repeats the same draws on each run. The installed families differ between
    // machines, though, which is why the trace below names the font as well as the text.
    QRandomGenerator random(7);
    const QStringList families = QFontDatabase::families();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap;
    for (int i = 0; i < 4000; ++i) {
        const QString text = random_text(random);
        const QFont font = random_font(random, families);
        // shape_text() is compared only for texts that shapes_once() accepts; a refusal ends the
        // test here instead of showing up as a wrong size.
        ASSERT_TRUE(shapes_once(text)) << text.toStdString();
        SCOPED_TRACE((text + QStringLiteral(" in ") + font.toString()).toStdString());
        const QFontMetrics metrics(font);
        const TextShape shape = shape_text(text, font);
        const QSize natural = metrics.size(0, text);
        EXPECT_EQ(shape.natural, natural);
        // A width of 0 makes Qt break wherever it may, so this is as wide as the widest
        // unbreakable piece and as tall as all the lines. The 2000 is only the rectangle's height
        // and does not cut the result.
        EXPECT_EQ(shape.at_zero, metrics.boundingRect(0, 0, 0, 2000, flags, text).size());
        // Wrapping at exactly the natural width is not taken for granted to keep the text on one
        // line. The flag has to agree with Qt either way, so it is compared instead of expected to
        // be true.
        const bool fits = metrics.boundingRect(0, 0, natural.width(), 2000, flags, text).size() == natural;
        EXPECT_EQ(shape.fits_at_natural, fits);
    }
}

TEST(TextShape, LeavesTextsItCannotAnswerToQt)
{
    // Spelled as UTF-16 units because several of these characters cannot be seen in an editor. The
    // closing 0 is needed: fromUtf16() gets no length here and reads up to it.
    const char16_t soft_hyphen[] = {'a', 0xad, 'b', 0};
    const char16_t hebrew[] = {0x5e9, 0x5dc, 0x5d5, 0x5dd, 0};
    const char16_t control[] = {'a', 0x85, 'b', 0};
    const char16_t direction_mark[] = {'a', 0x200f, 'b', 0};
    const char16_t line_separator[] = {'a', 0x2028, 'b', 0};
    const QString refused[] = {QString(),
                               QStringLiteral(" leading"),
                               QStringLiteral("trailing "),
                               QStringLiteral("two\nlines"),
                               QStringLiteral("a\tb"),
                               QString::fromUtf16(soft_hyphen),
                               QString::fromUtf16(hebrew),
                               QString::fromUtf16(control),
                               QString::fromUtf16(direction_mark),
                               QString::fromUtf16(line_separator)};
    for (const QString& text : refused)
        EXPECT_FALSE(shapes_once(text)) << text.toStdString();
    // The counterpart to the refusals: inner spaces and digits are accepted, so a function that
    // refused everything would fail here.
    EXPECT_TRUE(shapes_once(QStringLiteral("Subtitle for item 12")));
}

// The label asks for its sizes at the widths layouts use, among them the ones around its own
// width, where one line turns into two.
TEST(TextShape, AWrappingLabelStillSizesItselfAsAPlainLabel)
{
    QRandomGenerator random(11);
    const QStringList families = QFontDatabase::families();
    for (int i = 0; i < 300; ++i) {
        const QString text = random_text(random);
        const QFont font = random_font(random, families);
        const int margin = random.bounded(3);
        SCOPED_TRACE((text + QStringLiteral(" in ") + font.toString()).toStdString());
        WrapLabel ours(text);
        QLabel plain(text);
        // Both labels go through the same setters in the same order, so a difference in size can
        // come only from the class. Plain text is set explicitly because QLabel otherwise guesses
        // the format from the content.
        for (QLabel* label : {static_cast<QLabel*>(&ours), &plain}) {
            label->setTextFormat(Qt::PlainText);
            label->setFont(font);
            label->setWordWrap(true);
            label->setMargin(margin);
        }
        EXPECT_EQ(ours.minimumSizeHint(), plain.minimumSizeHint());
        const int whole = plain.sizeHint().width();
        // For a hint of 120 pixels the widths are 0, 10, 60, 119, 120, 121, 160 and 2000; one
        // pixel either side of the hint is where a rounding difference would show as an extra
        // line.
        for (const int width : {0, 10, whole / 2, whole - 1, whole, whole + 1, whole + 40, 2000})
            EXPECT_EQ(ours.heightForWidth(width), plain.heightForWidth(width)) << width;
    }
}

}  // namespace
