// The label paints its plain text in its colour itself: every pixel must match what QLabel paints
// with the same colour put into its palette, and a change of colour must reach the screen.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "desktop/wrap_label.h"
#include "support/paint_probe.h"
#include "support/qt_print.h"

using Pelora::Testing::PaintCounter;
using Pelora::Testing::painted_pixels;

using Pelora::Desktop::WrapLabel;

namespace {

// How a label is set up, both for ours and for the QLabel it is held against.
struct LabelSetup {
    // The cases below fill this struct with designated initialisers, which C++ accepts only in
    // declaration order, so a field moved here has to move in the cases too. A field that a case
    // leaves out keeps the default given here.
    const char* name;
    QString text;
    QString colour;  // as a node gives it; empty for none
    // Below 1 it scales the alpha of the colour; zero and negative values leave nothing to see.
    double opacity = 1.0;
    int pixel_size = 16;
    bool italic = false;
    int weight = 400;
    QString family;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QSize size;  // empty: the label's own hint (with wrapping, its height at the width)
    int margin = 0;
    // -1 is QLabel's own default, an indent that Qt works out itself and that comes to 0 without a
    // frame.
    int indent = -1;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool enabled = true;
    // A label without a background role takes its parent's, and Qt derives the foreground role
    // from that: over Base it is Text, not WindowText. NoRole leaves the parent as it is.
    QPalette::ColorRole parent_background = QPalette::NoRole;
    // Set-ups only QLabel can paint: the colour has to move into the palette.
    Qt::TextFormat format = Qt::PlainText;
    // This is the value a fresh QLabel has. The test counts a case with other flags as one that
    // only QLabel can paint.
    Qt::TextInteractionFlags interaction = Qt::LinksAccessibleByMouse;
    QFrame::Shape frame = QFrame::NoFrame;
    QString parent_sheet;
    bool buddy = false;  // a buddy turns "&" into a mnemonic
    Qt::FocusPolicy focus = Qt::NoFocus;
};

// The text colour as the label had it when the colour lived in its palette.
QColor palette_colour(const LabelSetup& s, const QWidget& parent)
{
    // Six digits mean an opaque colour, eight put the alpha first, so "#80ff0000" is red at alpha
    // 0x80. A string that is no colour gives an invalid QColor, the same as no colour at all.
    QColor k = s.colour.isEmpty() ? QColor() : QColor::fromString(s.colour);
    // Opacity needs a real colour to act on, so a faded text without one starts from the colour it
    // would inherit. At full opacity the result stays invalid, and the caller then leaves the
    // palette alone.
    if (s.opacity < 1 && !k.isValid())
        k = parent.palette().color(QPalette::WindowText);
    // The factor multiplies the alpha the colour already has: "#ff00ff00" at 0.4 ends with alpha
    // 0.4. The clamp turns an opacity of -1 into 0, because setAlphaF takes values from 0 to 1.
    if (k.isValid() && s.opacity < 1)
        k.setAlphaF(k.alphaF() * std::max(s.opacity, 0.0));
    return k;
}

// Both labels of a case go through here, so a difference in their images comes from the painting
// or the colour and not from the set-up.
void configure(QLabel& label, const LabelSetup& s)
{
    // Starting from the label's current font keeps its family when the case names none.
    QFont font = label.font();
    font.setPixelSize(s.pixel_size);
    font.setItalic(s.italic);
    font.setWeight(static_cast<QFont::Weight>(s.weight));
    if (!s.family.isEmpty())
        font.setFamilies({s.family});
    label.setFont(font);
    label.setTextFormat(s.format);
    label.setTextInteractionFlags(s.interaction);
    label.setFrameShape(s.frame);
    label.setWordWrap(s.wrap);
    label.setAlignment(s.alignment);
    label.setMargin(s.margin);
    label.setIndent(s.indent);
    label.setLayoutDirection(s.direction);
    label.setEnabled(s.enabled);
    label.setFocusPolicy(s.focus);
    // The buddy is a child of the label's parent and is deleted with it.
    if (s.buddy)
        label.setBuddy(new QWidget(label.parentWidget()));
}

// Runs before the labels are created, so they come into being under the background role and style
// sheet they are tested with.
void prepare_parent(QWidget& parent, const LabelSetup& s)
{
    if (s.parent_background != QPalette::NoRole)
        parent.setBackgroundRole(s.parent_background);
    if (!s.parent_sheet.isEmpty())
        parent.setStyleSheet(s.parent_sheet);
}

QSize size_for(QLabel& label, const LabelSetup& s)
{
    QSize size = s.size.isEmpty() ? label.sizeHint() : s.size;
    if (s.wrap && s.size.height() <= 0)
        size.setHeight(label.heightForWidth(size.width()));
    // A QImage with a zero side is null and cannot be painted on, so even a label with an empty
    // hint gets one pixel each way.
    return size.expandedTo(QSize(1, 1));
}

// The label's own painting on a transparent image: no background, no children.
QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill, stray pixels would make equal
    // paintings differ.
    image.fill(Qt::transparent);
    // An empty region stands for the whole widget. The empty flags replace render's defaults,
    // which would draw the window background and the children as well.
    widget.render(&image, QPoint(), QRegion(), {});
    return image;
}

const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d");
const QString paragraph =
    QStringLiteral("A subtitle long enough to wrap when the column is narrow, with several words in it");

// Each case builds the label twice, ours coloured through its setters and a QLabel coloured
// through the palette, and compares the two images. After that it checks the colour ours reports
// and whether it took a palette of its own. A case with a new kind of set-up that only QLabel
// paints also needs a term in qt_only.
TEST(LabelPaint, OwnPaintingMatchesQLabelWithTheColourInItsPalette)
{
    // clang-format off
    const LabelSetup cases[] = {
        {.name = "title", .text = QStringLiteral("Item 1"), .colour = QStringLiteral("#ffe3e3e3")},
        {.name = "named colour", .text = QStringLiteral("Named"), .colour = QStringLiteral("red")},
        {.name = "half alpha", .text = QStringLiteral("Half"), .colour = QStringLiteral("#80ff0000")},
        {.name = "no colour", .text = QStringLiteral("Inherited")},
        {.name = "invalid colour", .text = QStringLiteral("Invalid"), .colour = QStringLiteral("nonsense")},
        {.name = "opacity", .text = QStringLiteral("Faded"), .colour = QStringLiteral("#ff00ff00"), .opacity = 0.4},
        {.name = "opacity without colour", .text = QStringLiteral("Faded"), .opacity = 0.5},
        {.name = "invisible", .text = QStringLiteral("Gone"), .colour = QStringLiteral("#ff0000ff"), .opacity = -1},
        {.name = "bold serif", .text = QStringLiteral("Heading"), .colour = QStringLiteral("#ff123456"),
         .pixel_size = 28, .weight = 700, .family = QStringLiteral("DejaVu Serif")},
        {.name = "italic overhang", .text = QStringLiteral("fff"), .colour = QStringLiteral("#ff000000"),
         .pixel_size = 40, .italic = true},
        {.name = "right bottom", .text = QStringLiteral("Right"), .colour = QStringLiteral("#ffffffff"),
         .alignment = Qt::AlignRight | Qt::AlignBottom, .size = QSize(160, 60)},
        {.name = "centred", .text = QStringLiteral("Centre"), .colour = QStringLiteral("#ff336699"),
         .alignment = Qt::AlignCenter, .size = QSize(170, 50)},
        {.name = "wrapped", .text = paragraph, .colour = QStringLiteral("#ffaabbcc"), .wrap = true,
         .size = QSize(130, 0)},
        {.name = "wrapped justified", .text = paragraph, .colour = QStringLiteral("#ff445566"),
         .alignment = Qt::AlignJustify | Qt::AlignTop, .wrap = true, .size = QSize(150, 0)},
        {.name = "wrapped right to left", .text = hebrew + QStringLiteral(" ") + hebrew + QStringLiteral(" ") + hebrew,
         .colour = QStringLiteral("#ff884422"), .wrap = true, .size = QSize(90, 0)},
        {.name = "right to left text", .text = hebrew, .colour = QStringLiteral("#ff228844"), .size = QSize(200, 30)},
        {.name = "right to left widget", .text = QStringLiteral("Latin"), .colour = QStringLiteral("#ff228844"),
         .size = QSize(200, 30), .direction = Qt::RightToLeft},
        {.name = "punctuation in a right to left widget", .text = QStringLiteral("(Latin, text!)"),
         .colour = QStringLiteral("#ff228844"), .size = QSize(200, 30), .direction = Qt::RightToLeft},
        {.name = "mixed directions", .text = hebrew + QStringLiteral(" 12 abc."),
         .colour = QStringLiteral("#ff228844"), .size = QSize(220, 30)},
        {.name = "lines and tab", .text = QStringLiteral("first\tline\nsecond line"),
         .colour = QStringLiteral("#ff101010")},
        {.name = "margin and indent", .text = QStringLiteral("Indented"), .colour = QStringLiteral("#ff0000ff"),
         .alignment = Qt::AlignLeft | Qt::AlignTop, .size = QSize(180, 60), .margin = 4, .indent = 12},
        {.name = "indent at the right", .text = QStringLiteral("Indented"), .colour = QStringLiteral("#ff0000ff"),
         .alignment = Qt::AlignRight | Qt::AlignBottom, .size = QSize(180, 60), .indent = 9},
        {.name = "clipped", .text = QStringLiteral("Much wider than the label"), .colour = QStringLiteral("#ff00aa00"),
         .size = QSize(40, 10)},
        {.name = "disabled", .text = QStringLiteral("Disabled"), .colour = QStringLiteral("#ffcc0000"), .enabled = false},
        {.name = "on a base background", .text = QStringLiteral("Base"), .colour = QStringLiteral("#ffcc0000"),
         .parent_background = QPalette::Base},
        {.name = "markup shown as text", .text = QStringLiteral("<b>not bold</b>"), .colour = QStringLiteral("#ff000000")},
        {.name = "empty", .text = QString(), .colour = QStringLiteral("#ffff0000"), .size = QSize(30, 20)},
        // Only QLabel paints these.
        {.name = "rich text", .text = QStringLiteral("<b>bold</b> and <i>italic</i>"),
         .colour = QStringLiteral("#ff804020"), .format = Qt::RichText},
        {.name = "selectable", .text = QStringLiteral("Select me"), .colour = QStringLiteral("#ff206080"),
         .interaction = Qt::TextSelectableByMouse},
        {.name = "framed", .text = QStringLiteral("Boxed"), .colour = QStringLiteral("#ff00ff00"), .frame = QFrame::Box},
        {.name = "under a style sheet", .text = QStringLiteral("Sheet"), .colour = QStringLiteral("#ff0000ff"),
         .parent_sheet = QStringLiteral("QLabel { color: #00ff00; }")},
        {.name = "focusable", .text = QStringLiteral("Focus\tme"), .colour = QStringLiteral("#ff0000ff"),
         .focus = Qt::StrongFocus},
        {.name = "mnemonic", .text = QStringLiteral("&Save"), .colour = QStringLiteral("#ff0000ff"), .buddy = true},
    };
    // clang-format on
    for (const LabelSetup& c : cases) {
        SCOPED_TRACE(c.name);
        // Two parents keep the labels apart while both get the same surroundings. They live on the
        // stack and delete their labels when the case ends.
        QWidget ours_parent;
        QWidget plain_parent;
        prepare_parent(ours_parent, c);
        prepare_parent(plain_parent, c);
        auto* ours = new WrapLabel(c.text, &ours_parent);
        auto* plain = new QLabel(c.text, &plain_parent);
        configure(*ours, c);
        configure(*plain, c);
        ours->set_color(c.colour);
        ours->set_opacity(c.opacity);
        if (const QColor k = palette_colour(c, plain_parent); k.isValid()) {
            QPalette own = plain->palette();
            // Without a colour group, setColor writes the active, inactive and disabled groups
            // together, so the disabled case keeps the given colour too.
            own.setColor(QPalette::WindowText, k);
            plain->setPalette(own);
        }
        // One size, taken from the QLabel, serves both labels, so a wrong size hint of ours cannot
        // show up here as a painting difference.
        const QSize size = size_for(*plain, c);
        ours->resize(size);
        plain->resize(size);

        const QImage expected = painted(*plain);
        // This paint has to come before the attribute check at the end of the loop, because a
        // label that QLabel must paint moves its colour into the palette only when it is first
        // painted.
        const QImage actual = painted(*ours);
        EXPECT_EQ(actual, expected);
        // (A style sheet polishes the palettes in a different order; its colour wins either way.)
        if (c.parent_sheet.isEmpty())
            EXPECT_EQ(ours->text_colour(), plain->palette().color(QPalette::WindowText));
        // Two blank images would compare equal as well. This makes sure that a case shows
        // something, except for the empty text and the opacity of -1, which must show nothing.
        const bool draws = !c.text.isEmpty() && c.opacity > 0;
        EXPECT_EQ(painted_pixels(expected) > 0, draws);
        // Plain text in a colour of its own is painted without a palette of its own.
        const bool qt_only = c.format != Qt::PlainText || c.interaction != Qt::LinksAccessibleByMouse ||
                             c.frame != QFrame::NoFrame || !c.parent_sheet.isEmpty() || c.buddy ||
                             c.focus != Qt::NoFocus;
        // Qt sets WA_SetPalette on a widget that was given palette entries of its own, so it tells
        // which way the colour went.
        EXPECT_EQ(ours->testAttribute(Qt::WA_SetPalette), qt_only);
    }
}

// The colour a shown label's text appears in as its window paints it: the most frequent colour
// other than the window's white (edges of glyphs blend, and neighbouring glyphs may overlap).
QColor shown_ink(QWidget& window, WrapLabel& label)
{
    // The label is a direct child of the window, so its geometry is already in window coordinates.
    // The grab makes the label paint again, which a paint counter sees.
    const QImage image = window.grab(label.geometry()).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb c = image.pixel(x, y); qRed(c) + qGreen(c) + qBlue(c) < 3 * 255)
                ++counts[c];
    // Equal counts go to the lower QRgb value, as the map is sorted by it and max_element keeps
    // the first of equals. An all-white area leaves the map empty and gives an invalid colour.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor(most->first);
}

// The steps build on each other: each sets colour and opacity on the same label, and whether it
// must repaint depends on what the step before left behind.
TEST(LabelPaint, ColourAndOpacityChangesRepaintAndUnchangedOnesDoNot)
{
    QWidget window;
    QPalette white = window.palette();
    // Only the Window role changes. WindowText stays as it was, and the step without a colour is
    // measured against it.
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    // Full blocks cover large solid areas, so the most frequent colour is the ink itself and not a
    // blended glyph edge.
    auto* label = new WrapLabel(QStringLiteral("██████"));
    QFont font = label->font();
    font.setPixelSize(30);
    label->setFont(font);
    layout->addWidget(label);
    label->set_color(QStringLiteral("#ff000000"));
    window.resize(300, 100);
    window.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    label->installEventFilter(&counter);
    // Handling one event can post another, so a single round might stop before the repaint.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    // Paints caused by showing the window must not count for the first step, which is why this
    // comes after settling.
    counter.paints = 0;

    struct Step {
        const char* name;
        QString colour;
        double opacity;
        bool repaints;
        QColor ink;  // the darkest pixel on the white window
    };
    // Half opacity over white gives the mean with 255: 0xc0 is 192, and (192 + 255) / 2 rounds to
    // 224, or 0xe0, while 0 becomes 128, or 0x80. The second and third steps must not repaint
    // because "#c00000" and "#ffc00000" are the same opaque colour. An invalid ink means that it
    // is worked out from the inherited colour.
    const Step steps[] = {
        {"new colour", QStringLiteral("#ffc00000"), 1.0, true, QColor(0xc0, 0, 0)},
        {"same colour", QStringLiteral("#ffc00000"), 1.0, false, QColor(0xc0, 0, 0)},
        {"same colour written differently", QStringLiteral("#c00000"), 1.0, false, QColor(0xc0, 0, 0)},
        {"half opacity", QStringLiteral("#ffc00000"), 0.5, true, QColor(0xe0, 0x80, 0x80)},
        {"no colour at half opacity", QString(), 0.5, true, QColor()},
        {"back to a colour", QStringLiteral("#ff0000c0"), 1.0, true, QColor(0, 0, 0xc0)},
    };
    const QColor inherited = window.palette().color(QPalette::WindowText);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        label->set_color(step.colour);
        label->set_opacity(step.opacity);
        settle();
        // Only whether it painted is compared, since the number of paints depends on how Qt merges
        // updates.
        EXPECT_EQ(counter.paints > 0, step.repaints);
        QColor ink = step.ink;
        // The added 1 rounds halves up: an inherited 0 gives (0 + 255 + 1) / 2 = 128.
        if (!ink.isValid()) {
            // Half the inherited colour over white.
            ink = QColor((inherited.red() + 255 + 1) / 2, (inherited.green() + 255 + 1) / 2,
                         (inherited.blue() + 255 + 1) / 2);
        }
        const QColor shown = shown_ink(window, *label);
        // Blending may round a half either way, 223 or 224 for 0xc0, so one step per channel is
        // allowed.
        EXPECT_LE(std::abs(shown.red() - ink.red()), 1) << shown.name().toStdString();
        EXPECT_LE(std::abs(shown.green() - ink.green()), 1) << shown.name().toStdString();
        EXPECT_LE(std::abs(shown.blue() - ink.blue()), 1) << shown.name().toStdString();
        counter.paints = 0;  // the grab painted too
    }
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetPalette));
}

// Follows one selectable label through the hand-over: the colour stays out of the palette until
// the first paint, is written there directly afterwards, and leaves the palette again when it is
// cleared.
TEST(LabelPaint, ALabelThatQtMustPaintKeepsItsColourInThePalette)
{
    QWidget parent;
    auto* label = new WrapLabel(QStringLiteral("Select me"), &parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // No layout runs here, so the label needs a size of its own before it can be painted to an
    // image.
    label->resize(label->sizeHint());
    label->set_color(QStringLiteral("#ff00ff00"));
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetPalette));
    // The first paint moves the colour into the palette, where later changes follow it.
    painted(*label);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    label->set_color(QStringLiteral("#ff0000ff"));
    // No paint lies between the setter and this check: once the colour lives in the palette,
    // set_color has to update it at once.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    label->set_color(QString());
    // Clearing the colour must remove the label's own palette entry, not overwrite it, or the
    // label would stop following its parent.
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetPalette));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), parent.palette().color(QPalette::WindowText));
    EXPECT_EQ(label->text_colour(), parent.palette().color(QPalette::WindowText));
}

}  // namespace
