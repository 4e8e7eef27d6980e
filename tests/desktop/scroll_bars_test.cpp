// The slim scroll bars of scrolling nodes: no arrows, a rounded handle in the node's colour at low
// alpha over a transparent groove, clear of rounded corners, restyled only when that changes.
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "desktop/scroll_bars.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Desktop::scroll_handle_color;
using Pelora::Testing::LoadedView;

namespace {

QScrollBar* vertical_bar(LoadedView& v, const std::string& path)
{
    auto* area = v.widget(path)->findChild<QScrollArea*>();
    return area ? area->verticalScrollBar() : nullptr;
}

QImage picture(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TranslucentBackground);
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts style changes of a widget, that is style sheets set on it.
class StyleChanges : public QObject {
public:
    explicit StyleChanges(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

Layers::ComputedStyle style_with(const std::string& text_color, const std::string& fill)
{
    Layers::ComputedStyle style;
    style.text_color = text_color;
    style.fill = fill;
    return style;
}

}  // namespace

TEST(ScrollBars, HandleColourIsTheTextColourElseAContrastToTheFill)
{
    EXPECT_EQ(scroll_handle_color(style_with("#ff00ff00", "#ffffffff")), QColor(0, 255, 0));
    EXPECT_EQ(scroll_handle_color(style_with("", "#ff102030")), QColor(255, 255, 255));
    EXPECT_EQ(scroll_handle_color(style_with("", "#fff0f0f0")), QColor(0, 0, 0));
    EXPECT_EQ(scroll_handle_color(style_with("", "")), QColor(128, 128, 128));
    Layers::ComputedStyle gradient = style_with("", "0:#ff000000,1:#ffffffff");
    gradient.fill_gradient = true;
    EXPECT_EQ(scroll_handle_color(gradient), QColor(255, 255, 255));
}

TEST(ScrollBars, SlimRoundedHandleInTheTextColourOverATransparentGroove)
{
    LoadedView v("scroll_bars");
    ASSERT_TRUE(v.loaded);
    QScrollBar* bar = vertical_bar(v, "Tinted");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 10);
    EXPECT_EQ(bar->height(), 100);

    bar->setValue(0);
    const QImage image = picture(bar);
    // No arrow at either end: the groove is bare there, and the handle starts right at the top.
    EXPECT_EQ(image.pixelColor(5, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(5, 99).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 10).alpha(), 0);
    EXPECT_EQ(image.pixelColor(9, 10).alpha(), 0);
    const QColor handle = image.pixelColor(5, 10);
    EXPECT_EQ(handle.red(), 255);
    EXPECT_EQ(handle.blue(), 0);
    EXPECT_NEAR(handle.alpha(), 89, 2);
    // The handle covers a quarter of the groove (100 of 400 pixels), rounded at its ends.
    EXPECT_EQ(image.pixelColor(5, 60).alpha(), 0);
    EXPECT_LT(image.pixelColor(2, 2).alpha(), handle.alpha());
}

TEST(ScrollBars, AHandleOverADarkFillIsLightAndKeepsClearOfRoundedCorners)
{
    LoadedView v("scroll_bars");
    QScrollBar* bar = vertical_bar(v, "Dark");
    ASSERT_NE(bar, nullptr);
    const QImage image = picture(bar);
    const QColor handle = image.pixelColor(5, 20);
    EXPECT_EQ(handle.red(), 255);
    EXPECT_EQ(handle.green(), 255);
    EXPECT_NEAR(handle.alpha(), 89, 2);
    // A 12-pixel corner keeps the handle's end 6 pixels from the top.
    EXPECT_EQ(image.pixelColor(5, 4).alpha(), 0);
    auto* area = v.widget("Dark")->findChild<QScrollArea*>();
    EXPECT_EQ(area->horizontalScrollBar()->height(), 10);
    EXPECT_EQ(area->horizontalScrollBar()->styleSheet(), bar->styleSheet());
}

TEST(ScrollBars, FollowANewColourButAreNotRestyledWhenItStays)
{
    LoadedView v("scroll_bars");
    QScrollBar* bar = vertical_bar(v, "Tinted");
    ASSERT_NE(bar, nullptr);
    StyleChanges changes(bar);
    v.model.toggle_state("App/Tinted", "Padded");
    v.render();
    EXPECT_EQ(changes.count, 0);

    v.model.toggle_state("App/Tinted", "Blue");
    v.render();
    EXPECT_GE(changes.count, 1);
    bar->setValue(0);
    const QColor handle = picture(bar).pixelColor(5, 10);
    EXPECT_EQ(handle.blue(), 255);
    EXPECT_EQ(handle.red(), 0);
}
