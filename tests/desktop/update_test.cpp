// Updating nodes in place: the widgets stay, their look and layout follow the new style.
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "desktop/box_widget.h"
#include "desktop/max_width.h"
#include "desktop/wrap_label.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Desktop::cap_item_at;
using Pelora::Desktop::CapItem;
using Pelora::Desktop::VBoxWidget;
using Pelora::Desktop::WrapLabel;
using Pelora::Testing::layout_names;
using Pelora::Testing::LoadedView;

TEST(ViewUpdate, ScrollingOnMovesTheChildrenIntoAScrollAreaInOrderAndBack)
{
    LoadedView v("update");
    const auto scroller = v.node("Scroller");
    // Taken before the switch and compared afterwards: the child must be the same object, moved
    // and not rebuilt.
    QWidget* box = scroller.widget();
    QWidget* first = v.widget("Scroller/First");
    EXPECT_EQ(box->findChild<QScrollArea*>(), nullptr);

    v.model.toggle_state("App/Scroller", "Scrolling");
    v.render();
    auto* area = box->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The node's layout now belongs to the area's content widget instead of the box, while the
    // node handle keeps finding it.
    EXPECT_EQ(scroller.layout()->parentWidget(), area->widget());
    EXPECT_EQ(layout_names(scroller.layout()), QStringList({"First", "Second", "Third"}));
    EXPECT_EQ(v.widget("Scroller/First"), first);
    EXPECT_TRUE(first->isVisible());
    // 240 pixels of content in a 100-pixel box scroll; the view watches the bar.
    QScrollBar* bar = area->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 140);
    EXPECT_TRUE(v.view->scroll_position(bar).has_value());
    bar->setValue(40);
    EXPECT_EQ(v.view->scroll_position(bar).value_or(-1), 40);
    // A scrolling box packs at the start whatever its justify says.
    EXPECT_EQ(scroller.trailing_stretch(), 1);

    v.model.toggle_state("App/Scroller", "Scrolling");
    v.render();
    EXPECT_EQ(scroller.layout()->parentWidget(), box);
    EXPECT_EQ(layout_names(scroller.layout()), QStringList({"First", "Second", "Third"}));
    // render() must leave no area behind in the box by the time it returns, and the view must stop
    // tracking its bar as well.
    EXPECT_EQ(box->findChild<QScrollArea*>(), nullptr);
    EXPECT_FALSE(v.view->scroll_position(bar).has_value());
}

TEST(ViewUpdate, ScrollingANarrowWindowReportsTheDistanceToTheModel)
{
    LoadedView v("update", {500, 800});
    ASSERT_TRUE(v.model.states.count("Narrow"));
    v.model.toggle_state("App/Scroller", "Scrolling");
    v.render();
    auto* area = v.widget("Scroller")->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    // The model's state is checked directly after each setValue(), with no settling in between, so
    // the distance has to be reported while the bar changes.
    bar->setValue(20);
    EXPECT_FALSE(v.model.states.count("ControlsHidden"));
    // 20 + 15 pixels down passes the model's threshold of 30.
    bar->setValue(35);
    EXPECT_TRUE(v.model.states.count("ControlsHidden"));
    bar->setValue(0);
    EXPECT_FALSE(v.model.states.count("ControlsHidden"));
}

TEST(ViewUpdate, OpacityMultipliesDownTheTreeAndFollowsTheParent)
{
    LoadedView v("update");
    auto* faded = qobject_cast<VBoxWidget*>(v.widget("Faded"));
    auto* inner = qobject_cast<VBoxWidget*>(v.widget("Faded/Inner"));
    ASSERT_TRUE(faded && inner);
    // Each widget holds the product down to itself: the child's own 0.5 under a parent at 0.5
    // gives 0.25. Once the parent is clear, 1.0 times 0.5 gives 0.5.
    EXPECT_DOUBLE_EQ(faded->opacity, 0.5);
    EXPECT_DOUBLE_EQ(inner->opacity, 0.25);
    EXPECT_DOUBLE_EQ(v.node("Faded/Inner").opacity(), 0.25);

    v.model.toggle_state("App/Faded", "Clear");
    // The model is rendered directly here so that its patches can be counted; the widgets change
    // only when apply() gets them.
    const auto patches = v.model.render();
    // Only the parent changed; the child follows without a patch of its own.
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].path, "App/Faded");
    v.view->apply(patches);
    EXPECT_DOUBLE_EQ(faded->opacity, 1.0);
    EXPECT_DOUBLE_EQ(inner->opacity, 0.5);
    v.settle();
    const QColor painted = v.grab().pixelColor(v.geometry("Faded/Inner").center());
    // Half of 255 is 127.5, so one step either way is allowed for rounding.
    EXPECT_NEAR(painted.alpha(), 128, 1);
}

TEST(ViewUpdate, MarginAppearingWrapsTheNodeAtTheSamePlace)
{
    LoadedView v("update");
    const auto spaced = v.node("Spaced Parent/Spaced");
    QBoxLayout* row = v.node("Spaced Parent").layout();
    // The place, stretch and alignment belong to the row's item, not to the widget. Wrapping
    // exchanges that item, so all three are noted first and must be carried over to the new one.
    const int position = row->indexOf(spaced.outer());
    const int stretch = row->stretch(position);
    const Qt::Alignment alignment = row->itemAt(position)->alignment();
    QWidget* widget = spaced.widget();
    // Without a margin the node's outer widget is its own widget; with one, outer() is the wrapper
    // and widget() stays what it was.
    EXPECT_EQ(spaced.outer(), widget);
    EXPECT_EQ(stretch, 1);

    v.model.toggle_state("App/Spaced Parent/Spaced", "Spaced");
    v.render();
    ASSERT_NE(spaced.margin_layout(), nullptr);
    EXPECT_NE(spaced.outer(), widget);
    EXPECT_EQ(spaced.widget(), widget);
    EXPECT_EQ(row->indexOf(spaced.outer()), position);
    EXPECT_EQ(row->stretch(position), stretch);
    EXPECT_EQ(row->itemAt(position)->alignment(), alignment);
    // QRect::right() is the last pixel inside, hence the 1: if Before ends at pixel 49, the next
    // free one is 50 and the spaced widget starts at 58.
    EXPECT_EQ(v.geometry("Spaced Parent/Spaced").left(), v.geometry("Spaced Parent/Before").right() + 1 + 8);

    // Back to no margin: the wrapper goes, the widget stays.
    v.model.toggle_state("App/Spaced Parent/Spaced", "Spaced");
    v.render();
    EXPECT_EQ(spaced.margin_layout(), nullptr);
    EXPECT_EQ(spaced.outer(), widget);
    EXPECT_EQ(row->indexOf(widget), position);
}

TEST(ViewUpdate, RowToColumnRealignsChildrenAndGivesCappedOnesTheirGrow)
{
    LoadedView v("update");
    const auto flow = v.node("Flow");
    QBoxLayout* layout = flow.layout();
    QWidget* wide_widget = v.node("Flow/Wide").outer();
    // The cap is an item of the row's layout holding the node's widget.
    CapItem* wide = cap_item_at(layout, layout->indexOf(wide_widget));
    ASSERT_NE(wide, nullptr);
    QWidget* plain = v.node("Flow/Plain").outer();
    EXPECT_EQ(layout->direction(), QBoxLayout::LeftToRight);
    // In a row the cap works in fixed mode and the item has no stretch. In the column the same cap
    // item leaves that mode and the item gets the node's grow of 2 as stretch.
    EXPECT_TRUE(wide->fixed_mode());
    EXPECT_EQ(layout->stretch(layout->indexOf(wide_widget)), 0);
    // Alignment acts across the direction of the layout, so the start is the top in a row and the
    // left in a column.
    EXPECT_EQ(layout->itemAt(layout->indexOf(plain))->alignment(), Qt::AlignTop);

    v.model.toggle_state("App/Flow", "Stacked");
    v.render();
    EXPECT_EQ(layout->direction(), QBoxLayout::TopToBottom);
    EXPECT_FALSE(wide->fixed_mode());
    EXPECT_EQ(layout->stretch(layout->indexOf(wide_widget)), 2);
    EXPECT_EQ(layout->itemAt(layout->indexOf(plain))->alignment(), Qt::AlignLeft);
    // No alignment lets the item fill the column's width; the cap then holds the widget at 200.
    EXPECT_EQ(layout->itemAt(layout->indexOf(wide_widget))->alignment(), Qt::Alignment());
    EXPECT_EQ(v.geometry("Flow/Plain").left(), 0);
    EXPECT_EQ(v.geometry("Flow/Wide").width(), 200);
}

TEST(ViewUpdate, TextsTakeNewTextColourAndFontInTheSameLabel)
{
    LoadedView v("update");
    auto* label = qobject_cast<WrapLabel*>(v.widget("Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font().pixelSize(), 12);
    v.model.toggle_state("App/Label", "Big");
    v.model.set_text("App/Label", "changed");
    // One render carries both the state's style and the new text, and the label found before it
    // must be the one that shows them.
    v.render();
    EXPECT_EQ(v.widget("Label"), label);
    EXPECT_EQ(label->text(), QStringLiteral("changed"));
    EXPECT_EQ(label->font().pixelSize(), 24);
    EXPECT_EQ(label->text_colour(), QColor(255, 0, 0));
}
