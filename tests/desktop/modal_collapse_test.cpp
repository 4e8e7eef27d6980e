// Modal dialogs and the collapse animation, on real widgets driven through the model's renders;
// animations run in real time and are waited on by their finished signal.
#include <QApplication>
#include <QEasingCurve>
#include <QPointer>
#include <gtest/gtest.h>

#include <vector>

#include "floats_support.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Testing::LoadedView;
using Pelora::Testing::monotone;
using Pelora::Testing::record;
using Pelora::Testing::spin;
using Pelora::Testing::wait_finished;

namespace {

// The value of Qt's QWIDGETSIZE_MAX, the default maximum of a widget, which stands for no limit.
constexpr int widget_size_max = 16777215;

}  // namespace

// A node present in the first render stays in its parent's layout; one inserted by a later render
// gets a dialog and a dim layer. The tests below that need a dialog therefore hide the node,
// render, show it and render again.
TEST(ModalOverlay, FirstRenderLaysItOutInPlaceALaterInsertMakesADialog)
{
    LoadedView v("../floats/modal");
    ASSERT_TRUE(v.loaded);
    EXPECT_EQ(v.view->modal_count(), 0u);
    // window() gives the nearest ancestor that is a window, so the root here means that the node
    // has none of its own.
    EXPECT_EQ(v.widget("Dialog")->window(), v.root);
    EXPECT_NE(v.view->child_layout_of("App")->indexOf(v.node("Dialog").outer()), -1);

    v.model.hide("App/Dialog");
    v.render();
    v.model.show("App/Dialog");
    v.render();
    ASSERT_NE(v.view->modal_dialog_of("App/Dialog"), nullptr);
    QWidget* dialog = v.view->modal_dialog_of("App/Dialog");
    QWidget* dim = v.view->modal_dim_of("App/Dialog");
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
    // Centred over the root: its position plus half of the space left over. A root 1000 wide would
    // put the dialog 400 to the right of its left edge.
    EXPECT_EQ(dialog->pos(),
              QPoint(window.x() + (window.width() - 200) / 2, window.y() + (window.height() - 120) / 2));
    EXPECT_EQ(dialog->grab().toImage().pixelColor(100, 100), QColor(255, 0, 0));

    // The dim layer covers the whole root, over the page, and follows its size.
    EXPECT_EQ(dim->parent(), v.root);
    EXPECT_FALSE(dim->isWindow());
    EXPECT_EQ(dim->geometry(), v.root->rect());
    const QImage image = v.grab();
    const QColor page = image.pixelColor(v.geometry("Page").center());
    // A half-opaque black layer turns a full channel of 255 into about 128, with a tolerance of 2
    // for rounding. The page is opaque, so its alpha stays 255; at (600, 600) nothing lies
    // beneath, and the layer's own alpha of 128 shows.
    EXPECT_NEAR(page.blue(), 128, 2);
    EXPECT_EQ(page.alpha(), 255);
    EXPECT_NEAR(image.pixelColor(600, 600).alpha(), 128, 2);
    v.root->resize(900, 700);
    v.settle();
    EXPECT_EQ(dim->geometry(), QRect(0, 0, 900, 700));
}

// The node is hidden by a button inside the dialog, so the click leads to the deletion of the very
// window it came from.
TEST(ModalOverlay, HidingTheNodeDeletesDialogAndDimLayer)
{
    LoadedView v("../floats/modal");
    v.model.on_click("App/Dialog/Close", [&] { v.model.hide("App/Dialog"); });
    v.model.hide("App/Dialog");
    v.render();
    v.model.show("App/Dialog");
    v.render();
    ASSERT_NE(v.view->modal_dialog_of("App/Dialog"), nullptr);
    // QPointer turns null when its object is destroyed, which lets the checks below detect the
    // deletion; plain pointers would be left dangling.
    QPointer<QWidget> dialog = v.view->modal_dialog_of("App/Dialog");
    QPointer<QWidget> dim = v.view->modal_dim_of("App/Dialog");

    ASSERT_TRUE(LoadedView::press(v.widget("Dialog/Close")));
    // The checks come after settling, since the press itself need not have carried out the render
    // and the deletions yet.
    v.settle();
    EXPECT_EQ(v.view->modal_count(), 0u);
    EXPECT_FALSE(v.view->has_node("App/Dialog"));
    EXPECT_FALSE(v.view->has_node("App/Dialog/Close"));
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(dim);
    // With the dim layer gone, this spot outside the page is fully transparent again.
    EXPECT_EQ(v.grab().pixelColor(600, 600).alpha(), 0);
}

TEST(ModalOverlay, DimsTheWindowWithinItsRoundedFrameAndSquaresItWhenMaximised)
{
    LoadedView v("../floats/framed");
    ASSERT_TRUE(v.loaded);
    v.model.hide("App/Dialog");
    v.render();
    v.model.show("App/Dialog");
    v.render();
    ASSERT_NE(v.view->modal_dialog_of("App/Dialog"), nullptr);
    QWidget* dim = v.view->modal_dim_of("App/Dialog");
    // The frame must fill the root exactly, because the pixels below are picked by window
    // coordinates and taken to be the frame's corners and edge.
    ASSERT_EQ(v.geometry("Frame"), v.root->rect());

    QImage image = v.grab();
    // Outside the rounded corner the window stays transparent; inside, fill and border are dimmed.
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(997, 797).alpha(), 0);
    const QColor fill = image.pixelColor(500, 400);
    EXPECT_NEAR(fill.blue(), 128, 2);
    EXPECT_EQ(fill.alpha(), 255);
    const QColor border = image.pixelColor(0, 400);
    EXPECT_NEAR(border.green(), 128, 2);
    EXPECT_EQ(border.alpha(), 255);

    // Maximised, the frame's corners are square and so is the dimmed shape.
    v.root->setWindowState(Qt::WindowMaximized);
    v.settle();
    // The window state has to arrive in the model as a state of its own.
    ASSERT_TRUE(v.model.states.count("Maximized"));
    EXPECT_EQ(dim->geometry(), v.root->rect());
    image = v.grab();
    // This pixel lies further out than (2, 2), which was transparent with the rounded corner. It
    // now shows the green border at half strength.
    const QColor corner = image.pixelColor(1, 1);
    EXPECT_EQ(corner.alpha(), 255);
    EXPECT_NEAR(corner.green(), 128, 2);
}

// The animation drives the maximum height while the minimum stays 0, so the layout moves the nodes
// below along with it.
TEST(Collapse, AnimatesFromTheNaturalHeightToZeroAndBackThenLiftsTheLimit)
{
    LoadedView v("../floats/collapse");
    ASSERT_TRUE(v.loaded);
    const auto fold = v.node("Fold");
    QWidget* widget = fold.widget();
    ASSERT_EQ(widget->height(), 120);

    v.model.toggle_state("App/Fold", "Folded");
    v.view->render_now();
    QVariantAnimation* animation = fold.collapse_animation();
    ASSERT_NE(animation, nullptr);
    // collapsed() tells where the node is heading: it is already true before the animation has
    // run.
    EXPECT_TRUE(fold.collapsed());
    EXPECT_EQ(animation->duration(), 150);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::InOutQuad);
    // The fold has no fixed height, so the run starts from its natural height of 120.
    EXPECT_EQ(animation->startValue().toInt(), 120);
    EXPECT_EQ(animation->endValue().toInt(), 0);
    std::vector<double> heights = record(animation, [widget] { return widget->maximumHeight(); });
    ASSERT_FALSE(heights.empty());
    // The flag gives the direction: true for falling heights, false for rising ones.
    EXPECT_TRUE(monotone(heights, true));
    EXPECT_LE(heights.front(), 120);
    // The node gives up its animation once it has finished, so a pointer kept from before must not
    // be used again.
    EXPECT_EQ(fold.collapse_animation(), nullptr);
    EXPECT_EQ(widget->minimumHeight(), 0);
    EXPECT_EQ(widget->maximumHeight(), 0);
    v.settle();
    EXPECT_EQ(widget->height(), 0);
    EXPECT_EQ(v.geometry("Below").top(), 0);

    v.model.toggle_state("App/Fold", "Folded");
    v.view->render_now();
    animation = fold.collapse_animation();
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(fold.collapsed());
    EXPECT_EQ(animation->startValue().toInt(), 0);
    // The widget is 0 high at this point, so the target of 120 cannot come from its current
    // height.
    EXPECT_EQ(animation->endValue().toInt(), 120);
    heights = record(animation, [widget] { return widget->maximumHeight(); });
    EXPECT_TRUE(monotone(heights, false));
    EXPECT_EQ(widget->minimumHeight(), 0);
    // Leaving the maximum at 120 would stop the fold from growing with its content later.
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
    // Held through a QPointer because removing the node is expected to destroy the animation as
    // well.
    QPointer<QVariantAnimation> animation = v.node("Fold").collapse_animation();
    ASSERT_TRUE(animation);
    v.model.hide("App/Fold");
    v.render();
    // 250 ms is longer than the fold's 150 ms run, so a step that still reached the removed widget
    // would happen within this test.
    spin(250);
    EXPECT_FALSE(animation);
    EXPECT_FALSE(v.view->has_node("App/Fold"));
    EXPECT_EQ(v.geometry("Below").top(), 0);
}

// For a node with a fixed height the animation runs between that height and 0, and the node's
// state decides whether the fixed size or the collapsed size applies.
TEST(Collapse, AFixedHeightIsWhereExpandingEndsAndCollapsedStaysZeroAcrossUpdates)
{
    LoadedView v("../floats/collapse");
    QWidget* fixed = v.widget("Fixed");
    ASSERT_EQ(fixed->height(), 30);
    v.model.toggle_state("App/Fixed", "Folded");
    v.view->render_now();
    ASSERT_NE(v.node("Fixed").collapse_animation(), nullptr);
    EXPECT_EQ(v.node("Fixed").collapse_animation()->startValue().toInt(), 30);
    ASSERT_TRUE(wait_finished(v.node("Fixed").collapse_animation()));
    // Another change of the node re-applies its fixed size; it stays collapsed all the same.
    v.model.toggle_state("App/Fixed", "Tinted");
    v.render();
    EXPECT_EQ(fixed->height(), 0);

    // Only the folded state is dropped; the tint stays on while the node expands.
    v.model.toggle_state("App/Fixed", "Folded");
    v.view->render_now();
    ASSERT_NE(v.node("Fixed").collapse_animation(), nullptr);
    EXPECT_EQ(v.node("Fixed").collapse_animation()->endValue().toInt(), 30);
    ASSERT_TRUE(wait_finished(v.node("Fixed").collapse_animation()));
    // Both limits return to the fixed 30, unlike the fold without a set height, whose maximum is
    // lifted altogether.
    EXPECT_EQ(fixed->minimumHeight(), 30);
    EXPECT_EQ(fixed->maximumHeight(), 30);
    v.settle();
    EXPECT_EQ(fixed->height(), 30);
}

// A node that starts out collapsed is 0 high from the first render, with both limits at 0 in spite
// of its fixed height of 40.
TEST(Collapse, ANodeMadeCollapsedWithAFixedHeightTakesNoRoomUntilItExpands)
{
    LoadedView v("../floats/collapse");
    QWidget* shut = v.widget("Shut");
    EXPECT_TRUE(v.node("Shut").collapsed());
    EXPECT_EQ(shut->minimumHeight(), 0);
    EXPECT_EQ(shut->maximumHeight(), 0);
    EXPECT_EQ(shut->height(), 0);
    const int top = v.geometry("Shut").top();
    // Even at no height the node keeps its place in the layout, and the next one starts at the
    // same y.
    EXPECT_EQ(v.geometry("Last").top(), top);
    EXPECT_EQ(v.grab().pixelColor(10, top).alpha(), 0);

    // Here it is gaining a state that expands the node, where the other tests expand by dropping
    // one.
    v.model.toggle_state("App/Shut", "Opened");
    v.view->render_now();
    ASSERT_NE(v.node("Shut").collapse_animation(), nullptr);
    EXPECT_EQ(v.node("Shut").collapse_animation()->startValue().toInt(), 0);
    // The node has not been shown at 40 before, so the target has to come from its style and not
    // from an earlier size.
    EXPECT_EQ(v.node("Shut").collapse_animation()->endValue().toInt(), 40);
    ASSERT_TRUE(wait_finished(v.node("Shut").collapse_animation()));
    v.settle();
    EXPECT_EQ(shut->height(), 40);
    EXPECT_EQ(v.geometry("Last").top(), top + 40);
    // Halfway down the 40 pixels, so the colour is the expanded node's own.
    EXPECT_EQ(v.grab().pixelColor(10, top + 20), QColor(255, 0, 255));
}
