// Boxes that paint nothing and take no input are laid out without a widget of their own: the
// view still knows them, places them where their widget would have been, and makes them a widget
// in place when a change asks for one.
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/accessibility.h"
#include "desktop/box_widget.h"
#include "desktop/passive_box.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Desktop::VBoxWidget;
using Pelora::Testing::layout_names;
using Pelora::Testing::LoadedView;

namespace {

const std::vector<std::string> card_parts = {"Square",     "Texts",          "Texts/Title",    "Texts/Sub",
                                             "Texts/Tags", "Texts/Tags/New", "Texts/Tags/Hot", "Fill Space",
                                             "Nudge",      "Check"};

// Every part of the passive card sits where the same part of its twin sits, relative to its card,
// and the two cards paint the same pixels.
void expect_cards_alike(LoadedView& v)
{
    const QRect passive = v.geometry("Passive");
    const QRect twin = v.geometry("Twin");
    ASSERT_FALSE(passive.isEmpty());
    EXPECT_EQ(passive.size(), twin.size());
    for (const std::string& part : card_parts) {
        SCOPED_TRACE(part);
        ASSERT_TRUE(v.view->has_node("App/Passive/" + part));
        EXPECT_EQ(v.geometry("Passive/" + part).translated(-passive.topLeft()),
                  v.geometry("Twin/" + part).translated(-twin.topLeft()));
    }
    const QImage shot = v.grab();
    EXPECT_EQ(shot.copy(passive), shot.copy(twin));
}

}  // namespace

TEST(PassiveBoxes, ALeafThatPaintsNothingHasNoWidgetAndSitsWhereItsWidgetWould)
{
    for (const int width : {300, 640, 1000}) {
        SCOPED_TRACE(width);
        LoadedView v("passive", {width, 400});
        ASSERT_TRUE(v.loaded);
        const auto filler = v.node("Passive/Fill Space");
        ASSERT_TRUE(filler.exists());
        EXPECT_EQ(v.view->kind_of("App/Passive/Fill Space"), Pelora::NodeKind::Box);
        EXPECT_EQ(filler.widget(), nullptr);
        EXPECT_EQ(filler.outer(), nullptr);
        // Its own layout is the box itself.
        EXPECT_NE(qobject_cast<Pelora::Desktop::PassiveBox*>(filler.layout()), nullptr);
        EXPECT_NE(v.widget("Twin/Fill Space"), nullptr);
        // The filler takes the room between the texts and the check box.
        const QRect space = v.geometry("Passive/Fill Space");
        EXPECT_EQ(space.left(), v.geometry("Passive/Texts").right() + 1 + 12);
        EXPECT_EQ(space.right() + 1 + 12, v.geometry("Passive/Nudge").left());
        // In layout order, among the widgets of the card.
        EXPECT_EQ(layout_names(v.node("Passive").layout()),
                  QStringList({"Square", "Texts", "Fill Space", "Nudge", "Check"}));
        expect_cards_alike(v);
    }
}

TEST(PassiveBoxes, OnlyBoxesThatNeedNothingOfAWidgetGoWithoutOne)
{
    LoadedView v("passive", {1000, 400});
    ASSERT_TRUE(v.loaded);
    // Each of these paints, takes input, is sized or wrapped, holds children, or would show
    // another pointer than its parent's.
    for (const char* keeper :
         {"Keepers/Filled", "Keepers/Bordered", "Keepers/Spaced", "Keepers/Sized", "Keepers/Faint",
          "Keepers/Dragging", "Keepers/Scrolling", "Keepers/Pressable", "Keepers/Pressable/Under Hand",
          "Keepers/Labelled/Frame", "Passive/Square", "Twin/Texts"}) {
        SCOPED_TRACE(keeper);
        EXPECT_NE(qobject_cast<VBoxWidget*>(v.widget(keeper)), nullptr);
    }
    for (const char* passive : {"Keepers/Free", "Keepers/Holding", "Keepers/Labelled/Frame/Words",
                                "Passive/Texts", "Passive/Texts/Tags", "Shelf/Row"}) {
        SCOPED_TRACE(passive);
        EXPECT_TRUE(v.view->has_node(std::string("App/") + passive));
        EXPECT_EQ(v.widget(passive), nullptr);
    }
    // The children of a passive box live in the widget that holds it, nested boxes included.
    EXPECT_EQ(v.widget("Keepers/Holding/Inside")->parentWidget(), v.widget("Keepers"));
    EXPECT_EQ(v.widget("Passive/Texts/Tags/New")->parentWidget(), v.widget("Passive"));
    // The free box takes what its row leaves, as its widget would.
    const QRect row = v.geometry("Keepers");
    const QRect free = v.geometry("Keepers/Free");
    EXPECT_EQ(free.right(), row.right());
    EXPECT_EQ(free.left(), v.geometry("Keepers/Labelled").right() + 1);
}

TEST(PassiveBoxes, AChangeThatNeedsAWidgetMakesOneInThePassiveBoxsPlace)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    const QRect before = v.geometry("Passive/Fill Space");
    for (const char* card : {"App/Passive/Fill Space", "App/Twin/Fill Space"})
        v.model.toggle_state(card, "Dim");
    v.render();
    auto* box = qobject_cast<VBoxWidget*>(v.widget("Passive/Fill Space"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), "Fill Space");
    EXPECT_EQ(v.view->opacity_of("App/Passive/Fill Space"), 0.5);
    EXPECT_EQ(v.geometry("Passive/Fill Space"), before);
    EXPECT_EQ(layout_names(v.node("Passive").layout()),
              QStringList({"Square", "Texts", "Fill Space", "Nudge", "Check"}));
    expect_cards_alike(v);
    // Once a widget, it stays one; the place and the pixels stay the same.
    for (const char* card : {"App/Passive/Fill Space", "App/Twin/Fill Space"})
        v.model.toggle_state(card, "Dim");
    v.render();
    EXPECT_NE(v.widget("Passive/Fill Space"), nullptr);
    EXPECT_EQ(v.geometry("Passive/Fill Space"), before);
    expect_cards_alike(v);
}

TEST(PassiveBoxes, APassiveBoxFollowsItsPaddingAndStaysPassive)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    const int width = v.geometry("Passive/Nudge").width();
    for (const char* card :
         {"App/Passive/Nudge", "App/Twin/Nudge", "App/Passive/Fill Space", "App/Twin/Fill Space"})
        v.model.toggle_state(card, "Padded");
    v.render();
    EXPECT_EQ(v.widget("Passive/Nudge"), nullptr);
    EXPECT_EQ(v.widget("Passive/Fill Space"), nullptr);
    // Its padding is all of its size along the row, and the card's height still holds it.
    EXPECT_EQ(v.geometry("Passive/Nudge").width(), width + 24);
    expect_cards_alike(v);
    for (const char* card :
         {"App/Passive/Nudge", "App/Twin/Nudge", "App/Passive/Fill Space", "App/Twin/Fill Space"})
        v.model.toggle_state(card, "Padded");
    v.render();
    EXPECT_EQ(v.geometry("Passive/Nudge").width(), width);
    expect_cards_alike(v);
}

TEST(PassiveBoxes, RemovedAndInsertedAgainItComesBackInItsPlace)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    for (const char* card : {"App/Passive/Fill Space", "App/Twin/Fill Space"})
        v.model.toggle_state(card, "Gone");
    v.render();
    EXPECT_FALSE(v.view->has_node("App/Passive/Fill Space"));
    EXPECT_EQ(layout_names(v.node("Passive").layout()), QStringList({"Square", "Texts", "Nudge", "Check"}));
    // Without the growing filler, the card packs at the start.
    EXPECT_EQ(v.geometry("Passive/Check").left() - v.geometry("Passive").left(),
              v.geometry("Twin/Check").left() - v.geometry("Twin").left());
    for (const char* card : {"App/Passive/Fill Space", "App/Twin/Fill Space"})
        v.model.toggle_state(card, "Gone");
    v.render();
    EXPECT_EQ(v.widget("Passive/Fill Space"), nullptr);
    EXPECT_EQ(layout_names(v.node("Passive").layout()),
              QStringList({"Square", "Texts", "Fill Space", "Nudge", "Check"}));
    expect_cards_alike(v);
}

TEST(PassiveBoxes, AChildArrivingInAPassiveBoxSitsInItsHolderAtItsPlace)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    ASSERT_EQ(v.widget("Passive/Fill Space"), nullptr);
    // Applied as the model sends it: the new child alone, into its parent.
    for (const std::string card : {"App/Passive", "App/Twin"}) {
        Pelora::RenderPatch patch;
        patch.op = Pelora::RenderPatch::Insert;
        patch.parent_path = card + "/Fill Space";
        patch.path = patch.parent_path + "/Extra";
        patch.node.kind = Pelora::NodeKind::Text;
        patch.node.name = "Extra";
        patch.node.path = patch.path;
        patch.node.text = "extra";
        patch.node.style.edit().text_color = "#ffffffff";
        v.view->apply({patch});
    }
    v.settle();
    EXPECT_EQ(v.widget("Passive/Fill Space"), nullptr);
    QWidget* extra = v.widget("Passive/Fill Space/Extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->parentWidget(), v.widget("Passive"));
    EXPECT_TRUE(extra->isVisible());
    EXPECT_EQ(layout_names(v.node("Passive/Fill Space").layout()), QStringList({"Extra"}));
    EXPECT_EQ(v.geometry("Passive/Fill Space/Extra").translated(-v.geometry("Passive").topLeft()),
              v.geometry("Twin/Fill Space/Extra").translated(-v.geometry("Twin").topLeft()));
    expect_cards_alike(v);
}

TEST(PassiveBoxes, ThePointerOverAPassiveBoxIsTheArrowAsOverABox)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    // What shows the pointer there is the widget under it: the card, whose cursor is the arrow.
    const QRect space = v.geometry("Passive/Fill Space");
    QWidget* under = v.root->childAt(space.center());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under, v.widget("Passive"));
    EXPECT_EQ(under->cursor().shape(), Qt::ArrowCursor);
}

TEST(PassiveBoxes, ABoxThatComesToNeedAWidgetTakesItsChildrenAlong)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    QWidget* title = v.widget("Passive/Texts/Title");
    QWidget* hot = v.widget("Passive/Texts/Tags/Hot");
    const QRect before = v.geometry("Passive/Texts");
    for (const char* card : {"App/Passive/Texts", "App/Twin/Texts"})
        v.model.toggle_state(card, "Dim");
    v.render();
    QWidget* box = v.widget("Passive/Texts");
    ASSERT_NE(box, nullptr);
    // The same widgets, now inside the box; the nested passive box came along with its own.
    EXPECT_EQ(v.widget("Passive/Texts/Title"), title);
    EXPECT_EQ(title->parentWidget(), box);
    EXPECT_EQ(v.widget("Passive/Texts/Tags"), nullptr);
    EXPECT_EQ(v.widget("Passive/Texts/Tags/Hot"), hot);
    EXPECT_EQ(hot->parentWidget(), box);
    EXPECT_TRUE(hot->isVisible());
    EXPECT_EQ(layout_names(v.node("Passive/Texts").layout()), QStringList({"Title", "Sub", "Tags"}));
    EXPECT_EQ(v.geometry("Passive/Texts"), before);
    EXPECT_EQ(v.view->opacity_of("App/Passive/Texts/Title"), 0.5);
    expect_cards_alike(v);
}

TEST(PassiveBoxes, RemovingAPassiveBoxRemovesTheWidgetsOfItsChildren)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    QPointer<QWidget> title = v.widget("Passive/Texts/Title");
    QPointer<QWidget> hot = v.widget("Passive/Texts/Tags/Hot");
    for (const char* card : {"App/Passive/Texts", "App/Twin/Texts"})
        v.model.toggle_state(card, "Gone");
    v.render();
    EXPECT_FALSE(v.view->has_node("App/Passive/Texts"));
    EXPECT_FALSE(v.view->has_node("App/Passive/Texts/Tags/Hot"));
    EXPECT_TRUE(title.isNull());
    EXPECT_TRUE(hot.isNull());
    EXPECT_EQ(layout_names(v.node("Passive").layout()),
              QStringList({"Square", "Fill Space", "Nudge", "Check"}));
    for (const char* card : {"App/Passive/Texts", "App/Twin/Texts"})
        v.model.toggle_state(card, "Gone");
    v.render();
    EXPECT_EQ(v.widget("Passive/Texts"), nullptr);
    ASSERT_NE(v.widget("Passive/Texts/Tags/Hot"), nullptr);
    EXPECT_TRUE(v.widget("Passive/Texts/Tags/Hot")->isVisible());
    EXPECT_EQ(layout_names(v.node("Passive").layout()),
              QStringList({"Square", "Texts", "Fill Space", "Nudge", "Check"}));
    expect_cards_alike(v);
}

TEST(PassiveBoxes, APassiveBoxMovesWithItsChildrenWhenItsParentStartsAndStopsScrolling)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    QWidget* left = v.widget("Shelf/Row/Left");
    const QRect right = v.geometry("Shelf/Row/Right");
    v.model.toggle_state("App/Shelf", "Scrolling");
    v.render();
    auto* area = v.widget("Shelf")->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(v.widget("Shelf/Row"), nullptr);
    EXPECT_EQ(v.widget("Shelf/Row/Left"), left);
    EXPECT_EQ(left->parentWidget(), area->widget());
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(layout_names(v.node("Shelf").layout()), QStringList({"Row"}));
    // Packed at the start in the scroll area: the row moves to the top, its texts with it.
    EXPECT_EQ(v.geometry("Shelf/Row/Right").left(), right.left());
    EXPECT_EQ(v.geometry("Shelf/Row").top(), v.geometry("Shelf").top());
    v.model.toggle_state("App/Shelf", "Scrolling");
    v.render();
    EXPECT_EQ(left->parentWidget(), v.widget("Shelf"));
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(v.geometry("Shelf/Row/Right"), right);
}

TEST(PassiveBoxes, AButtonIsNamedByATextInsideAPassiveBox)
{
    LoadedView v("passive", {1000, 400});
    ASSERT_TRUE(v.loaded);
    ASSERT_EQ(v.widget("Keepers/Labelled/Frame/Words"), nullptr);
    EXPECT_EQ(Pelora::Desktop::pressable_name(v.widget("Keepers/Labelled")), "Press me");
}

TEST(PassiveBoxes, ATextChangingInsideAPassiveBoxIsLaidOutAgain)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    const QRect title = v.geometry("Passive/Texts/Title");
    for (const char* card : {"App/Passive/Texts/Title", "App/Twin/Texts/Title"})
        v.model.set_text(card, "A title that is now a good deal longer");
    v.render();
    ASSERT_EQ(v.node("Passive/Texts/Title").as<Pelora::Desktop::WrapLabel>()->text(),
              "A title that is now a good deal longer");
    EXPECT_GT(v.geometry("Passive/Texts/Title").width(), title.width());
    expect_cards_alike(v);
    // Narrower, the texts wrap inside the passive box as they do inside a widget.
    v.root->resize(300, 400);
    v.settle();
    expect_cards_alike(v);
}

TEST(PassiveBoxes, AChildComingToFloatGivesItsPassiveParentAWidgetToFloatFrom)
{
    LoadedView v("passive", {640, 400});
    ASSERT_TRUE(v.loaded);
    ASSERT_EQ(v.widget("Dock"), nullptr);
    QWidget* deck = v.widget("Dock/Deck");
    v.model.toggle_state("App/Dock/Player", "Pinned");
    v.render();
    ASSERT_NE(v.widget("Dock"), nullptr);
    EXPECT_EQ(deck->parentWidget(), v.widget("Dock"));
    EXPECT_TRUE(v.node("Dock/Player").floats_at_bottom());
    EXPECT_EQ(v.node("Dock").floated(), 1);
}
