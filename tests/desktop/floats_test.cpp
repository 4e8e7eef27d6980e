// Floating panels, modal dialogs and the collapse animation, on real widgets driven through the
// model's renders; animations run in real time and are waited on by their finished signal.
#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <gtest/gtest.h>

#include <vector>

#include "desktop/box_widget.h"
#include "floats_support.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Desktop::VBoxWidget;
using Pelora::Testing::LoadedView;
using Pelora::Testing::running_animations;
using Pelora::Testing::wait_finished;

namespace {

constexpr int widget_size_max = 16777215;

// Lets the event loop run for a while, so that anything a stopped animation would still do has
// its chance to happen.
void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The one slide that an update has just started (slides are children of the root).
QVariantAnimation* the_slide(LoadedView& v)
{
    const auto running = running_animations(v.root);
    return running.size() == 1 ? running.front() : nullptr;
}

// Every value a running animation produces, as read from `read` right after the view saw it.
template <class Read>
std::vector<double> record(QVariantAnimation* animation, Read read)
{
    std::vector<double> seen;
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation, [&seen, read] { seen.push_back(read()); });
    wait_finished(animation);
    return seen;
}

bool monotone(const std::vector<double>& values, bool falling)
{
    for (std::size_t i = 1; i < values.size(); ++i)
        if (falling ? values[i] > values[i - 1] : values[i] < values[i - 1])
            return false;
    return true;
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
        auto& host = v.node("Host");
        auto& bar = v.node("Host/Player");
        ASSERT_TRUE(bar.bar_floating);
        EXPECT_FALSE(bar.is_sheet);
        EXPECT_EQ(bar.float_parent, "App/Host");
        EXPECT_EQ(host.floated_count, 1);
        EXPECT_EQ(bar.outer->parentWidget(), host.box);
        EXPECT_EQ(host.box_layout->indexOf(bar.outer), -1);
        EXPECT_DOUBLE_EQ(bar.bar_offset, c.offset);
        ASSERT_EQ(host.box->height(), 300);
        EXPECT_EQ(bar.outer->geometry(), QRect(2, 300 - 2 - 60 + static_cast<int>(60 * c.offset), 996, 60));
        EXPECT_EQ(bar.outer->isVisible(), c.offset < 1);
        EXPECT_DOUBLE_EQ(bar.bar_effect->opacity(), 1 - c.offset);
        EXPECT_EQ(host.box_layout->contentsMargins().bottom(), 12 + c.visible_height);
        // The content packs at the end, so it ends right above the visible part of the bar.
        EXPECT_EQ(v.widget("Host/Content")->geometry().bottom() + 1, 300 - 12 - c.visible_height);
    }
}

TEST(FloatingBar, IsPaintedOverItsParentAndFollowsItsWidth)
{
    LoadedView v("../floats/bars");
    auto& bar = v.node("Host/Player");
    const QImage image = v.grab();
    const QPoint centre = bar.outer->mapTo(v.root, bar.outer->rect().center());
    EXPECT_EQ(image.pixelColor(centre), QColor(255, 0, 0));

    v.root->resize(700, 800);
    v.settle();
    EXPECT_EQ(bar.outer->geometry(), QRect(2, 300 - 2 - 60, 696, 60));
}

TEST(FloatingBar, BottomSheetIgnoresANewOffsetWhileAModalSheetSlides)
{
    LoadedView v("../floats/bars");
    auto& host = v.node("Sheet Host");
    auto& sheet = v.node("Sheet Host/Sheet");
    auto& drawer = v.node("Sheet Host/Drawer");
    ASSERT_TRUE(sheet.bar_floating && drawer.bar_floating);
    EXPECT_TRUE(sheet.is_sheet);
    EXPECT_FALSE(sheet.is_modal_sheet);
    EXPECT_TRUE(drawer.is_modal_sheet);
    EXPECT_EQ(host.floated_count, 2);
    // Sheets lie over the content: the parent's margin stays at its base.
    EXPECT_EQ(host.box_layout->contentsMargins().bottom(), 0);
    EXPECT_EQ(sheet.outer->geometry(), QRect(0, 220, 1000, 80));
    // The drawer starts out of view, below the bottom edge; its height comes from its content.
    EXPECT_FALSE(drawer.outer->isVisible());
    EXPECT_EQ(drawer.outer->geometry(), QRect(0, 300, 1000, 100));

    v.model.toggle_state("App/Sheet Host/Sheet", "Away");
    v.model.toggle_state("App/Sheet Host/Drawer", "Open");
    v.view->render_now();
    QVariantAnimation* slide = the_slide(v);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->duration(), 200);
    EXPECT_EQ(slide->easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_TRUE(drawer.animating);
    EXPECT_TRUE(drawer.outer->isVisible());
    EXPECT_FALSE(sheet.animating);

    const std::vector<double> offsets = record(slide, [&drawer] { return drawer.bar_offset; });
    ASSERT_FALSE(offsets.empty());
    EXPECT_TRUE(monotone(offsets, true));
    EXPECT_LE(offsets.front(), 1.0);
    EXPECT_GE(offsets.back(), 0.0);
    v.settle();
    EXPECT_FALSE(drawer.animating);
    EXPECT_DOUBLE_EQ(drawer.bar_offset, 0);
    EXPECT_EQ(drawer.outer->geometry(), QRect(0, 200, 1000, 100));
    EXPECT_TRUE(drawer.outer->isVisible());
    // The bottom sheet did not move.
    EXPECT_DOUBLE_EQ(sheet.bar_offset, 0);
    EXPECT_EQ(sheet.outer->geometry(), QRect(0, 220, 1000, 80));
    EXPECT_TRUE(sheet.outer->isVisible());
}

TEST(FloatingBar, LosingItsOverlayPutsItBackAsTheFirstChild)
{
    LoadedView v("../floats/bars");
    auto& host = v.node("Host");
    auto& bar = v.node("Host/Player");
    QWidget* outer = bar.outer;
    v.model.toggle_state("App/Host/Player", "Docked");
    v.render();
    EXPECT_FALSE(bar.bar_floating);
    EXPECT_EQ(bar.outer, outer);
    EXPECT_TRUE(bar.float_parent.empty());
    EXPECT_EQ(host.floated_count, 0);
    EXPECT_EQ(host.box_layout->indexOf(outer), host.lead_count);
    EXPECT_LT(host.box_layout->indexOf(outer), host.box_layout->indexOf(v.node("Host/Content").outer));
    EXPECT_EQ(outer->graphicsEffect(), nullptr);
    EXPECT_EQ(bar.bar_effect, nullptr);
    EXPECT_TRUE(outer->isVisible());
    EXPECT_EQ(host.box_layout->contentsMargins().bottom(), 12);
    // Laid out again: bar and content stack at the end of the host.
    EXPECT_EQ(outer->geometry().bottom() + 1, v.widget("Host/Content")->geometry().top());
}

TEST(FloatingBar, RemovingAShownBarGivesItsParentTheMarginBack)
{
    LoadedView v("../floats/bars");
    auto& host = v.node("Host");
    ASSERT_EQ(host.box_layout->contentsMargins().bottom(), 72);
    v.model.hide("App/Host/Player");
    v.render();
    EXPECT_EQ(v.view->nodes.count("App/Host/Player"), 0u);
    EXPECT_EQ(host.floated_count, 0);
    EXPECT_EQ(host.box_layout->contentsMargins().bottom(), 12);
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
    EXPECT_EQ(v.view->nodes.count("App/Sheet Host/Drawer"), 0u);
    EXPECT_EQ(v.node("Sheet Host").floated_count, 1);
    EXPECT_EQ(v.node("Sheet Host/Sheet").outer->geometry(), QRect(0, 220, 1000, 80));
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
        auto& host = v.node("Side Host");
        auto& side = v.node("Side Host/Panel");
        ASSERT_TRUE(side.side_floating);
        EXPECT_EQ(host.floated_count, 1);
        // Never wrapped in a width cap: the placement applies it.
        EXPECT_EQ(side.outer, side.widget);
        EXPECT_EQ(side.outer->parentWidget(), host.box);
        EXPECT_EQ(side.outer->geometry(), c.sheet);
        EXPECT_TRUE(side.outer->isVisible());
        ASSERT_NE(side.scrim, nullptr);
        EXPECT_EQ(side.scrim->geometry(), QRect(0, 0, 1000, 200));
        EXPECT_TRUE(side.scrim->isVisible());
        EXPECT_DOUBLE_EQ(side.scrim_effect->opacity(), 1.0);
    }
}

TEST(SideSheet, ScrimClickReachesTheModelAndTheSheetSlidesOut)
{
    LoadedView v("../floats/side");
    auto& host = v.node("Side Host");
    auto& side = v.node("Side Host/Panel");
    int clicks = 0;
    v.model.on_click("App/Side Host/Panel", [&] {
        ++clicks;
        v.model.toggle_state("App/Side Host/Panel", "Closed");
    });
    // Beside the sheet the scrim is on top, dimming the host: blue under half-opacity black.
    QWidget* beside = host.box->childAt(QPoint(100, 100));
    EXPECT_EQ(beside, side.scrim);
    EXPECT_EQ(host.box->childAt(QPoint(800, 100)), side.outer);
    const QColor dimmed = v.grab().pixelColor(host.box->mapTo(v.root, QPoint(100, 100)));
    EXPECT_NEAR(dimmed.blue(), 128, 2);
    EXPECT_EQ(dimmed.alpha(), 255);

    ASSERT_TRUE(LoadedView::press(beside, QPoint(100, 100)));
    EXPECT_EQ(clicks, 1);
    QVariantAnimation* slide = the_slide(v);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->duration(), 200);
    EXPECT_TRUE(side.animating);
    const std::vector<double> offsets = record(slide, [&side] { return side.side_offset; });
    EXPECT_TRUE(monotone(offsets, false));
    v.settle();
    EXPECT_FALSE(side.animating);
    EXPECT_DOUBLE_EQ(side.side_offset, 1);
    EXPECT_EQ(side.outer->geometry(), QRect(1000, 0, 320, 200));
    EXPECT_FALSE(side.outer->isVisible());
    EXPECT_FALSE(side.scrim->isVisible());
    EXPECT_DOUBLE_EQ(side.scrim_effect->opacity(), 0.0);
}

TEST(SideSheet, RemovingTheSheetReleasesItsScrim)
{
    LoadedView v("../floats/side");
    QPointer<VBoxWidget> scrim = v.node("Side Host/Panel").scrim;
    ASSERT_TRUE(scrim);
    v.model.hide("App/Side Host/Panel");
    v.view->render_now();
    EXPECT_TRUE(!scrim || !scrim->isVisible());
    v.settle();
    EXPECT_FALSE(scrim);
    EXPECT_EQ(v.node("Side Host").floated_count, 0);
    // Nothing dims the host any more.
    const QColor plain = v.grab().pixelColor(v.geometry("Side Host").topLeft() + QPoint(100, 100));
    EXPECT_EQ(plain, QColor(0, 0, 255));
}

TEST(ModalOverlay, FirstRenderLaysItOutInPlaceALaterInsertMakesADialog)
{
    LoadedView v("../floats/modal");
    ASSERT_TRUE(v.loaded);
    EXPECT_TRUE(v.view->modals.empty());
    EXPECT_EQ(v.widget("Dialog")->window(), v.root);
    EXPECT_NE(v.view->nodes.at("App").box_layout->indexOf(v.node("Dialog").outer), -1);

    v.model.hide("App/Dialog");
    v.render();
    v.model.show("App/Dialog");
    v.render();
    ASSERT_EQ(v.view->modals.count("App/Dialog"), 1u);
    const auto modal = v.view->modals.at("App/Dialog");
    QWidget* dialog = modal.dialog;
    QWidget* dim = modal.dim;
    ASSERT_TRUE(dialog && dim);

    // A window of its own, frameless, translucent, application-modal, holding the node.
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parent(), v.root);
    EXPECT_EQ(dialog->windowType(), Qt::Dialog);
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(dialog));
    EXPECT_EQ(v.widget("Dialog")->window(), dialog);
    EXPECT_EQ(dialog->size(), QSize(200, 120));
    const QRect window = v.root->geometry();
    EXPECT_EQ(dialog->pos(), QPoint(window.x() + (window.width() - 200) / 2, window.y() + (window.height() - 120) / 2));
    EXPECT_EQ(dialog->grab().toImage().pixelColor(100, 100), QColor(255, 0, 0));

    // The dim layer covers the whole root, over the page, and follows its size.
    EXPECT_EQ(dim->parent(), v.root);
    EXPECT_FALSE(dim->isWindow());
    EXPECT_EQ(dim->geometry(), v.root->rect());
    const QImage image = v.grab();
    const QColor page = image.pixelColor(v.geometry("Page").center());
    EXPECT_NEAR(page.blue(), 128, 2);
    EXPECT_EQ(page.alpha(), 255);
    EXPECT_NEAR(image.pixelColor(600, 600).alpha(), 128, 2);
    v.root->resize(900, 700);
    v.settle();
    EXPECT_EQ(dim->geometry(), QRect(0, 0, 900, 700));
}

TEST(ModalOverlay, HidingTheNodeDeletesDialogAndDimLayer)
{
    LoadedView v("../floats/modal");
    v.model.on_click("App/Dialog/Close", [&] { v.model.hide("App/Dialog"); });
    v.model.hide("App/Dialog");
    v.render();
    v.model.show("App/Dialog");
    v.render();
    ASSERT_EQ(v.view->modals.count("App/Dialog"), 1u);
    QPointer<QWidget> dialog = v.view->modals.at("App/Dialog").dialog;
    QPointer<QWidget> dim = v.view->modals.at("App/Dialog").dim;

    ASSERT_TRUE(LoadedView::press(v.widget("Dialog/Close")));
    v.settle();
    EXPECT_TRUE(v.view->modals.empty());
    EXPECT_EQ(v.view->nodes.count("App/Dialog"), 0u);
    EXPECT_EQ(v.view->nodes.count("App/Dialog/Close"), 0u);
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(dim);
    EXPECT_EQ(v.grab().pixelColor(600, 600).alpha(), 0);
}

TEST(Collapse, AnimatesFromTheNaturalHeightToZeroAndBackThenLiftsTheLimit)
{
    LoadedView v("../floats/collapse");
    ASSERT_TRUE(v.loaded);
    auto& fold = v.node("Fold");
    QWidget* widget = fold.widget;
    ASSERT_EQ(widget->height(), 120);

    v.model.toggle_state("App/Fold", "Folded");
    v.view->render_now();
    QVariantAnimation* animation = fold.collapse_animation;
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(fold.collapsed);
    EXPECT_EQ(animation->duration(), 150);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_EQ(animation->startValue().toInt(), 120);
    EXPECT_EQ(animation->endValue().toInt(), 0);
    std::vector<double> heights = record(animation, [widget] { return widget->maximumHeight(); });
    ASSERT_FALSE(heights.empty());
    EXPECT_TRUE(monotone(heights, true));
    EXPECT_LE(heights.front(), 120);
    EXPECT_EQ(fold.collapse_animation, nullptr);
    EXPECT_EQ(widget->minimumHeight(), 0);
    EXPECT_EQ(widget->maximumHeight(), 0);
    v.settle();
    EXPECT_EQ(widget->height(), 0);
    EXPECT_EQ(v.geometry("Below").top(), 0);

    v.model.toggle_state("App/Fold", "Folded");
    v.view->render_now();
    animation = fold.collapse_animation;
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(fold.collapsed);
    EXPECT_EQ(animation->startValue().toInt(), 0);
    EXPECT_EQ(animation->endValue().toInt(), 120);
    heights = record(animation, [widget] { return widget->maximumHeight(); });
    EXPECT_TRUE(monotone(heights, false));
    EXPECT_EQ(widget->minimumHeight(), 0);
    EXPECT_EQ(widget->maximumHeight(), widget_size_max);
    v.settle();
    EXPECT_EQ(widget->height(), 120);
    EXPECT_EQ(v.geometry("Below").top(), 120);
}

TEST(Collapse, RemovingTheNodeWhileItCollapsesIsHarmless)
{
    LoadedView v("../floats/collapse");
    v.model.toggle_state("App/Fold", "Folded");
    v.view->render_now();
    QPointer<QVariantAnimation> animation = v.node("Fold").collapse_animation;
    ASSERT_TRUE(animation);
    v.model.hide("App/Fold");
    v.render();
    spin(250);
    EXPECT_FALSE(animation);
    EXPECT_EQ(v.view->nodes.count("App/Fold"), 0u);
    EXPECT_EQ(v.geometry("Below").top(), 0);
}

TEST(Collapse, AFixedHeightIsWhereExpandingEndsAndCollapsedStaysZeroAcrossUpdates)
{
    LoadedView v("../floats/collapse");
    QWidget* fixed = v.widget("Fixed");
    ASSERT_EQ(fixed->height(), 30);
    v.model.toggle_state("App/Fixed", "Folded");
    v.view->render_now();
    ASSERT_NE(v.node("Fixed").collapse_animation, nullptr);
    EXPECT_EQ(v.node("Fixed").collapse_animation->startValue().toInt(), 30);
    ASSERT_TRUE(wait_finished(v.node("Fixed").collapse_animation));
    // Another change of the node re-applies its fixed size; it stays collapsed all the same.
    v.model.toggle_state("App/Fixed", "Tinted");
    v.render();
    EXPECT_EQ(fixed->height(), 0);

    v.model.toggle_state("App/Fixed", "Folded");
    v.view->render_now();
    ASSERT_NE(v.node("Fixed").collapse_animation, nullptr);
    EXPECT_EQ(v.node("Fixed").collapse_animation->endValue().toInt(), 30);
    ASSERT_TRUE(wait_finished(v.node("Fixed").collapse_animation));
    EXPECT_EQ(fixed->minimumHeight(), 30);
    EXPECT_EQ(fixed->maximumHeight(), 30);
    v.settle();
    EXPECT_EQ(fixed->height(), 30);
}
