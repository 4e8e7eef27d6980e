// Floating bars, bottom sheets and side sheets, on real widgets driven through the model's renders;
// slides run in real time and are waited on by their finished signal.
#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <vector>

#include "desktop/box_widget.h"
#include "floats_support.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Desktop::VBoxWidget;
using Pelora::Testing::LoadedView;
using Pelora::Testing::monotone;
using Pelora::Testing::record;
using Pelora::Testing::running_animations;
using Pelora::Testing::spin;
using Pelora::Testing::wait_finished;

namespace {

// The opacity effect a floating panel or a scrim fades with.
QGraphicsOpacityEffect* opacity_effect(QWidget* widget)
{
    return widget ? qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()) : nullptr;
}

// The one slide that an update has just started (slides are children of the root).
QVariantAnimation* the_slide(LoadedView& v)
{
    const auto running = running_animations(v.root);
    return running.size() == 1 ? running.front() : nullptr;
}

}  // namespace

struct BarCase {
    const char* state;
    double offset;
    int visible_height;
};

TEST(FloatingBar, PinnedBottomSitsOnTheParentsBottomEdgeAndPushesTheContentUp)
{
    // Host: 300 high, border 2, bottom padding 10 (base bottom margin 12); the bar is 60 high.
    const BarCase cases[] = {{"", 0, 60}, {"Half", 0.5, 30}, {"Gone", 1, 0}};
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.state);
        LoadedView v("../floats/bars");
        ASSERT_TRUE(v.loaded);
        if (*c.state) {
            v.model.toggle_state("App/Host/Player", c.state);
            v.render();
            ASSERT_TRUE(wait_finished(the_slide(v)));
            v.settle();
        }
        const auto host = v.node("Host");
        const auto bar = v.node("Host/Player");
        ASSERT_TRUE(bar.floats_at_bottom());
        EXPECT_FALSE(bar.floating().sheet);
        EXPECT_EQ(bar.floating().parent, "App/Host");
        EXPECT_EQ(host.floated(), 1);
        EXPECT_EQ(bar.outer()->parentWidget(), host.box());
        EXPECT_EQ(host.layout()->indexOf(bar.outer()), -1);
        EXPECT_DOUBLE_EQ(bar.offset(), c.offset);
        ASSERT_EQ(host.box()->height(), 300);
        EXPECT_EQ(bar.outer()->geometry(), QRect(2, 300 - 2 - 60 + static_cast<int>(60 * c.offset), 996, 60));
        EXPECT_EQ(bar.outer()->isVisible(), c.offset < 1);
        EXPECT_DOUBLE_EQ(opacity_effect(bar.outer())->opacity(), 1 - c.offset);
        EXPECT_EQ(host.layout()->contentsMargins().bottom(), 12 + c.visible_height);
        // The content packs at the end, so it ends right above the visible part of the bar.
        EXPECT_EQ(v.widget("Host/Content")->geometry().bottom() + 1, 300 - 12 - c.visible_height);
    }
}

TEST(FloatingBar, IsPaintedOverItsParentAndFollowsItsWidth)
{
    LoadedView v("../floats/bars");
    const auto bar = v.node("Host/Player");
    const QImage image = v.grab();
    const QPoint centre = bar.outer()->mapTo(v.root, bar.outer()->rect().center());
    EXPECT_EQ(image.pixelColor(centre), QColor(255, 0, 0));

    v.root->resize(700, 800);
    v.settle();
    EXPECT_EQ(bar.outer()->geometry(), QRect(2, 300 - 2 - 60, 696, 60));
}

TEST(FloatingBar, BottomSheetIgnoresANewOffsetWhileAModalSheetSlides)
{
    LoadedView v("../floats/bars");
    const auto host = v.node("Sheet Host");
    const auto sheet = v.node("Sheet Host/Sheet");
    const auto drawer = v.node("Sheet Host/Drawer");
    ASSERT_TRUE(sheet.floats_at_bottom() && drawer.floats_at_bottom());
    EXPECT_TRUE(sheet.floating().sheet);
    EXPECT_FALSE(sheet.floating().modal_sheet);
    EXPECT_TRUE(drawer.floating().modal_sheet);
    EXPECT_EQ(host.floated(), 2);
    // Sheets lie over the content: the parent's margin stays at its base.
    EXPECT_EQ(host.layout()->contentsMargins().bottom(), 0);
    EXPECT_EQ(sheet.outer()->geometry(), QRect(0, 220, 1000, 80));
    // The drawer starts out of view, below the bottom edge; its height comes from its content.
    EXPECT_FALSE(drawer.outer()->isVisible());
    EXPECT_EQ(drawer.outer()->geometry(), QRect(0, 300, 1000, 100));

    v.model.toggle_state("App/Sheet Host/Sheet", "Away");
    v.model.toggle_state("App/Sheet Host/Drawer", "Open");
    v.view->render_now();
    QVariantAnimation* slide = the_slide(v);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->duration(), 200);
    EXPECT_EQ(slide->easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_TRUE(drawer.floating().sliding);
    EXPECT_TRUE(drawer.outer()->isVisible());
    EXPECT_FALSE(sheet.floating().sliding);

    const std::vector<double> offsets = record(slide, [&drawer] { return drawer.offset(); });
    ASSERT_FALSE(offsets.empty());
    EXPECT_TRUE(monotone(offsets, true));
    EXPECT_LE(offsets.front(), 1.0);
    EXPECT_GE(offsets.back(), 0.0);
    v.settle();
    EXPECT_FALSE(drawer.floating().sliding);
    EXPECT_DOUBLE_EQ(drawer.offset(), 0);
    EXPECT_EQ(drawer.outer()->geometry(), QRect(0, 200, 1000, 100));
    EXPECT_TRUE(drawer.outer()->isVisible());
    // The bottom sheet did not move.
    EXPECT_DOUBLE_EQ(sheet.offset(), 0);
    EXPECT_EQ(sheet.outer()->geometry(), QRect(0, 220, 1000, 80));
    EXPECT_TRUE(sheet.outer()->isVisible());
}

TEST(FloatingBar, LosingItsOverlayPutsItBackAsTheFirstChild)
{
    LoadedView v("../floats/bars");
    const auto host = v.node("Host");
    const auto bar = v.node("Host/Player");
    QWidget* outer = bar.outer();
    v.model.toggle_state("App/Host/Player", "Docked");
    v.render();
    EXPECT_FALSE(bar.floats_at_bottom());
    EXPECT_EQ(bar.outer(), outer);
    EXPECT_FALSE(bar.floats());
    EXPECT_EQ(host.floated(), 0);
    // Back as the first child, right after the leading spacer.
    EXPECT_EQ(host.layout()->indexOf(outer), 1);
    EXPECT_LT(host.layout()->indexOf(outer), host.layout()->indexOf(v.node("Host/Content").outer()));
    EXPECT_EQ(outer->graphicsEffect(), nullptr);
    EXPECT_TRUE(outer->isVisible());
    EXPECT_EQ(host.layout()->contentsMargins().bottom(), 12);
    // Laid out again: bar and content stack at the end of the host.
    EXPECT_EQ(outer->geometry().bottom() + 1, v.widget("Host/Content")->geometry().top());
}

TEST(FloatingBar, RemovingAShownBarGivesItsParentTheMarginBack)
{
    LoadedView v("../floats/bars");
    const auto host = v.node("Host");
    ASSERT_EQ(host.layout()->contentsMargins().bottom(), 72);
    v.model.hide("App/Host/Player");
    v.render();
    EXPECT_FALSE(v.view->has_node("App/Host/Player"));
    EXPECT_EQ(host.floated(), 0);
    EXPECT_EQ(host.layout()->contentsMargins().bottom(), 12);
    EXPECT_EQ(v.widget("Host/Content")->geometry().bottom() + 1, 300 - 12);
}

TEST(FloatingBar, RemovingASheetWhileItSlidesStopsTheSlide)
{
    LoadedView v("../floats/bars");
    v.model.toggle_state("App/Sheet Host/Drawer", "Open");
    v.view->render_now();
    QPointer<QVariantAnimation> slide = the_slide(v);
    ASSERT_TRUE(slide);
    v.model.hide("App/Sheet Host/Drawer");
    v.render();
    EXPECT_TRUE(!slide || slide->state() == QAbstractAnimation::Stopped);
    spin(300);
    EXPECT_FALSE(slide);
    EXPECT_FALSE(v.view->has_node("App/Sheet Host/Drawer"));
    EXPECT_EQ(v.node("Sheet Host").floated(), 1);
    EXPECT_EQ(v.node("Sheet Host/Sheet").outer()->geometry(), QRect(0, 220, 1000, 80));
}

TEST(FloatingBar, ScrollingReachesTheModelExceptWhileABarSlides)
{
    // Narrow, so that the model counts the scrolled distance.
    LoadedView v("../floats/scroll", {500, 600});
    ASSERT_TRUE(v.loaded);
    auto* area = v.widget("List")->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GE(bar->maximum(), 100);
    bar->setValue(10);
    EXPECT_DOUBLE_EQ(v.model.scroll_travel, 10);

    // While the sheet slides the content moves by itself; that is not the user scrolling.
    v.model.toggle_state("App/Sheet Host/Drawer", "Open");
    v.view->render_now();
    QVariantAnimation* slide = the_slide(v);
    ASSERT_NE(slide, nullptr);
    bar->setValue(20);
    EXPECT_DOUBLE_EQ(v.model.scroll_travel, 10);
    ASSERT_TRUE(wait_finished(slide));
    bar->setValue(25);
    EXPECT_DOUBLE_EQ(v.model.scroll_travel, 15);

    // The sheet goes away with its host in the middle of a slide: scrolling counts again.
    v.model.toggle_state("App/Sheet Host/Drawer", "Open");
    v.view->render_now();
    ASSERT_NE(the_slide(v), nullptr);
    v.model.hide("App/Sheet Host");
    v.render();
    ASSERT_FALSE(v.view->has_node("App/Sheet Host/Drawer"));
    bar->setValue(30);
    EXPECT_DOUBLE_EQ(v.model.scroll_travel, 20);

    // Made again, the sheet floats and follows its host's width once more.
    v.model.show("App/Sheet Host");
    v.render();
    const auto drawer = v.node("Sheet Host/Drawer");
    ASSERT_TRUE(drawer.floats_at_bottom());
    v.root->resize(400, 600);
    v.settle();
    EXPECT_EQ(drawer.outer()->width(), 400);
}

struct SideCase {
    const char* state;
    QRect sheet;
};

TEST(SideSheet, TakesItsCapOrTheWholeWidthAtTheRightEdge)
{
    // The host is 1000 wide and 200 high, without a border.
    const SideCase cases[] = {{"", QRect(680, 0, 320, 200)}, {"Full", QRect(0, 0, 1000, 200)}};
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.state);
        LoadedView v("../floats/side");
        ASSERT_TRUE(v.loaded);
        if (*c.state) {
            v.model.toggle_state("App/Side Host/Panel", c.state);
            v.render();
        }
        const auto host = v.node("Side Host");
        const auto side = v.node("Side Host/Panel");
        ASSERT_TRUE(side.floats_at_side());
        EXPECT_EQ(host.floated(), 1);
        // Never wrapped in a width cap: the placement applies it.
        EXPECT_EQ(side.outer(), side.widget());
        EXPECT_EQ(side.outer()->parentWidget(), host.box());
        EXPECT_EQ(side.outer()->geometry(), c.sheet);
        EXPECT_TRUE(side.outer()->isVisible());
        ASSERT_NE(side.scrim(), nullptr);
        EXPECT_EQ(side.scrim()->geometry(), QRect(0, 0, 1000, 200));
        EXPECT_TRUE(side.scrim()->isVisible());
        EXPECT_DOUBLE_EQ(opacity_effect(side.scrim())->opacity(), 1.0);
    }
}

TEST(SideSheet, ScrimClickReachesTheModelAndTheSheetSlidesOut)
{
    LoadedView v("../floats/side");
    const auto host = v.node("Side Host");
    const auto side = v.node("Side Host/Panel");
    int clicks = 0;
    v.model.on_click("App/Side Host/Panel", [&] {
        ++clicks;
        v.model.toggle_state("App/Side Host/Panel", "Closed");
    });
    // Beside the sheet the scrim is on top, dimming the host: blue under half-opacity black.
    QWidget* beside = host.box()->childAt(QPoint(100, 100));
    EXPECT_EQ(beside, side.scrim());
    EXPECT_EQ(host.box()->childAt(QPoint(800, 100)), side.outer());
    const QColor dimmed = v.grab().pixelColor(host.box()->mapTo(v.root, QPoint(100, 100)));
    EXPECT_NEAR(dimmed.blue(), 128, 2);
    EXPECT_EQ(dimmed.alpha(), 255);

    ASSERT_TRUE(LoadedView::press(beside, QPoint(100, 100)));
    EXPECT_EQ(clicks, 1);
    QVariantAnimation* slide = the_slide(v);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->duration(), 200);
    EXPECT_TRUE(side.floating().sliding);
    const std::vector<double> offsets = record(slide, [&side] { return side.offset(); });
    EXPECT_TRUE(monotone(offsets, false));
    v.settle();
    EXPECT_FALSE(side.floating().sliding);
    EXPECT_DOUBLE_EQ(side.offset(), 1);
    EXPECT_EQ(side.outer()->geometry(), QRect(1000, 0, 320, 200));
    EXPECT_FALSE(side.outer()->isVisible());
    EXPECT_FALSE(side.scrim()->isVisible());
    EXPECT_DOUBLE_EQ(opacity_effect(side.scrim())->opacity(), 0.0);
}

TEST(SideSheet, RemovingTheSheetReleasesItsScrim)
{
    LoadedView v("../floats/side");
    QPointer<QWidget> scrim = v.node("Side Host/Panel").scrim();
    ASSERT_TRUE(scrim);
    v.model.hide("App/Side Host/Panel");
    v.view->render_now();
    EXPECT_TRUE(!scrim || !scrim->isVisible());
    v.settle();
    EXPECT_FALSE(scrim);
    EXPECT_EQ(v.node("Side Host").floated(), 0);
    // Nothing dims the host any more.
    const QColor plain = v.grab().pixelColor(v.geometry("Side Host").topLeft() + QPoint(100, 100));
    EXPECT_EQ(plain, QColor(0, 0, 255));
}
