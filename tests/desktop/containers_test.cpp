// The container widgets on their own: painting, presses, width caps, labels and the root.
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "desktop/box_layout.h"
#include "desktop/box_widget.h"
#include "desktop/max_width.h"
#include "desktop/painter_paths.h"
#include "desktop/root_container.h"
#include "desktop/wrap_label.h"
#include "support/qt_print.h"

using namespace Pelora::Desktop;

namespace {

// Builds container widgets without a loaded view and checks them from outside, through rendered
// pixels, event delivery and geometry. paint() makes the background translucent before grabbing,
// so a pixel that nothing painted reads as alpha 0 and a fill keeps its own alpha. press() sends a
// synchronous left press, and a PressCounter as parent shows whether the child let it through.
// Layout tests activate the layout before reading sizes, so they need not wait for the event loop.
// The label and box layout tests compare against plain Qt classes given the same content, which
// makes Qt's own answers the reference.
QImage paint(QWidget& widget)
{
    widget.setAttribute(Qt::WA_TranslucentBackground);
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

Layers::ComputedStyle style_with_fill(const std::string& fill)
{
    Layers::ComputedStyle style;
    style.fill = fill;
    return style;
}

// Receives presses that the child lets through.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // The event arrives accepted, and not calling QWidget's handler, which would ignore it, keeps
    // it so. The press therefore stops here and is counted once.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Whether the press ended accepted, by the widget itself or by a parent it went on to.
bool press(QWidget* widget, QPoint position)
{
    QMouseEvent event(QEvent::MouseButtonPress, position, widget->mapToGlobal(position), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // QApplication hands an ignored mouse press on to the parent widget, so a single call covers
    // the whole way up and returns when delivery has ended.
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

}  // namespace

TEST(RoundedPath, RoundsCornersAndSparseKeepsSquareOnes)
{
    const QRectF rect(0, 0, 40, 40);
    const QPainterPath round = rounded_path(rect, 10, 10, 10, 10);
    // The arc's centre is (10, 10), about 12.7 away from (1, 1), which puts that point outside a
    // radius of 10. The point at (20, 0.5) lies on the straight part of the top edge and stays
    // inside.
    EXPECT_FALSE(round.contains(QPointF(1, 1)));
    EXPECT_TRUE(round.contains(QPointF(20, 20)));
    EXPECT_TRUE(round.contains(QPointF(20, 0.5)));

    // Only the top-left corner is rounded.
    const QPainterPath sparse = rounded_path_sparse(rect, 10, 0, 0, 0);
    EXPECT_FALSE(sparse.contains(QPointF(1, 1)));
    EXPECT_TRUE(sparse.contains(QPointF(39, 1)));
    EXPECT_TRUE(sparse.contains(QPointF(39, 39)));
    EXPECT_TRUE(sparse.contains(QPointF(1, 39)));

    // A negative radius still draws an arc in the full form but leaves the corner square in
    // the sparse one.
    EXPECT_NE(rounded_path(rect, -4, 0, 0, 0).elementCount(),
              rounded_path_sparse(rect, -4, 0, 0, 0).elementCount());
}

TEST(GradientStops, ParsesPositionsAndColoursInOrder)
{
    struct Case {
        QString text;
        QList<double> positions;
        QList<QColor> colors;
    };
    // A piece without a colon, such as "broken", is dropped and its neighbours are kept; blanks
    // around the parts and empty pieces are ignored. #80000000 has alpha 0x80, which is 128. The
    // stops keep the order of the text and are not sorted, so 1 may come before 0.
    const QList<Case> cases = {
        {"0:#ffff0000,1:#ff0000ff", {0, 1}, {QColor(255, 0, 0), QColor(0, 0, 255)}},
        {"0:#ffff0000,broken,1:#ff0000ff", {0, 1}, {QColor(255, 0, 0), QColor(0, 0, 255)}},
        {" 0.25 : #80000000 ,,", {0.25}, {QColor(0, 0, 0, 128)}},
        {"1:#ff00ff00,0:#ffffffff", {1, 0}, {QColor(0, 255, 0), QColor(255, 255, 255)}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        const QGradientStops stops = parse_gradient_stops(c.text);
        // Ends the test on a length mismatch, since the loop indexes the expected lists by the
        // parsed size.
        ASSERT_EQ(stops.size(), c.positions.size()) << c.text.toStdString();
        for (qsizetype i = 0; i < stops.size(); ++i) {
            EXPECT_DOUBLE_EQ(stops[i].first, c.positions[i]) << c.text.toStdString();
            EXPECT_EQ(stops[i].second, c.colors[i]) << c.text.toStdString();
        }
    }
}

TEST(BoxPaint, BorderLiesInsideTheWidgetAndCornersStayClear)
{
    VBoxWidget box;
    Layers::ComputedStyle style = style_with_fill("#ff2040a0");
    style.border_fill = "#ffff0000";
    style.border_thickness = 2;
    style.radius_top_left = style.radius_top_right = style.radius_bottom_left = style.radius_bottom_right = 8;
    box.set_style(style);
    box.resize(100, 60);
    const QImage image = paint(box);

    EXPECT_EQ(image.pixelColor(50, 30), QColor(0x20, 0x40, 0xa0));
    // The 2-pixel outline covers rows 0 and 1 on the straight part of each edge.
    for (QPoint p : {QPoint(50, 0), QPoint(50, 1), QPoint(50, 59), QPoint(0, 30), QPoint(99, 30)})
        EXPECT_EQ(image.pixelColor(p), QColor(255, 0, 0)) << p.x() << "," << p.y();
    // Row 2 already shows the fill, so the outline is exactly two pixels thick and none of it
    // falls outside the widget.
    EXPECT_EQ(image.pixelColor(50, 2), QColor(0x20, 0x40, 0xa0));
    // With a radius of 8, the middle of a corner pixel is about 10.6 from the arc's centre, so
    // neither fill nor border touches it.
    for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59)})
        EXPECT_EQ(image.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
}

TEST(BoxPaint, FillsSolidGradientAndTranslucentColours)
{
    VBoxWidget box;
    box.resize(40, 100);

    // 0x80 is 128. Nothing lies behind the box in the grabbed image, so the fill's alpha can be
    // read back directly.
    box.set_style(style_with_fill("#80000000"));
    QColor half = paint(box).pixelColor(20, 50);
    EXPECT_EQ(half.alpha(), 128);
    EXPECT_EQ(half.red(), 0);

    // The broken middle stop is skipped, which leaves a plain red to blue gradient.
    Layers::ComputedStyle gradient = style_with_fill("0:#ffff0000,x,1:#ff0000ff");
    gradient.fill_gradient = true;
    box.set_style(gradient);
    const QImage image = paint(box);
    // The gradient runs from top to bottom. Over 100 rows the first and last are within about one
    // percent of the pure end colours, so the limits of 240 and 15 leave slack for rounding.
    EXPECT_GT(image.pixelColor(20, 0).red(), 240);
    EXPECT_LT(image.pixelColor(20, 0).blue(), 15);
    EXPECT_GT(image.pixelColor(20, 99).blue(), 240);
    EXPECT_LT(image.pixelColor(20, 99).red(), 15);

    // The box's own opacity scales what it paints.
    box.set_style(style_with_fill("#ffffffff"));
    // 255 × 0.5 is 127.5, which may round either way, hence the tolerance of 1.
    box.set_opacity(0.5);
    EXPECT_NEAR(paint(box).pixelColor(20, 50).alpha(), 128, 1);
}

TEST(BoxPaint, EmptyFillAndBorderWithoutColourPaintNothing)
{
    VBoxWidget box;
    Layers::ComputedStyle style;
    // A thickness without a border colour must not fall back to some default pen. The points at
    // (0, 0) and (1, 15) would lie in such a 4-pixel border, and (15, 15) checks the empty fill.
    style.border_thickness = 4;
    box.set_style(style);
    box.resize(30, 30);
    const QImage image = paint(box);
    for (QPoint p : {QPoint(0, 0), QPoint(1, 15), QPoint(15, 15)})
        EXPECT_EQ(image.pixelColor(p).alpha(), 0);
}

TEST(BoxPress, ResizeEdgesFollowTheEightPixelBands)
{
    struct Case {
        QPoint at;
        Qt::Edges edges;
    };
    const QSize size(100, 80);
    // The bands include their eighth pixel: x = 8 still counts as left and 9 does not. On the far
    // sides they start at size minus 8, so x = 92 is right in a width of 100 and y = 72 is bottom
    // in a height of 80. A point in two bands gives both edges.
    const Case cases[] = {
        {{3, 3}, Qt::TopEdge | Qt::LeftEdge},
        {{50, 40}, {}},
        {{8, 40}, Qt::LeftEdge},
        {{9, 40}, {}},
        {{92, 40}, Qt::RightEdge},
        {{96, 78}, Qt::RightEdge | Qt::BottomEdge},
        {{50, 72}, Qt::BottomEdge},
        {{2, 77}, Qt::LeftEdge | Qt::BottomEdge},
        {{97, 1}, Qt::RightEdge | Qt::TopEdge},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resize_edges(c.at, size), c.edges) << c.at.x() << "," << c.at.y();
}

TEST(BoxPress, ClickHandlerTakesThePressAndPlainBoxesPassItOn)
{
    PressCounter parent;
    auto* box = new VBoxWidget(&parent);
    box->resize(50, 50);
    int clicks = 0;
    box->click_handler = [&] { ++clicks; };
    // Even a resizable, draggable box only clicks when it has a handler.
    box->resize_window = true;
    box->drag_window = true;
    // (3, 3) lies in the top-left resize band, so this also settles the order: the click handler
    // is tried before resizing and dragging.
    EXPECT_TRUE(press(box, {3, 3}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(parent.presses, 0);

    box->click_handler = nullptr;
    box->resize_window = false;
    box->drag_window = false;
    // The result of press() says nothing here, because the parent accepts the press as well; only
    // the parent's counter shows where it went.
    press(box, {25, 25});
    EXPECT_EQ(parent.presses, 1);
}

TEST(BoxPress, DragAndResizeBoxesTakeThePressOnAShownWindow)
{
    PressCounter window;
    window.resize(200, 200);
    auto* box = new VBoxWidget(&window);
    box->setGeometry(0, 0, 200, 200);
    window.show();
    // The window handle exists only once the native window has been created, which show() brings
    // about. Without it this test would not cover a shown window.
    ASSERT_NE(window.windowHandle(), nullptr);

    box->resize_window = true;
    press(box, {3, 3});
    EXPECT_EQ(window.presses, 0);
    // Away from the edges a resize-only box lets the press through to its parent.
    press(box, {100, 100});
    EXPECT_EQ(window.presses, 1);
    box->drag_window = true;
    // The same point as before, now with dragging on: the count stays at 1 because the box keeps
    // the press.
    press(box, {100, 100});
    EXPECT_EQ(window.presses, 1);
}

TEST(BoxHover, ResizeBoxesShowTheEdgeCursor)
{
    QWidget window;
    auto* box = new VBoxWidget(&window);
    box->resize(100, 100);
    box->resize_window = true;
    // The view turns tracking on, so moves without a button reach the box.
    box->setMouseTracking(true);
    // Sends a move with no button held and returns the cursor it leaves on the box. Delivery is
    // synchronous, so the shape can be read at once.
    auto hover = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        return box->cursor().shape();
    };
    // Opposite corners share a diagonal: top-left and bottom-right use one shape, the other two
    // corners use the mirrored one.
    EXPECT_EQ(hover({2, 2}), Qt::SizeFDiagCursor);
    EXPECT_EQ(hover({98, 98}), Qt::SizeFDiagCursor);
    EXPECT_EQ(hover({2, 98}), Qt::SizeBDiagCursor);
    EXPECT_EQ(hover({98, 2}), Qt::SizeBDiagCursor);
    EXPECT_EQ(hover({2, 50}), Qt::SizeHorCursor);
    EXPECT_EQ(hover({50, 98}), Qt::SizeVerCursor);
    EXPECT_EQ(hover({50, 50}), Qt::ArrowCursor);
    // Puts an edge cursor back first, so that the leave event has something to clear.
    hover({2, 50});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    // Qt sets this attribute in setCursor and clears it in unsetCursor. False means that the box
    // has no cursor of its own left and takes its parent's, which an arrow set explicitly would
    // not give.
    EXPECT_FALSE(box->testAttribute(Qt::WA_SetCursor));
}

TEST(MaxWidth, CentresTheChildAtTheCapAndShrinksBelowIt)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget;
    auto* container = new MaxWidthContainer(child, 600);
    layout->addWidget(container);
    column.resize(1000, 100);
    column.show();
    layout->activate();
    EXPECT_EQ(container->width(), 1000);
    // The spare width is split evenly: (1000 - 600) / 2 = 200 on each side.
    EXPECT_EQ(child->geometry(), QRect(200, 0, 600, container->height()));

    column.resize(400, 100);
    layout->activate();
    // Below the cap there is nothing to centre, so the child gets the full 400 from x = 0.
    EXPECT_EQ(child->geometry(), QRect(0, 0, 400, container->height()));

    container->set_max_width(300);
    // Changing the cap places the child again at once, without activating the layout: (400 - 300)
    // / 2 = 50.
    EXPECT_EQ(child->geometry(), QRect(50, 0, 300, container->height()));
}

TEST(MaxWidth, FixedModeKeepsTheCapWidthInARow)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* container = new MaxWidthContainer(new QWidget, 200);
    auto* other = new QWidget;
    other->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Equal stretch would give each widget 500 of the 1000 pixels. Fixed mode has to hold the
    // container at 200 in spite of that.
    layout->addWidget(container, 1);
    layout->addWidget(other, 1);
    row.resize(1000, 50);
    row.show();
    container->set_fixed_mode(true);
    layout->activate();
    EXPECT_EQ(container->width(), 200);
    EXPECT_EQ(container->sizeHint().width(), 200);
    EXPECT_EQ(container->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);

    container->set_fixed_mode(false);
    layout->activate();
    // Leaving fixed mode must lift the width limit again; if it stayed, the container could not
    // grow back to its 500-pixel share.
    EXPECT_EQ(container->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(container->width(), 500);
}

TEST(MaxWidth, AsksTheChildForItsHeightAtTheCap)
{
    auto* label = new WrapLabel(QStringLiteral("word ").repeated(60));
    label->setWordWrap(true);
    MaxWidthContainer container(label, 150);
    ASSERT_TRUE(container.hasHeightForWidth());
    // However wide the container is, the child gets no more than 150, so its height has to be
    // worked out at 150 and not at 1000.
    EXPECT_EQ(container.heightForWidth(1000), label->heightForWidth(150));
    EXPECT_EQ(container.sizeHint().height(), label->heightForWidth(150));
    EXPECT_EQ(container.sizeHint().width(), 150);
    // The hint asks for the cap, but the minimum stays at 0 so that a narrow window can still
    // shrink the container.
    EXPECT_EQ(container.minimumSizeHint().width(), 0);
}

TEST(MaxWidth, KeepsTheChildsOwnHeightLimits)
{
    auto* child = new QWidget;
    // A plain QWidget has no size hint of its own, so the 40 can only come from these limits.
    child->setFixedHeight(40);
    MaxWidthContainer container(child, 100);
    EXPECT_EQ(container.sizeHint().height(), 40);
    EXPECT_EQ(container.minimumSizeHint().height(), 40);
    // A collapsed child (maximum height 0) collapses the container.
    child->setMinimumHeight(0);
    // setFixedHeight had set both limits to 40, which is why the minimum is cleared as well before
    // the maximum goes to 0.
    child->setMaximumHeight(0);
    EXPECT_EQ(container.sizeHint().height(), 0);
}

TEST(WrapLabelTest, WrappingLabelAsksForItsLongestLine)
{
    WrapLabel label(QStringLiteral("short\na much longer second line"));
    label.setWordWrap(true);
    const QFontMetrics metrics(label.font());
    // The width is that of the longest line as written, so the label asks for enough room to need
    // no further wrapping. The height then covers just the two explicit lines.
    EXPECT_EQ(label.sizeHint().width(),
              metrics.horizontalAdvance(QStringLiteral("a much longer second line")));
    EXPECT_EQ(label.sizeHint().height(), metrics.size(0, label.text()).height());
    // Markup is shown as written.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

// The wrapping label measures its text its own way to shape it less often; every size a layout
// asks for must still be the one a plain QLabel gives for the same text, font and settings.
TEST(WrapLabelTest, MeasuresLikeAPlainLabel)
{
    struct Case {
        const char* name;
        QString text;
        int pixel_size;
        bool italic;
        Qt::Alignment alignment;
        int margin;
        int minimum_width;
    };
    const QString hebrew =
        QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d");
    const Case cases[] = {
        {"short title", QStringLiteral("Item 1"), 14, false, Qt::AlignLeft | Qt::AlignVCenter, 0, 0},
        {"one long word", QStringLiteral("Supercalifragilisticexpialidocious"), 14, false,
         Qt::AlignLeft | Qt::AlignVCenter, 0, 0},
        {"paragraph",
         QStringLiteral("A subtitle long enough to wrap when the column is narrow ").repeated(3).trimmed(),
         14, false, Qt::AlignLeft | Qt::AlignVCenter, 0, 0},
        {"explicit break", QStringLiteral("first line\nsecond, longer line"), 14, false,
         Qt::AlignLeft | Qt::AlignVCenter, 0, 0},
        {"trailing space", QStringLiteral("ends with a space "), 14, false, Qt::AlignLeft | Qt::AlignVCenter,
         0, 0},
        {"tab", QStringLiteral("a\tb"), 14, false, Qt::AlignLeft | Qt::AlignVCenter, 0, 0},
        {"italic overhang", QStringLiteral("fff"), 40, true, Qt::AlignLeft | Qt::AlignVCenter, 0, 0},
        {"right aligned", QStringLiteral("Item 1"), 13, false, Qt::AlignRight | Qt::AlignBottom, 0, 0},
        {"right to left", hebrew, 14, false, Qt::AlignLeft | Qt::AlignVCenter, 0, 0},
        {"margin and minimum", QStringLiteral("Card 1 has a few words"), 18, false,
         Qt::AlignLeft | Qt::AlignTop, 3, 120},
        {"empty", QString(), 14, false, Qt::AlignLeft | Qt::AlignVCenter, 0, 0},
        {"centred right to left", hebrew, 14, false, Qt::AlignHCenter | Qt::AlignVCenter, 0, 0},
        {"justified words", QStringLiteral("Subtitle for item 17 of many"), 12, false,
         Qt::AlignJustify | Qt::AlignVCenter, 0, 0},
        {"ideographs",
         QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xe3\x81\xae\xe3\x83\x86\xe3\x82\xad"), 16,
         false, Qt::AlignLeft | Qt::AlignVCenter, 0, 0},
        {"large italic words", QStringLiteral("Ta Te WAVE office"), 30, true, Qt::AlignLeft | Qt::AlignTop, 2,
         0},
    };
    // Runs from nothing through widths that break the text to the largest size Qt allows. 60 and
    // 640 are asked again after the text changes.
    const int widths[] = {0, 1, 20, 45, 60, 80, 150, 300, 640, 2000, QWIDGETSIZE_MAX};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font;
        font.setPixelSize(c.pixel_size);
        font.setItalic(c.italic);
        WrapLabel ours(c.text);
        QLabel plain(c.text);
        // Both labels get the same settings in the same order. The cast gives the two list entries
        // one common type, which the loop needs.
        for (QLabel* label : {static_cast<QLabel*>(&ours), &plain}) {
            label->setTextFormat(Qt::PlainText);
            label->setFont(font);
            label->setWordWrap(true);
            label->setAlignment(c.alignment);
            label->setMargin(c.margin);
            // Zero stands for no minimum, so only the case with 120 calls the setter.
            if (c.minimum_width > 0)
                label->setMinimumWidth(c.minimum_width);
        }
        EXPECT_EQ(ours.minimumSizeHint(), plain.minimumSizeHint());
        // Fixed widths, and the widths where the whole text only just fits on one line.
        std::vector<int> asked(std::begin(widths), std::end(widths));
        // The width of the unwrapped text plus the margin on both sides. A line count flips around
        // this value, so an error of one pixel in measuring would show within the three pixels
        // tried on either side.
        const int whole = QFontMetrics(font).size(0, c.text).width() + 2 * c.margin;
        for (int near = whole - 3; near <= whole + 3; ++near)
            asked.push_back(near);
        for (const int width : asked) {
            SCOPED_TRACE(width);
            EXPECT_EQ(ours.heightForWidth(width), plain.heightForWidth(width));
        }
        // A changed text is measured anew.
        ours.setText(c.text + QStringLiteral(" and more words after it"));
        plain.setText(ours.text());
        EXPECT_EQ(ours.minimumSizeHint(), plain.minimumSizeHint());
        // Both widths were already asked with the old text, so a height remembered from then would
        // be caught here.
        EXPECT_EQ(ours.heightForWidth(60), plain.heightForWidth(60));
        EXPECT_EQ(ours.heightForWidth(640), plain.heightForWidth(640));
    }
}

// The box layout keeps heights for several widths; whatever changes inside must still reach
// them, as with a plain QBoxLayout holding the same labels.
TEST(BoxLayoutTest, HeightsForWidthFollowChangesInside)
{
    const QString short_text = QStringLiteral("Item 1");
    const QString long_text =
        QStringLiteral("A much longer title that has to wrap in a narrow column ").repeated(2);
    QWidget ours_holder;
    QWidget plain_holder;
    auto* ours = new Pelora::Desktop::BoxLayout(QBoxLayout::TopToBottom, &ours_holder);
    auto* plain = new QBoxLayout(QBoxLayout::TopToBottom, &plain_holder);
    WrapLabel* ours_labels[2] = {new WrapLabel(short_text), new WrapLabel(short_text)};
    // The reference side uses WrapLabel too, so any difference comes from the layout and not from
    // the labels.
    WrapLabel* plain_labels[2] = {new WrapLabel(short_text), new WrapLabel(short_text)};
    for (int i = 0; i < 2; ++i) {
        ours_labels[i]->setWordWrap(true);
        plain_labels[i]->setWordWrap(true);
        ours->addWidget(ours_labels[i]);
        plain->addWidget(plain_labels[i]);
    }
    // 80 and 300 come up twice with other widths in between, so a height kept from the first
    // request has to agree when it is asked for again.
    const int widths[] = {80, 300, 80, 640, 300, 150};
    const auto expect_same = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const int width : widths) {
            SCOPED_TRACE(width);
            EXPECT_EQ(ours->heightForWidth(width), plain->heightForWidth(width));
            EXPECT_EQ(ours->minimumHeightForWidth(width), plain->minimumHeightForWidth(width));
        }
    };
    expect_same("as made");
    // Neither layout is told about the change directly; the label's own geometry update has to
    // make the kept heights stale.
    ours_labels[1]->setText(long_text);
    plain_labels[1]->setText(long_text);
    expect_same("a longer text");
    QFont larger = ours_labels[0]->font();
    larger.setPixelSize(30);
    ours_labels[0]->setFont(larger);
    plain_labels[0]->setFont(larger);
    expect_same("a larger font");
    ours->setSpacing(17);
    plain->setSpacing(17);
    ours->setContentsMargins(3, 9, 3, 11);
    plain->setContentsMargins(3, 9, 3, 11);
    expect_same("spacing and margins");
    // A layout leaves out a hidden widget, so a height kept from before would be too large by the
    // label and its spacing.
    ours_labels[1]->hide();
    plain_labels[1]->hide();
    expect_same("a hidden label");
    // Equality alone would also hold if both layouts reported nothing, so this makes sure that
    // real heights were compared.
    EXPECT_GT(ours->heightForWidth(80), 0);
}

TEST(WrapLabelTest, ColourAndOpacityColourTheText)
{
    QWidget parent;
    auto* label = new WrapLabel(QStringLiteral("text"), &parent);
    const QColor inherited = parent.palette().color(QPalette::WindowText);
    label->set_color(QString());
    EXPECT_EQ(label->text_colour(), inherited);
    label->set_color(QStringLiteral("#ffff0000"));
    EXPECT_EQ(label->text_colour(), QColor(255, 0, 0));
    label->set_opacity(0.5);
    // Compares the 8-bit values: QColor stores channels more finely, so an alpha set as 0.5 and
    // one set as 128 can differ under == even though both read as 128.
    EXPECT_EQ(label->text_colour().rgba(), QColor(255, 0, 0, 128).rgba());
    label->set_opacity(-1);
    // An opacity below zero is held at zero, giving fully transparent text.
    EXPECT_EQ(label->text_colour().alpha(), 0);
    // Back to no colour at full opacity: the inherited colour again.
    label->set_opacity(1);
    label->set_color(QString());
    EXPECT_EQ(label->text_colour(), inherited);

    // Without a colour, a faded label fades the inherited text colour.
    label->set_opacity(0.5);
    QColor faded = inherited;
    // The opacity multiplies the alpha that the inherited colour already has and does not replace
    // it.
    faded.setAlphaF(faded.alphaF() * 0.5);
    EXPECT_EQ(label->text_colour().rgba(), faded.rgba());
}

TEST(WrapLabelTest, PaintsTheTextInItsColourWithoutABackground)
{
    WrapLabel label(QStringLiteral("WWWW"));
    QFont font = label.font();
    font.setPixelSize(30);
    label.setFont(font);
    label.set_color(QStringLiteral("#ff00ff00"));
    label.resize(label.sizeHint());
    const QImage image = paint(label);
    // Only fully opaque pixels are counted, because glyph edges are blended and have partial
    // alpha. Those that are opaque must be pure green; anything else would be a background or a
    // wrong text colour.
    int green = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255)
                (c == QColor(0, 255, 0) ? green : other)++;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(RootContainerTest, ReportsWidthAndMaximisedState)
{
    RootContainer root;
    std::vector<int> widths;
    std::vector<bool> states;
    // Both handlers are in place before the first resize and show, since Qt holds back the resize
    // event of a hidden widget until it is shown.
    root.width_handler = [&](int width) { widths.push_back(width); };
    root.maximized_handler = [&](bool maximized) { states.push_back(maximized); };
    root.resize(640, 480);
    root.show();
    // Looks only at the last report, so additional resize events on the way to the final size do
    // no harm.
    EXPECT_EQ(widths.back(), 640);
    root.resize(700, 480);
    EXPECT_EQ(widths.back(), 700);

    root.setWindowState(Qt::WindowMaximized);
    // Stops here if nothing was reported, because back() on an empty vector is undefined.
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.back());
    root.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(states.back());
}
