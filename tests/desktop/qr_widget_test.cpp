// QR widget: what it paints is read back module by module and compared with the library's own
// symbol for the same text, plus the corner shapes, centring, colours and failure cases.
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <qrcodegen.hpp>

#include <string>

#include "desktop/qr_widget.h"
#include "view_support.h"

namespace Pelora::Desktop {
namespace {

// The opaque white fill makes light modules read as light whatever the window colour is. Colours
// are written alpha first.
Layers::ComputedStyle white_card(const std::string& data)
{
    Layers::ComputedStyle style;
    style.fill = "#ffffffff";
    style.data = data;
    return style;
}

// grab() renders the widget without it being shown. The tests use widget coordinates as pixel
// coordinates, which holds at a device pixel ratio of 1.
QImage paint(QrWidget& widget, int width, int height)
{
    widget.resize(width, height);
    return widget.grab().toImage();
}

// Fractions are cut off, so a point anywhere inside a pixel reads that pixel. The threshold is
// halfway, so a blended edge pixel counts for the side it is nearer to.
bool dark_pixel(const QImage& image, double x, double y)
{
    return qGray(image.pixel(static_cast<int>(x), static_cast<int>(y))) < 128;
}

// Geometry of the painted symbol, as the widget lays it out.
struct Grid {
    // x0 and y0 are the symbol's top left corner in the widget, cell is the side of one module;
    // all three can be fractional.
    double x0, y0, cell;
};

// Centres the largest square that fits inside the padding. At 260 by 220 with 40 on the left and
// 10 at the bottom, 220 by 210 remain, so the side is 210, x0 is 5 + 40 = 45 and y0 is 0. Needs a
// symbol, as it divides by its size.
Grid grid_of(const QrWidget& widget, const Layers::ComputedStyle& s, int width, int height)
{
    const double cw = width - (s.padding_left + s.padding_right);
    const double ch = height - (s.padding_top + s.padding_bottom);
    const double side = std::min(cw, ch);
    return {(cw - side) / 2 + s.padding_left, (ch - side) / 2 + s.padding_top, side / widget.size};
}

TEST(QrWidget, PaintedModulesMatchTheLibrarySymbol)
{
    struct Case {
        std::string text;
        double pad_left, pad_top, pad_right, pad_bottom;
        int width, height;
    };
    // Uneven paddings and sizes make a mixed-up side or axis shift the grid. The last text is
    // split in two literals because the "e" would otherwise be read as part of the hex escape
    // before it.
    const Case cases[] = {
        {"HELLO WORLD", 0, 0, 0, 0, 250, 250},
        {"https://docs.pelora.example/guide", 12, 12, 12, 12, 300, 300},
        {"0123456789", 40, 0, 0, 10, 260, 220},
        {"Gr\xc3\xbc\xc3\x9f"
         "e aus Pelora",
         5, 30, 15, 0, 240, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Layers::ComputedStyle style = white_card(c.text);
        style.padding_left = c.pad_left;
        style.padding_top = c.pad_top;
        style.padding_right = c.pad_right;
        style.padding_bottom = c.pad_bottom;
        QrWidget widget(style);
        const auto expected = qrcodegen::QrCode::encodeText(c.text.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
        // The grid's cell depends on the size, so with a different size every later sample would
        // be off.
        ASSERT_EQ(widget.size, expected.getSize());
        const QImage image = paint(widget, c.width, c.height);
        const Grid g = grid_of(widget, style, c.width, c.height);
        // Counted and checked once, so a wrong symbol gives one failure and not one for each
        // module.
        int mismatches = 0;
        // Samples the middle of each cell, where rounded corners and blended edges do not reach.
        for (int y = 0; y < widget.size; ++y)
            for (int x = 0; x < widget.size; ++x)
                if (dark_pixel(image, g.x0 + (x + 0.5) * g.cell, g.y0 + (y + 0.5) * g.cell) !=
                    expected.getModule(x, y))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(QrWidget, OuterCornersRoundAndNeighboursMerge)
{
    const std::string text = "rounded modules";
    QrWidget widget(white_card(text));
    // Whole-pixel cells of 20: a rounded corner (radius 7) leaves the pixel centred 1.5 pixels
    // from both edges light, a square one leaves it dark.
    const int cell = 20;
    // Without padding the grid starts at 0, so module x covers the pixels from 20x to 20x + 19.
    const int side = widget.size * cell;
    const QImage image = paint(widget, side, side);
    // dx and dy pick the corner by sign. For module 0 the right side reads pixel 18 and the left
    // side pixel 1, both centred 1.5 from their edge. From the arc's centre that is 5.5 each way,
    // about 7.8 in all, so beyond the radius of 7.
    auto corner_dark = [&](int x, int y, int dx, int dy) {
        const int px = dx > 0 ? (x + 1) * cell - 2 : x * cell + 1;
        const int py = dy > 0 ? (y + 1) * cell - 2 : y * cell + 1;
        return dark_pixel(image, px, py);
    };
    const Grid g{0, 0, double(cell)};
    // Without these the test would pass on a symbol that has neither shape.
    bool found_isolated = false, found_run = false;
    for (int y = 0; y < widget.size; ++y) {
        for (int x = 0; x < widget.size; ++x) {
            if (!widget.dark(x, y))
                continue;
            // At the border this asks for -1 or for size, so dark() has to answer for places
            // outside the symbol too.
            const bool up = widget.dark(x, y - 1), down = widget.dark(x, y + 1);
            const bool left = widget.dark(x - 1, y), right = widget.dark(x + 1, y);
            // Only the four side neighbours count; a module touched by others just at its corners
            // must still have all four corners cut.
            if (!up && !down && !left && !right) {
                found_isolated = true;
                EXPECT_TRUE(dark_pixel(image, g.x0 + (x + 0.5) * g.cell, g.y0 + (y + 0.5) * g.cell));
                EXPECT_FALSE(corner_dark(x, y, -1, -1)) << x << "," << y;
                EXPECT_FALSE(corner_dark(x, y, 1, -1)) << x << "," << y;
                EXPECT_FALSE(corner_dark(x, y, 1, 1)) << x << "," << y;
                EXPECT_FALSE(corner_dark(x, y, -1, 1)) << x << "," << y;
            }
            // The left end of a horizontal pair with nothing above or below either module.
            if (!left && right && !up && !down && !widget.dark(x + 1, y - 1) && !widget.dark(x + 1, y + 1) &&
                !widget.dark(x + 2, y)) {
                // The pair is exactly two long, so the outer corners of both modules can be
                // checked from its left end.
                found_run = true;
                EXPECT_FALSE(corner_dark(x, y, -1, -1));
                EXPECT_FALSE(corner_dark(x, y, -1, 1));
                // Where the two modules meet, the shape continues without a notch.
                EXPECT_TRUE(corner_dark(x, y, 1, -1));
                EXPECT_TRUE(corner_dark(x, y, 1, 1));
                EXPECT_TRUE(corner_dark(x + 1, y, -1, -1));
                EXPECT_TRUE(corner_dark(x + 1, y, -1, 1));
                EXPECT_FALSE(corner_dark(x + 1, y, 1, -1));
                EXPECT_FALSE(corner_dark(x + 1, y, 1, 1));
            }
        }
    }
    EXPECT_TRUE(found_isolated);
    EXPECT_TRUE(found_run);
}

// At 200 by 100 the symbol's side is 100, with (200 - 100) / 2 = 50 left free on each side.
TEST(QrWidget, WideWidgetDrawsACentredSquareSymbol)
{
    QrWidget widget(white_card("centre me"));
    const QImage image = paint(widget, 200, 100);
    // Starts inside out, so the first dark pixel sets all four bounds and an image without one
    // fails the checks.
    int left = 200, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (dark_pixel(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The finder patterns fill three corners of the symbol, so the dark extent is the symbol.
    EXPECT_EQ(left, 50);
    // The last column is 50 + 100 - 1.
    EXPECT_EQ(right, 149);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 99);
}

TEST(QrWidget, ModulesTakeTheTextColourOrBlack)
{
    struct Case {
        std::string text_color;
        QRgb expected;
    };
    // An empty colour and one that cannot be parsed both fall back to black; the middle case is
    // opaque blue.
    const Case cases[] = {
        {"", qRgb(0, 0, 0)}, {"#ff0000ff", qRgb(0, 0, 255)}, {"not a colour", qRgb(0, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text_color);
        Layers::ComputedStyle style = white_card("colour");
        style.text_color = c.text_color;
        QrWidget widget(style);
        const QImage image = paint(widget, 210, 210);
        // The symbol for this short text has 21 modules a side, so at 210 pixels a cell is 10 and
        // the sample below is at 35, 35. The masks there drop the alpha byte.
        const Grid g = grid_of(widget, style, 210, 210);
        // The centre of the top-left finder pattern is always dark.
        EXPECT_EQ(image.pixel(int(g.x0 + 3.5 * g.cell), int(g.y0 + 3.5 * g.cell)) & 0xffffff,
                  c.expected & 0xffffff);
    }
}

// An empty text and one beyond what any QR symbol can hold must end in the same state: size 0, no
// modules, and a widget that still paints its background.
TEST(QrWidget, NoSymbolPaintsOnlyTheRoundedBackground)
{
    const std::string too_long(10000, 'x');
    for (const std::string& text : {std::string(), too_long}) {
        SCOPED_TRACE(text.size());
        Layers::ComputedStyle style = white_card(text);
        style.fill = "#ff00ff00";
        // Only this corner is given a radius, and the count below also requires the other three to
        // be square.
        style.radius_top_left = 20;
        QrWidget widget(style);
        EXPECT_EQ(widget.size, 0);
        EXPECT_TRUE(widget.modules.empty());
        const QImage image = paint(widget, 120, 80);
        // Every pixel outside the rounded corner's square is background; the corner is cut.
        int other = 0;
        // Leaves out the 20 by 20 square at the top left, whose blended arc pixels have no single
        // right colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (x >= 20 || y >= 20)
                    other += (image.pixel(x, y) & 0xffffff) != 0x00ff00;
        EXPECT_EQ(other, 0);
        // Measured from the arc's centre at 20, 20, this pixel is about 26 away and so cut off,
        // while the one at 15, 15 is about 6 away and filled.
        EXPECT_NE(image.pixel(1, 1) & 0xffffff, 0x00ff00u);
        EXPECT_EQ(image.pixel(15, 15) & 0xffffff, 0x00ff00u);
    }
}

TEST(QrWidget, EncodesOnlyWhenTheTextChanges)
{
    QrWidget widget(white_card("same"));
    const int size = widget.size;
    ASSERT_GT(size, 0);
    // A re-encode would overwrite this marker.
    widget.modules[0] = 7;
    // Has to return before encoding, as the marker could not survive a new symbol.
    widget.set_data("same");
    EXPECT_EQ(widget.modules[0], 7);
    widget.set_data("other");
    EXPECT_EQ(widget.data, "other");
    // The top left module belongs to a finder pattern and is dark in every symbol, so a 1 here
    // shows that the marker was overwritten.
    EXPECT_EQ(widget.modules[0], 1);

    // A text that failed is tried again, and an empty text clears the symbol.
    widget.set_data(std::string(10000, '9'));
    EXPECT_EQ(widget.size, 0);
    widget.set_data("");
    EXPECT_EQ(widget.size, 0);
    EXPECT_TRUE(widget.modules.empty());
    // Neither the failure nor the empty text may leave the widget unable to encode again.
    widget.set_data("back");
    EXPECT_GT(widget.size, 0);
}

TEST(QrWidget, BinaryDataIsEncodedWhole)
{
    // The explicit length keeps the bytes after the NUL, where the constructor would otherwise
    // stop.
    const std::string text("a\0b\xff\x01", 5);
    QrWidget widget(white_card(text));
    // encodeText() takes a C string and would end at the NUL, so the expected symbol is built from
    // a byte segment.
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const auto expected = qrcodegen::QrCode::encodeSegments({qrcodegen::QrSegment::makeBytes(bytes)},
                                                            qrcodegen::QrCode::Ecc::MEDIUM);
    ASSERT_EQ(widget.size, expected.getSize());
    for (int y = 0; y < widget.size; ++y)
        for (int x = 0; x < widget.size; ++x)
            ASSERT_EQ(widget.dark(x, y), expected.getModule(x, y)) << x << "," << y;
    // Cut at the NUL byte the symbol would carry "a" alone.
    const auto truncated = qrcodegen::QrCode::encodeText("a", qrcodegen::QrCode::Ecc::MEDIUM);
    // Guards the comparison above: it would mean little if the cut text gave the same modules.
    bool differs = false;
    for (int y = 0; y < widget.size; ++y)
        for (int x = 0; x < widget.size; ++x)
            differs |= widget.dark(x, y) != truncated.getModule(x, y);
    EXPECT_TRUE(differs);
}

TEST(QrWidget, OpacityFadesTheWholeWidget)
{
    Layers::ComputedStyle style = white_card("fade");
    style.fill = "#ffff0000";
    QrWidget widget(style);
    widget.set_opacity(0.5);
    QImage image = paint(widget, 210, 210);
    const Grid g = grid_of(widget, style, 210, 210);
    // 3.5 cells in is the dark centre of the finder pattern, and 1.5 cells in is the light ring
    // around it, where the fill shows.
    const QRgb module = image.pixel(int(g.x0 + 3.5 * g.cell), int(g.y0 + 3.5 * g.cell));
    const QRgb background = image.pixel(int(g.x0 + 1.5 * g.cell), int(g.y0 + 1.5 * g.cell));
    // Half-transparent black and red over the window colour: neither fully dark nor fully red.
    EXPECT_GT(qGray(module), 40);
    // An opaque fill would give 255 here. Red must still outweigh green, so the fill has faded but
    // not gone.
    EXPECT_LT(qRed(background), 250);
    EXPECT_GT(qRed(background), qGreen(background));
}

// Goes through the model and the view rather than through set_data(), to show that a change of the
// node's data reaches the widget already there.
TEST(QrWidgetInView, NodeDataIsEncodedAndUpdatedInPlace)
{
    Testing::LoadedView lv("../desktop_widgets/form");
    ASSERT_TRUE(lv.loaded);
    QrWidget* widget = lv.node("Code").as<QrWidget>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->data, "https://docs.pelora.example/");
    // Qualified because QrWidget has its own size, the number of modules a side, which hides the
    // one in QWidget.
    EXPECT_EQ(widget->QWidget::size(), QSize(120, 120));
    EXPECT_DOUBLE_EQ(widget->opacity, 0.5);
    const auto first =
        qrcodegen::QrCode::encodeText("https://docs.pelora.example/", qrcodegen::QrCode::Ecc::MEDIUM);
    EXPECT_EQ(widget->size, first.getSize());

    lv.model.set_data("App/Code", "changed");
    lv.render();
    // The same pointer as before: the view must update the widget and not replace it.
    EXPECT_EQ(lv.node("Code").as<QrWidget>(), widget);
    EXPECT_EQ(widget->data, "changed");
    const auto second = qrcodegen::QrCode::encodeText("changed", qrcodegen::QrCode::Ecc::MEDIUM);
    // Compared with a fresh symbol, because the new text alone would not show that it was encoded
    // again.
    ASSERT_EQ(widget->size, second.getSize());
    for (int y = 0; y < widget->size; ++y)
        for (int x = 0; x < widget->size; ++x)
            ASSERT_EQ(widget->dark(x, y), second.getModule(x, y));
}

}  // namespace
}  // namespace Pelora::Desktop
