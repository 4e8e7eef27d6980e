// The view over a real model: first build, painting, packing, events and structural patches.
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <gtest/gtest.h>

#include "desktop/box_widget.h"
#include "desktop/max_width.h"
#include "desktop/wrap_label.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::RenderPatch;
using Pelora::Desktop::cap_item_at;
using Pelora::Desktop::VBoxWidget;
using Pelora::Desktop::WrapLabel;
using Pelora::Testing::layout_names;
using Pelora::Testing::LoadedView;

// Drives a built and shown view over the "paint", "layout" and "events" fixtures and checks its
// widgets, pixels and geometry. Changes enter in three ways: through the model followed by
// render(), through mouse presses on widgets, or as hand-made patches given straight to apply().
// Layout results are only read after settle(), which runs posted events and activates the root's
// layout; LoadedView's constructor and render() already end with it. Geometry is in root
// coordinates, so it can index the grabbed image directly.
TEST(ViewBuild, FirstRenderFillsTheRootWithNamedWidgets)
{
    LoadedView v("paint");
    ASSERT_TRUE(v.loaded);
    ASSERT_EQ(v.root->layout()->count(), 1);
    EXPECT_EQ(v.root->layout()->itemAt(0)->widget(), v.view->outer_of("App"));
    EXPECT_EQ(v.widget("Solid")->objectName(), QStringLiteral("Solid"));
    EXPECT_NE(v.root->findChild<VBoxWidget*>("Gradient"), nullptr);
    // Border layers describe their box; they are no nodes of their own.
    EXPECT_FALSE(v.view->has_node("App/Solid/Border"));
    // Building the view already took the first render, and nothing has changed since, so a further
    // render has no patches to give.
    EXPECT_TRUE(v.model.render().empty());
}

TEST(ViewBuild, BoxesPaintFillBorderCornersAndGradients)
{
    LoadedView v("paint", {500, 100});
    const QImage image = v.grab();
    const QRect solid = v.geometry("Solid");
    ASSERT_EQ(solid, QRect(0, 0, 100, 60));
    EXPECT_EQ(image.pixelColor(solid.center()), QColor(0x20, 0x40, 0xa0));
    // The border is two pixels thick: rows 0 and 1 are red, and the fill starts at row 2.
    EXPECT_EQ(image.pixelColor(solid.center().x(), 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(solid.center().x(), 1), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(solid.center().x(), 2), QColor(0x20, 0x40, 0xa0));
    // The rounded corner leaves this pixel unpainted, and as the root is translucent it stays
    // fully transparent.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);

    const QRect gradient = v.geometry("Gradient");
    EXPECT_EQ(gradient.left(), 100);
    EXPECT_GT(image.pixelColor(gradient.center().x(), gradient.top()).red(), 240);
    EXPECT_GT(image.pixelColor(gradient.center().x(), gradient.bottom()).blue(), 240);

    const QColor half = image.pixelColor(v.geometry("Half").center());
    // Half of 255 rounds to 128. The translucent root adds no opacity of its own, so the box's
    // alpha arrives unchanged.
    EXPECT_EQ(half.alpha(), 128);
    EXPECT_EQ(half.red(), 0);

    // The third point lies one pixel in from the left edge, where a stray border would show even
    // if the middle stayed clear.
    const QRect bare = v.geometry("Bare");
    for (QPoint p : {bare.topLeft(), bare.center(), QPoint(bare.left() + 1, bare.center().y())})
        EXPECT_EQ(image.pixelColor(p).alpha(), 0);
}

TEST(ViewLayout, JustifyPacksChildrenAtStartEndOrCentre)
{
    LoadedView v("layout");
    // The same item sits at 0, 250 and 125: End leaves all 250 free pixels above it, Centre half
    // of them.
    EXPECT_EQ(v.geometry("Columns/Start Column/Item").top(), 0);
    EXPECT_EQ(v.geometry("Columns/End Column/Item").top(), 250);
    EXPECT_EQ(v.geometry("Columns/Centre Column/Item").top(), 125);
    // Columns centre their children across by default.
    EXPECT_EQ(v.geometry("Columns/Start Column/Item").left(), 25);
    // Packing is done with stretching spacers: Start has one after the children, End has one
    // before them at index 0.
    EXPECT_EQ(v.node("Columns/Start Column").trailing_stretch(), 1);
    EXPECT_EQ(v.node("Columns/End Column").layout()->stretch(0), 1);
}

TEST(ViewLayout, WidthCapCentresInAColumnAndHoldsInARow)
{
    LoadedView v("layout");
    const auto capped = v.node("Capped");
    // The cap is an item of the parent's layout, holding the node's own widget.
    QBoxLayout* column = v.view->child_layout_of("App");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(capped.outer(), capped.widget());
    ASSERT_NE(cap_item_at(column, column->indexOf(capped.outer())), nullptr);
    // The root is 1000 wide and the cap 600, so (1000 - 600) / 2 = 200 pixels remain on each side.
    EXPECT_EQ(v.geometry("Capped"), QRect(200, 300, 600, 40));
    // The container is as tall as the capped box's fixed height, so the next sibling follows it.
    EXPECT_EQ(v.geometry("Capped Row").top(), 340);
    EXPECT_EQ(v.geometry("Capped Row/Capped Cell").width(), 200);
    EXPECT_EQ(v.geometry("Capped Row/Filler").width(), 800);
    QBoxLayout* row = v.node("Capped Row").layout();
    // With no stretch the capped cell keeps its 200 pixels and the filler takes the other 800 of
    // the row's 1000.
    EXPECT_EQ(row->stretch(row->indexOf(v.node("Capped Row/Capped Cell").outer())), 0);

    // Below the cap the limit no longer matters: at 400 wide the box fills the whole width and
    // starts at 0.
    v.root->resize(400, 800);
    v.settle();
    EXPECT_EQ(v.geometry("Capped"), QRect(0, 300, 400, 40));
}

TEST(ViewEvents, ClickOnABoxRunsTheHandlerAndAppliesTheNextRender)
{
    LoadedView v("events");
    int clicks = 0;
    v.model.on_click("App/Press", [&] {
        ++clicks;
        v.model.set_text("App/Status", "pressed");
    });
    auto* status = qobject_cast<WrapLabel*>(v.widget("Status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("idle"));
    QWidget* status_before = status;

    EXPECT_TRUE(LoadedView::press(v.widget("Press")));
    EXPECT_EQ(clicks, 1);
    // There is no settle() or render() before this check, so the new text must have been applied
    // while the press was still being handled.
    EXPECT_EQ(status->text(), QStringLiteral("pressed"));
    EXPECT_EQ(v.widget("Status"), status_before);

    // The caption is painted by the button itself: no widget stands over it to take the press.
    Pelora::Desktop::CaptionItem* caption = v.node("Press").caption();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Press"));
    EXPECT_EQ(v.widget("Press")->findChild<WrapLabel*>(), nullptr);
    ASSERT_FALSE(caption->geometry().isEmpty());
    // childAt() answers null where no child widget lies, so a press on the caption goes to the
    // button itself.
    EXPECT_EQ(v.widget("Press")->childAt(caption->geometry().center()), nullptr);
    // It sits after the leading spacer, in front of where children go.
    EXPECT_EQ(v.node("Press").layout()->indexOf(caption), 1);
    EXPECT_EQ(v.widget("Press")->cursor().shape(), Qt::PointingHandCursor);
}

TEST(ViewEvents, RootWidthReachesTheModelAndRestyles)
{
    LoadedView v("events");
    auto* box = qobject_cast<VBoxWidget*>(v.widget("Responsive"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->node_style->fill, "#ffff0000");
    // The width drops from the 1000 the view was built with to 500, which must set the model's
    // "Narrow" state and restyle the existing box.
    v.root->resize(500, 800);
    v.settle();
    EXPECT_TRUE(v.model.states.count("Narrow"));
    EXPECT_EQ(box->node_style->fill, "#ff00ff00");
    EXPECT_EQ(v.widget("Responsive"), box);
}

TEST(ViewEvents, MaximizeCommandTogglesTheWindowWithoutTellingTheModel)
{
    LoadedView v("events");
    int clicks = 0;
    // This handler is there to stay silent: the count must still be 0 after both presses, although
    // the "Maximized" state does reach the model.
    v.model.on_click("App/Maximize", [&] { ++clicks; });
    QWidget* button = v.widget("Maximize");
    LoadedView::press(button);
    v.settle();
    EXPECT_TRUE(v.root->isMaximized());
    EXPECT_TRUE(v.model.states.count("Maximized"));
    LoadedView::press(button);
    v.settle();
    EXPECT_FALSE(v.root->isMaximized());
    EXPECT_FALSE(v.model.states.count("Maximized"));
    EXPECT_EQ(clicks, 0);

    LoadedView::press(v.widget("Close"));
    EXPECT_FALSE(v.root->isVisible());
}

TEST(ViewRender, RequestsInOneTurnGiveOneRender)
{
    LoadedView v("events");
    // Every render consumes the pending values, so a value pushed after the first render of the
    // turn stays pending unless a second render runs.
    v.model.push_value("App/Field", "a");
    v.view->report_input("App/Field", "typed");
    v.model.render_hook();
    v.view->schedule_render();
    EXPECT_TRUE(v.view->render_pending());
    bool rendered_before = false;
    // This timer is queued after the scheduled render, so it finds the pending values already
    // consumed. It then pushes "b", which a second render would consume as well; the single value
    // left at the end shows that none ran.
    QTimer::singleShot(0, [&] {
        rendered_before = v.model.pending_values.empty();
        v.model.push_value("App/Field", "b");
    });
    v.settle();
    EXPECT_TRUE(rendered_before);
    EXPECT_EQ(v.model.pending_values.size(), 1u);
    EXPECT_FALSE(v.view->render_pending());
    EXPECT_EQ(v.model.input_values.at("App/Field"), "typed");
}

TEST(ViewPatches, HidingRemovesTheSubtreeAndShowingPutsItBackInPlace)
{
    LoadedView v("layout");
    QBoxLayout* columns = v.node("Columns").layout();
    v.model.hide("App/Columns/End Column");
    v.render();
    EXPECT_FALSE(v.view->has_node("App/Columns/End Column"));
    EXPECT_FALSE(v.view->has_node("App/Columns/End Column/Item"));
    EXPECT_EQ(layout_names(columns), QStringList({"Start Column", "Centre Column"}));

    // An update for a forgotten descendant changes nothing.
    RenderPatch stale;
    stale.op = RenderPatch::Update;
    stale.path = "App/Columns/End Column/Item";
    // The path was dropped with its hidden parent, so the view must cope with an update for a node
    // it no longer knows.
    v.view->apply({stale});

    v.model.show("App/Columns/End Column");
    v.render();
    EXPECT_EQ(layout_names(columns), QStringList({"Start Column", "End Column", "Centre Column"}));
    EXPECT_EQ(v.geometry("Columns/End Column/Item").top(), 250);
}

TEST(ViewPatches, ReplaceRebuildsTheNodeAtItsOwnPlace)
{
    LoadedView v("layout");
    QWidget* old_widget = v.widget("Columns/End Column");
    RenderPatch patch;
    patch.op = RenderPatch::Replace;
    patch.path = "App/Columns/End Column";
    patch.parent_path = "App/Columns";
    // The index disagrees on purpose with the node's real place, 1. The order checked below shows
    // that a replacement stays where the old widget stood.
    patch.index = 0;
    // This copies the End Column node, the second child of Columns, so changing its kind and text
    // below leaves the model's last tree alone.
    patch.node = v.model.last_tree->children.at(0).children.at(1);
    patch.node.kind = Pelora::NodeKind::Text;
    patch.node.text = "now a text";
    v.view->apply({patch});
    v.settle();
    auto* label = qobject_cast<WrapLabel*>(v.widget("Columns/End Column"));
    ASSERT_NE(label, nullptr);
    // The old widget may be gone by now, so its pointer is only compared and never dereferenced.
    EXPECT_NE(static_cast<QWidget*>(label), old_widget);
    EXPECT_EQ(layout_names(v.node("Columns").layout()),
              QStringList({"Start Column", "End Column", "Centre Column"}));
    // A text does not place its children, but they are known to the view.
    EXPECT_TRUE(v.view->has_node("App/Columns/End Column/Item"));
    EXPECT_EQ(v.widget("Columns/End Column/Item")->parentWidget(), nullptr);
}

TEST(ViewPatches, InsertUnderAMissingParentStaysUnattached)
{
    LoadedView v("layout");
    RenderPatch patch;
    patch.op = RenderPatch::Insert;
    patch.path = "Elsewhere/Lost";
    patch.parent_path = "Elsewhere";
    patch.node.path = "Elsewhere/Lost";
    patch.node.name = "Lost";
    v.view->apply({patch});
    QWidget* lost = v.view->outer_of("Elsewhere/Lost");
    EXPECT_EQ(lost->parentWidget(), nullptr);
    // A widget without a parent becomes a window of its own once shown, so a lost node has to stay
    // hidden.
    EXPECT_FALSE(lost->isVisible());
    RenderPatch removal;
    removal.op = RenderPatch::Remove;
    removal.path = "Elsewhere/Lost";
    v.view->apply({removal});
    EXPECT_FALSE(v.view->has_node("Elsewhere/Lost"));
}

// At the end of the program the window gives up the focus and its widgets outlive the view.
TEST(ViewExit, WidgetsAreLeftHiddenAndIntactAtExit)
{
    LoadedView v("paint");
    ASSERT_TRUE(v.loaded);
    // QPointer turns null when its object is destroyed, so these two can tell whether the widgets
    // survive the view.
    QPointer<QWidget> root = v.root;
    QPointer<QWidget> solid = v.widget("Solid");
    ASSERT_TRUE(root && solid);
    solid->setFocusPolicy(Qt::StrongFocus);
    solid->setFocus();
    ASSERT_TRUE(v.view->leave_widgets_at_exit());
    EXPECT_FALSE(solid->hasFocus());
    // The view goes first, while the root still stands; window() below then shows that the parent
    // chain is unbroken.
    v.view.reset();
    ASSERT_TRUE(root && solid);
    EXPECT_EQ(solid->window(), root.data());
    EXPECT_EQ(solid->objectName(), QStringLiteral("Solid"));
    // The view has left its widgets alone, so the test deletes the root, and Qt deletes the child
    // widgets with it.
    delete root.data();
}
