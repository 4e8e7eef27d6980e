/*
 * Checks the helpers that drive a running window from text, first as plain string parsing and then
 * on real widgets. A step such as "Form/Name*=text" is parsed into a path and an optional text,
 * the path is resolved through object names, and perform_click presses or types into what it
 * finds. The widget tests therefore name their widgets and show the window before looking anything
 * up. PressRecorder serves as the click target and keeps the count and place of the presses it
 * gets.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "runtime/automation.h"
#include "support/qt_print.h"

namespace Pelora {
namespace {

TEST(ClickStep, SplitsPathAndText)
{
    const ClickStep plain = parse_click_step(" Window / Settings Tab /");
    EXPECT_EQ(plain.path, QStringList({"Window", "Settings Tab"}));
    EXPECT_FALSE(plain.enters_text);

    // The first equals sign divides the step. The path side is trimmed, so "Name* " becomes
    // "Name*", while the text keeps its spaces and later equals signs.
    const ClickStep entry = parse_click_step("Form/Name* = a=b ");
    EXPECT_EQ(entry.path, QStringList({"Form", "Name*"}));
    EXPECT_TRUE(entry.enters_text);
    EXPECT_EQ(entry.text, " a=b ");

    EXPECT_TRUE(parse_click_list(",,,").isEmpty());
    EXPECT_EQ(parse_click_list("A,,B=x").size(), 2);
}

TEST(ClickStep, ExtraWindowNames)
{
    EXPECT_EQ(extra_window_shot_name("/tmp/shot.two.png", 0), "/tmp/shot.two.win0.png");
    EXPECT_EQ(extra_window_shot_name("/tmp/shot", 3), "/tmp/shot.win3.png");
    // Only the file name's extension counts, and the path is taken literally.
    EXPECT_EQ(extra_window_shot_name("out.d/second", 0), "out.d/second.win0.png");
    EXPECT_EQ(extra_window_shot_name("/tmp/out.d/second.png", 1), "/tmp/out.d/second.win1.png");
    // Building the name with QString::arg would take %1 in the path for a placeholder; both marks
    // must come through unchanged.
    EXPECT_EQ(extra_window_shot_name("/tmp/%1/shot%2.png", 4), "/tmp/%1/shot%2.win4.png");
    EXPECT_EQ(extra_window_shot_name("%1", 0), "%1.win0.png");
}

class PressRecorder : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    QPoint where;

protected:
    // The base handler would ignore the event and pass it on to the parent. Without that call the
    // press ends here, and the position is in this widget's own coordinates.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        where = event->position().toPoint();
        EXPECT_EQ(event->button(), Qt::LeftButton);
    }
};

TEST(KeyList, NamesBecomeKeysAndUnknownOnesAreLeftOut)
{
    const QList<QKeyCombination> keys = parse_key_list(" Tab ,Shift+Tab,,Space,Return,NoSuchKey,Ctrl+A B");
    const QList<QKeyCombination> expected = {QKeyCombination(Qt::Key_Tab),
                                             QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab),
                                             QKeyCombination(Qt::Key_Space), QKeyCombination(Qt::Key_Return)};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(parse_key_list("").isEmpty());
}

TEST(Automation, FindsWidgetsByPathAndPrefixAndActsOnThem)
{
    // Only the window is owned here. The layouts hand the other widgets to Qt parents, so the raw
    // pointers stay valid as long as the window lives.
    auto window = std::make_unique<QWidget>();
    window->setObjectName("Main");
    auto* layout = new QVBoxLayout(window.get());
    auto* form = new QWidget;
    form->setObjectName("Form");
    layout->addWidget(form);
    auto* form_layout = new QVBoxLayout(form);
    auto* field_box = new QWidget;
    field_box->setObjectName("Name Field");
    form_layout->addWidget(field_box);
    // The line edit has no name of its own, so typing has to reach it through the named box around
    // it.
    auto* edit = new QLineEdit("old text", field_box);
    auto* button = new PressRecorder;
    button->setObjectName("Submit");
    form_layout->addWidget(button);
    window->show();

    EXPECT_EQ(find_widget_by_path({"Form", "Name*"}), field_box);
    // A path may leave out outer levels: Submit sits below Main and Form, yet its name alone finds
    // it.
    EXPECT_EQ(find_widget_by_path({"Submit"}), button);
    EXPECT_EQ(find_widget_by_path({"Form", "Missing"}), nullptr);

    perform_click(parse_click_step("Form/Name*=typed=text"));
    EXPECT_EQ(edit->text(), "typed=text");

    perform_click(parse_click_step("Form/Submit"));
    EXPECT_EQ(button->presses, 1);
    EXPECT_EQ(button->where, QPoint(5, 5));

    perform_click(parse_click_step("Nowhere"));  // an unresolved path does nothing
    EXPECT_EQ(button->presses, 1);
}

TEST(Automation, AClickOnABoxWithoutAWidgetPressesTheWidgetHoldingItAtTheBoxsPlace)
{
    // A passive box is a named layout inside its holder; a press on it is the holder's.
    auto window = std::make_unique<QWidget>();
    window->setObjectName("Main");
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* card = new PressRecorder;
    card->setObjectName("Card");
    layout->addWidget(card);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(0, 0, 0, 0);
    card_layout->setSpacing(0);
    auto* top = new QWidget;
    top->setFixedHeight(30);
    card_layout->addWidget(top);
    auto* filler = new QVBoxLayout;
    filler->setObjectName("Fill Space");
    // The stretch pushes Inside to the bottom 10 pixels, so a press near the box's top left meets
    // no child widget.
    filler->addStretch(1);
    auto* inside = new QWidget;
    inside->setObjectName("Inside");
    inside->setFixedHeight(10);
    filler->addWidget(inside);
    card_layout->addLayout(filler);
    window->resize(200, 100);
    window->show();
    // The layouts must have run before the box's geometry can be relied on.
    QApplication::processEvents();
    ASSERT_EQ(filler->geometry().top(), 30);

    // The path goes on through the box to what it holds.
    EXPECT_EQ(find_widget_by_path({"Card", "Fill Space", "Inside"}), inside);
    EXPECT_EQ(find_widget_by_path({"Fill Space", "Inside"}), inside);
    // A path ending at a layout gives null, since there is no widget to return.
    EXPECT_EQ(find_widget_by_path({"Card", "Fill Space"}), nullptr);

    perform_click(parse_click_step("Card/Fill Space"));
    EXPECT_EQ(card->presses, 1);
    // The box starts at (0, 30) inside the card, and the click adds its usual offset of (5, 5).
    EXPECT_EQ(card->where, QPoint(5, 35));
    // A widget of that name would come first; a name found nowhere still presses nothing.
    perform_click(parse_click_step("Card/Missing"));
    EXPECT_EQ(card->presses, 1);
}

}  // namespace
}  // namespace Pelora
