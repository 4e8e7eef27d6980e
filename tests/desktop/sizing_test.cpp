// Sizes that come from content: a box of fixed width with an image that keeps its aspect ratio,
// and a combo box whose selected label must fit the room its layout gives it.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/combo_widget.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Desktop::ComboWidget;
using Pelora::Testing::LoadedView;

TEST(Sizing, AnAspectRatioFollowsTheWidthOfItsOwnBox)
{
    for (const int window : {800, 1200}) {
        SCOPED_TRACE(window);
        LoadedView v("sizing", {window, 700});
        ASSERT_TRUE(v.loaded);
        // 400 wide at a ratio of 2 is 200 tall, whatever the window's width, and the box around
        // it is exactly as tall: no band below the image.
        EXPECT_EQ(v.geometry("Holder/Picture").size(), QSize(400, 200));
        EXPECT_EQ(v.geometry("Holder").size(), QSize(400, 200));
    }
}

TEST(Sizing, AComboShowsItsLabelInFullAndElidesOnlyWhenItMustNot)
{
    LoadedView v("sizing", {800, 700});
    v.model.set_options("App/Density", {{"c", "Comfortable"}, {"k", "Compact"}});
    v.render();
    auto* widget = qobject_cast<ComboWidget*>(v.widget("Density"));
    ASSERT_NE(widget, nullptr);
    // A moment after its items change the inner combo resizes itself to its own hint, as here.
    widget->combo->adjustSize();
    v.settle();
    const QRect inner = widget->combo->geometry();
    EXPECT_EQ(widget->width(), 168);
    EXPECT_EQ(inner, QRect(12, 8, 168 - 24 - 17, widget->height() - 16));
    EXPECT_EQ(widget->shown_label(), "Comfortable");

    // On the pixels: white ink reaches as far right as the whole label does.
    const QFontMetrics metrics(widget->combo->font());
    const QImage image = widget->grab().toImage();
    int ink_right = -1;
    for (int x = 0; x < inner.right() + 1; ++x)
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            if (qRed(image.pixel(x, y)) > 128)
                ink_right = x;
    EXPECT_GE(ink_right, inner.left() + metrics.horizontalAdvance("Comfortable") - 4) << ink_right;

    // Too narrow for the label: it ends in an ellipsis instead of being cut off.
    widget->setFixedWidth(90);
    v.settle();
    EXPECT_TRUE(widget->shown_label().endsWith(QChar(0x2026))) << widget->shown_label().toStdString();
    EXPECT_LE(metrics.horizontalAdvance(widget->shown_label()), widget->combo->width());

    // Without a width of its own the combo asks for the label and its chevron.
    ComboWidget free;
    Layers::ComputedStyle style;
    style.font_size = 14;
    free.configure(style, {{"c", "Comfortable"}}, "c");
    EXPECT_GE(free.sizeHint().width(), metrics.horizontalAdvance("Comfortable") + 17);
}

TEST(Sizing, ABoxWithoutChildrenSitsAsItWouldWithItsEmptyLayout)
{
    LoadedView v("empty_boxes", {800, 700});
    ASSERT_TRUE(v.loaded);
    const std::vector<std::string> paths = {"Row/Padded", "Row/Tall",    "Row/Sideways",
                                            "Row/Fixed",  "Column/Wide", "Column/Flat"};
    std::vector<QRect> before;
    for (const std::string& path : paths)
        before.push_back(v.geometry(path));
    // Padding and border give the sizes of a box with nothing inside.
    EXPECT_EQ(before[0].size(), QSize(20, 20));
    EXPECT_EQ(before[1].size(), QSize(6, 36));
    EXPECT_EQ(before[3].size(), QSize(32, 32));
    EXPECT_EQ(before[4].width(), 50);
    // Asking for a box's layout makes it; every box must stay exactly where it was.
    for (const std::string& path : paths)
        ASSERT_NE(v.node(path).layout(), nullptr) << path;
    v.settle();
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(v.geometry(paths[i]), before[i]) << paths[i];
}
