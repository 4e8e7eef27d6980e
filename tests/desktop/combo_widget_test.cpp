// Combo widget: style sheet and popup rule, quiet option and selection updates, choices made
// through the real popup, the press that opens it, the painted chevron and the geometry.
#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/combo_widget.h"
#include "real_input.h"
#include "support/qt_print.h"
#include "view_support.h"

namespace Pelora::Desktop {
namespace {

// Calls configure(style, options, selected) on a ComboWidget and then reads the inner QComboBox,
// so the expectations are about what Qt ends up holding. Tests that care about notifications go
// through Probe, whose list tells user choices, which are reported, from model updates, which stay
// silent. Popup choices are made by opening the popup, sending events to its view and letting the
// event loop run before the results are read. The last test follows a choice through a loaded
// view: popup, handler, model selection, then the next render. In these shared options each pair
// is the value first and the label second.
const ComboOptions fruit = {{"a", "Apple"}, {"b", "Banana"}, {"c", "Cherry"}};

// The handler captures this and appends to this object's own list, so each test gets a fresh
// record that holds reports in the order they came.
struct Probe {
    ComboWidget widget;
    std::vector<std::string> changes;
    Probe()
    {
        widget.on_change = [this](const std::string& value) { changes.push_back(value); };
    }
};

TEST(ComboWidget, StyleSheetAddsAPopupRuleOnlyForAVisibleFill)
{
    // The comparison is on the exact text, spaces included, so any change to how the widget words
    // its rules has to be made here too.
    const QString base = "QComboBox { background: transparent; border: none; color: #ffeeeeee; } "
                         "QComboBox::drop-down { border: none; width: 0px; }";
    struct Case {
        std::string fill;
        bool gradient;
        std::string border;
        QString expected;
    };
    // Alpha comes first in these colours: #00102030 is fully transparent and adds no popup rule,
    // just like an empty fill or a gradient. #ff102030 is opaque and adds one. With no border
    // colour, the text colour #ffeeeeee also draws the popup's border.
    const Case cases[] = {
        {"#00102030", false, "#ff445566", base},
        {"", false, "#ff445566", base},
        {"0:#ff000000,1:#ffffffff", true, "", base},
        {"#ff102030", false, "#ff445566",
         base + " QComboBox QAbstractItemView { background: #ff102030; border: 1px solid #ff445566; color: "
                "#ffeeeeee; }"},
        {"#ff102030", false, "",
         base + " QComboBox QAbstractItemView { background: #ff102030; border: 1px solid #ffeeeeee; color: "
                "#ffeeeeee; }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        Layers::ComputedStyle style;
        style.text_color = "#ffeeeeee";
        style.fill = c.fill;
        style.fill_gradient = c.gradient;
        style.border_fill = c.border;
        // A new widget for each case keeps a rule set by one fill from hiding a missing rule in
        // the next.
        ComboWidget widget;
        widget.configure(style, fruit, "a");
        EXPECT_EQ(widget.combo->styleSheet(), c.expected);
    }
    // Without a text colour the color declaration is left out entirely instead of being written
    // with an empty value.
    ComboWidget plain;
    plain.configure(Layers::ComputedStyle{}, fruit, "a");
    EXPECT_EQ(plain.combo->styleSheet(), "QComboBox { background: transparent; border: none; } "
                                         "QComboBox::drop-down { border: none; width: 0px; }");
}

TEST(ComboWidget, OptionsRefillOnlyWhenTheyChange)
{
    ComboWidget widget;
    widget.resize(200, 40);
    widget.show();
    widget.configure(Layers::ComputedStyle{}, fruit, "a");
    ASSERT_EQ(widget.combo->count(), 3);
    EXPECT_EQ(widget.combo->itemText(1), "Banana");
    EXPECT_EQ(widget.combo->itemData(1).toString(), "b");

    widget.combo->showPopup();
    ASSERT_TRUE(widget.combo->view()->isVisible());
    // A refill would close the open popup and drop the marker.
    widget.combo->setItemData(2, "marker", Qt::ToolTipRole);
    widget.configure(Layers::ComputedStyle{}, fruit, "a");
    EXPECT_TRUE(widget.combo->view()->isVisible());
    EXPECT_EQ(widget.combo->itemData(2, Qt::ToolTipRole).toString(), "marker");
    widget.combo->hidePopup();

    // Compared with fruit, these change the length, one label and one value. Each is applied over
    // the one before, so the second step also grows the list from two items to three, and the
    // third changes both halves of the middle pair.
    for (const ComboOptions& changed : {ComboOptions{{"a", "Apple"}, {"b", "Banana"}},
                                        ComboOptions{{"a", "Apple"}, {"b", "Blueberry"}, {"c", "Cherry"}},
                                        ComboOptions{{"a", "Apple"}, {"x", "Banana"}, {"c", "Cherry"}}}) {
        widget.configure(Layers::ComputedStyle{}, changed, "a");
        // Stops the test on a wrong count, because the loop below uses the combo's count to index
        // into changed.
        ASSERT_EQ(widget.combo->count(), static_cast<int>(changed.size()));
        for (int i = 0; i < widget.combo->count(); ++i) {
            EXPECT_EQ(widget.combo->itemText(i).toStdString(), changed[i].second);
            EXPECT_EQ(widget.combo->itemData(i).toString().toStdString(), changed[i].first);
        }
    }
}

TEST(ComboWidget, ModelSelectionIsExactAndQuiet)
{
    Probe probe;
    probe.widget.configure(Layers::ComputedStyle{}, fruit, "b");
    EXPECT_EQ(probe.widget.combo->currentIndex(), 1);
    // Values match by exact text: "B" differs from "b" in case, and the other two name no option.
    // An unmatched value leaves item 1 current; it neither clears the selection nor falls back to
    // the first item.
    for (const std::string& selected : {"B", "zzz", ""}) {
        probe.widget.configure(Layers::ComputedStyle{}, fruit, selected);
        EXPECT_EQ(probe.widget.combo->currentIndex(), 1) << selected;
    }
    probe.widget.configure(Layers::ComputedStyle{}, fruit, "c");
    EXPECT_EQ(probe.widget.combo->currentIndex(), 2);
    // Covers all five configure calls above, including those that really moved the current item.
    EXPECT_TRUE(probe.changes.empty());
}

TEST(ComboWidget, ChoicesInThePopupReportTheValue)
{
    Probe probe;
    probe.widget.resize(220, 40);
    probe.widget.configure(Layers::ComputedStyle{}, fruit, "a");
    Input::focus(&probe.widget);

    // By mouse: hover the item, then click it.
    probe.widget.combo->showPopup();
    QAbstractItemView* view = probe.widget.combo->view();
    ASSERT_TRUE(view->isVisible());
    // visualRect answers in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the view itself.
    const QPoint cherry = view->visualRect(view->model()->index(2, 0)).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(cherry), QPointF(view->viewport()->mapToGlobal(cherry)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    Input::deliver(view->viewport(), move);
    Input::mouse_click(view->viewport(), cherry);
    QApplication::processEvents();
    EXPECT_EQ(probe.changes, std::vector<std::string>{"c"});
    EXPECT_FALSE(view->isVisible());

    // By keyboard: up one item and Enter.
    probe.widget.combo->showPopup();
    // The popup reopens on "c", item 2, so one step up lands on item 1, "b", and Return commits
    // it.
    Input::key_click(view, Qt::Key_Up);
    Input::key_click(view, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(probe.changes, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(probe.widget.combo->currentIndex(), 1);
}

TEST(ComboWidget, PressAnywhereOpensThePopup)
{
    Probe probe;
    Layers::ComputedStyle style;
    style.padding_left = 10;
    style.padding_top = 8;
    probe.widget.resize(220, 44);
    probe.widget.configure(style, fruit, "a");
    Input::focus(&probe.widget);
    ASSERT_FALSE(probe.widget.combo->view()->isVisible());
    // Over the chevron, outside the Qt combo box itself.
    const QPoint chevron(210, 22);
    // Proves that the press lands on the outer widget, so the popup can only open through that
    // widget's own handling and not through QComboBox.
    ASSERT_FALSE(probe.widget.combo->geometry().contains(chevron));
    Input::mouse_click(&probe.widget, chevron);
    EXPECT_TRUE(probe.widget.combo->view()->isVisible());
    probe.widget.combo->hidePopup();
    // Opening the popup and closing it again without a choice reports nothing.
    EXPECT_TRUE(probe.changes.empty());
}

TEST(ComboWidget, PaintsTheChevronAtHalfAlpha)
{
    ComboWidget widget;
    Layers::ComputedStyle style;
    style.fill = "#ffffffff";
    style.text_color = "#ffff0000";
    // The chevron scales with the font: 36 × 1.2 gives the 43-pixel area used below, and half of
    // that is the 21.5.
    style.font_size = 36;
    style.padding_right = 6;
    widget.set_style(style);
    // With no options there is no label in the text colour, so every tinted pixel counted below
    // comes from the chevron.
    widget.configure(style, {}, "");
    widget.resize(240, 60);
    const QImage image = widget.grab().toImage();
    // A = 43, X = 240 - 6 - 21.5, s = 7.92, M = 30: a "v" from (204.6, 26) down to (212.5, 34).
    const QRgb tip = image.pixel(212, 33);
    // Half-transparent red over white keeps red at 255 and brings green and blue to about 127. The
    // tolerance leaves room for blending at the stroke's edge.
    EXPECT_EQ(qRed(tip), 255);
    EXPECT_NEAR(qGreen(tip), 127, 20);
    EXPECT_NEAR(qBlue(tip), 127, 20);
    EXPECT_EQ(image.pixel(212, 24) & 0xffffff, 0xffffffu);  // above the tip, inside the "v"
    EXPECT_EQ(image.pixel(212, 40) & 0xffffff, 0xffffffu);  // below it
    // Counts pixels whose colour is not white; the mask drops the alpha byte. The upper bound
    // catches a filled triangle or a stray background, the lower one a missing stroke.
    int tinted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            tinted += (image.pixel(x, y) & 0xffffff) != 0xffffff;
    // Only the two strokes are painted on the white box.
    EXPECT_GT(tinted, 40);
    EXPECT_LT(tinted, 200);
}

TEST(ComboWidget, GeometryAndSizeHintsFollowTheInnerMargins)
{
    ComboWidget widget;
    Layers::ComputedStyle style;
    style.padding_left = 5.7;
    style.padding_top = 6;
    style.padding_right = 7;
    style.padding_bottom = 8;
    style.border_thickness = 2;
    style.font_size = 20;
    widget.configure(style, fruit, "a");
    widget.resize(300, 50);
    widget.show();
    // 5.7 of padding plus 2 of border gives 7, so the fraction is dropped and not rounded up.
    EXPECT_EQ(widget.margin_left, 7);
    // Each margin is padding plus border: 7 left, 8 top, 9 right, 10 bottom. The chevron takes 24
    // more on the right, which leaves 260 by 32.
    EXPECT_EQ(widget.combo->geometry(), QRect(7, 8, 300 - 7 - 9 - 24, 50 - 8 - 10));
    // The popup is as wide as the whole widget, not just the 260 pixels of the inner combo box.
    EXPECT_EQ(widget.combo->view()->minimumWidth(), 300);
    EXPECT_EQ(widget.combo->font().pixelSize(), 20);
    // The hint keeps room for the chevron (20 × 1.2 pixels), so a combo without a width of its own
    // shows its longest label in full.
    EXPECT_EQ(widget.sizeHint(), widget.combo->sizeHint() + QSize(16 + 24, 18));
    // The zero minimum width lets a layout squeeze the widget below its longest label, while the
    // height stays at the full hint.
    EXPECT_EQ(widget.minimumSizeHint(), QSize(0, widget.sizeHint().height()));
    // Too small for the margins: the combo box collapses instead of going negative.
    widget.resize(10, 10);
    // The margins would leave 10 - 7 - 9 - 24 = -30 by 10 - 18 = -8, and both are held at zero.
    EXPECT_EQ(widget.combo->geometry().size(), QSize(0, 0));
}

TEST(ComboWidgetInView, ChoiceThroughThePopupReachesTheModel)
{
    Testing::LoadedView lv("../desktop_widgets/form");
    ASSERT_TRUE(lv.loaded);
    lv.model.set_options("App/Choice", {{"s", "Small"}, {"m", "Medium"}, {"l", "Large"}});
    lv.model.set_selection("App/Choice", "m");
    std::vector<std::string> handled;
    lv.model.on_select("App/Choice", [&](const std::string& value) { handled.push_back(value); });
    // Options, selection and handler are all set before the first render, so the widget starts on
    // item 1, "m".
    lv.render();
    ComboWidget* widget = lv.node("Choice").as<ComboWidget>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), "Choice");
    ASSERT_EQ(widget->combo->count(), 3);
    EXPECT_EQ(widget->combo->currentIndex(), 1);

    Input::focus(widget->combo);
    widget->combo->showPopup();
    QAbstractItemView* view = widget->combo->view();
    const QPoint large = view->visualRect(view->model()->index(2, 0)).center();
    Input::mouse_click(view->viewport(), large);
    // The handler and the model are checked only after the view has settled, since the choice has
    // to travel from the widget to the model.
    lv.settle();
    EXPECT_EQ(handled, std::vector<std::string>{"l"});
    EXPECT_EQ(lv.model.selections["App/Choice"], "l");
    // The render that follows leaves the same widget showing the choice.
    EXPECT_EQ(lv.node("Choice").as<ComboWidget>(), widget);
    EXPECT_EQ(widget->combo->currentIndex(), 2);

    // The model's own selection moves the item without a "select:" round trip.
    lv.model.set_selection("App/Choice", "s");
    lv.render();
    EXPECT_EQ(widget->combo->currentIndex(), 0);
    // Still one entry, so neither set_selection nor the render after it called the handler.
    EXPECT_EQ(handled, std::vector<std::string>{"l"});
}

}  // namespace
}  // namespace Pelora::Desktop
