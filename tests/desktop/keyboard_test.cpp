// The keyboard on real widgets of a loaded view: the Tab order through what can be seen, Space
// and Enter on buttons and check boxes, the focus ring, focus kept inside open dialogs and
// sheets, Escape, and focus with cursor and selection surviving a layout rebuild.
#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/box_widget.h"
#include "desktop/focus_ring.h"
#include "floats_support.h"
#include "real_input.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Desktop::VBoxWidget;
using Pelora::Testing::LoadedView;

namespace {

// The node a focused widget belongs to: the nearest widget up the tree with an object name (the
// view names every node's widget after the node; inner Qt controls have no name).
QString node_name(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty())
            return widget->objectName();
    return {};
}

QString focused_node()
{
    return node_name(QApplication::focusWidget());
}

// A key as the window system delivers it: to the focus widget, or to the window without one.
void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    Pelora::Input::key_click(target, k, {}, modifiers);
    QApplication::processEvents();
}

void clear_focus()
{
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
}

// The nodes that Tab visits, starting with no focus, until one comes round again.
QStringList tab_round(QWidget* window, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    clear_focus();
    QStringList seen;
    for (int i = 0; i < 30; ++i) {
        key(window, Qt::Key_Tab, modifiers);
        const QString name = focused_node();
        if (seen.contains(name))
            break;
        seen << name;
    }
    return seen;
}

// Activation focuses the window's first focusable widget, as on any desktop; the tests start
// from no focus at all.
bool activate(QWidget* window)
{
    window->activateWindow();
    const bool active = QTest::qWaitForWindowActive(window);
    clear_focus();
    return active;
}

// Runs the event loop until every slide under way has ended (slides are children of the root).
void finish_slides(LoadedView& v)
{
    // One at a time, looked up afresh: a slide that ends deletes itself.
    for (int i = 0; i < 10; ++i) {
        const auto running = Pelora::Testing::running_animations(v.root);
        if (running.empty())
            break;
        Pelora::Testing::wait_finished(running.front());
    }
    EXPECT_TRUE(Pelora::Testing::running_animations(v.root).empty());
    v.settle();
}

struct KeyboardView : LoadedView {
    KeyboardView() : LoadedView("keyboard", {600, 1000})
    {
        model.set_options("App/Choice", {{"c", "Comfortable"}, {"k", "Compact"}});
        model.hide("App/Late");
        model.hide("App/Hidden");
        render();
        // Shown after the first render: its widget is made last, but it reads second.
        model.show("App/Late");
        render();
    }
};

}  // namespace

TEST(Keyboard, TabFollowsReadingOrderPastWhatCannotBeSeen)
{
    KeyboardView v;
    ASSERT_TRUE(v.loaded);
    ASSERT_TRUE(activate(v.root));
    const QStringList order = {"First", "Late",     "Name",   "Agree", "Choice",
                               "Notes", "Untitled", "Capped", "Bare",  "Last"};
    EXPECT_EQ(tab_round(v.root), order);
    // Round again, from the last node back to the first.
    EXPECT_EQ(focused_node(), "First");
    // Backwards: from the last node to the first.
    EXPECT_EQ(tab_round(v.root, Qt::ShiftModifier), QStringList(order.rbegin(), order.rend()));

    // A node the model hides leaves the order; shown again it comes back in its place.
    v.model.hide("App/Row/Agree");
    v.render();
    EXPECT_FALSE(tab_round(v.root).contains("Agree"));
    v.model.show("App/Row/Agree");
    v.render();
    EXPECT_EQ(tab_round(v.root).indexOf("Agree"), order.indexOf("Agree"));

    // The focused node going away hands the focus on instead of leaving it nowhere.
    clear_focus();
    key(v.root, Qt::Key_Tab);
    key(v.root, Qt::Key_Tab);
    ASSERT_EQ(focused_node(), "Late");
    v.model.hide("App/Late");
    v.render();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(QApplication::focusWidget()->isVisible());
    EXPECT_TRUE(order.contains(focused_node())) << focused_node().toStdString();
}

TEST(Keyboard, AWindowThatBecomesActiveFocusesNoNode)
{
    KeyboardView v;
    int clicks = 0;
    v.model.on_click("App/First", [&] { ++clicks; });
    v.root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.root));
    EXPECT_EQ(QApplication::focusWidget(), v.root);
    key(v.root, Qt::Key_Space);
    key(v.root, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    // The first Tab goes to the first node.
    key(v.root, Qt::Key_Tab);
    EXPECT_EQ(focused_node(), "First");
}

TEST(Keyboard, SpaceAndEnterSendExactlyTheClickAMouseSends)
{
    KeyboardView v;
    ASSERT_TRUE(activate(v.root));
    int clicks = 0;
    v.model.on_click("App/First", [&] { ++clicks; });
    auto* first = qobject_cast<VBoxWidget*>(v.widget("First"));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(LoadedView::press(first));
    ASSERT_EQ(clicks, 1);

    first->setFocus(Qt::TabFocusReason);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    const Case cases[] = {
        {Qt::Key_Space, Qt::NoModifier, 1},     {Qt::Key_Return, Qt::NoModifier, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, 1}, {Qt::Key_Space, Qt::ControlModifier, 0},
        {Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        const int before = clicks;
        Pelora::Input::key_click(first, c.key, {}, c.modifiers);
        EXPECT_EQ(clicks - before, c.clicks);
    }
    // Holding the key down repeats presses; only the first one clicks.
    const int before = clicks;
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(first, &repeat);
    EXPECT_EQ(clicks, before);

    // A check box toggles its state as a click does.
    v.widget("Row/Agree")->setFocus(Qt::TabFocusReason);
    key(v.root, Qt::Key_Space);
    v.settle();
    EXPECT_TRUE(v.model.node_states["App/Row/Agree"].count("Checked"));
    key(v.root, Qt::Key_Space);
    v.settle();
    EXPECT_FALSE(v.model.node_states["App/Row/Agree"].count("Checked"));
}

TEST(Keyboard, FocusRingAppearsOnKeyboardFocusAlongTheCorners)
{
    KeyboardView v;
    ASSERT_TRUE(activate(v.root));
    QWidget* first = v.widget("First");
    // Read from the translucent root, where nothing painted stays transparent.
    auto pixel = [&](QPoint at) { return v.grab().pixelColor(first->mapTo(v.root, at)); };
    // The ring runs 2 pixels in from the edge, 2 pixels wide.
    const QPoint left_edge(0, 20), left_ring(3, 20), top_ring(60, 2), inside(10, 20), corner(0, 0);

    // The focus a window gives its first widget when it becomes active shows no ring.
    first->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(pixel(left_edge), QColor("#303030"));
    clear_focus();

    // A mouse press clicks but does not focus, so a mouse user sees the button unchanged.
    ASSERT_TRUE(LoadedView::press(first));
    EXPECT_FALSE(first->hasFocus());
    EXPECT_EQ(pixel(left_edge), QColor("#303030"));

    key(v.root, Qt::Key_Tab);
    ASSERT_EQ(focused_node(), "First");
    // The ring is the button's text colour just inside its edge, the edge itself and the fill
    // within stay, and outside the rounded corner nothing is painted.
    EXPECT_EQ(pixel(left_ring), QColor("#ffffff"));
    EXPECT_EQ(pixel(top_ring), QColor("#ffffff"));
    EXPECT_EQ(pixel(left_edge), QColor("#303030"));
    EXPECT_EQ(pixel(inside), QColor("#303030"));
    EXPECT_EQ(pixel(corner).alpha(), 0);
    // Near the corner the ring bends with it: the point where a square ring would run is fill.
    EXPECT_LT(pixel(QPoint(3, 3)).red(), 0x50);

    key(v.root, Qt::Key_Tab);
    EXPECT_EQ(pixel(left_ring), QColor("#303030"));

    // A combo box shows the same ring around its box while its list has the focus.
    QWidget* choice = v.widget("Choice");
    const QPoint ring_point(3, choice->height() / 2);
    const QColor before = v.grab().pixelColor(choice->mapTo(v.root, ring_point));
    v.widget("Choice")->findChild<QComboBox*>()->setFocus(Qt::TabFocusReason);
    const QColor ring =
        Pelora::Desktop::focus_ring_color(qobject_cast<VBoxWidget*>(choice)->node_style, choice->palette());
    EXPECT_EQ(v.grab().pixelColor(choice->mapTo(v.root, ring_point)), ring);
    EXPECT_NE(before, ring);
}

TEST(FocusRing, ColourIsReadableOnEveryShippedTheme)
{
    // How the shipped buttons, primary buttons, ghost buttons and check boxes colour themselves:
    // (fill role, text role); an empty fill role is a transparent surface.
    const std::pair<QString, QString> looks[] = {
        {"Primary", "Foreground"}, {"Foreground", "Primary"}, {"", "Foreground"}};
    for (const QString theme : {"dark", "light", "lagoon"}) {
        QFile file(QStringLiteral(PELORA_SOURCE_DIR "/assets/pelora/themes/%1.json").arg(theme));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << theme.toStdString();
        const QJsonObject palette = QJsonDocument::fromJson(file.readAll()).object().begin()->toObject();
        auto role = [&](const QString& name) { return QColor::fromString(palette.value(name).toString()); };
        for (const auto& [fill, text] : looks) {
            SCOPED_TRACE((theme + " " + fill + " " + text).toStdString());
            Layers::ComputedStyle style;
            style.fill = fill.isEmpty() ? "#00000000" : role(fill).name(QColor::HexArgb).toStdString();
            style.text_color = role(text).name(QColor::HexArgb).toStdString();
            const QColor ring = Pelora::Desktop::focus_ring_color(style, QPalette());
            // Against the button's own surface, or the cards a transparent one sits on.
            const std::vector<QColor> under =
                fill.isEmpty() ? std::vector<QColor>{role("Primary"), role("Secondary"), role("Tertiary")}
                               : std::vector<QColor>{role(fill)};
            for (const QColor& surface : under)
                EXPECT_GE(Pelora::Desktop::contrast_ratio(ring, surface), 3.0)
                    << surface.name().toStdString();
        }
    }
    // A text colour lost in the fill gives way to black or white, whichever stands out.
    Layers::ComputedStyle same;
    same.fill = "#ff202020";
    same.text_color = "#ff282828";
    EXPECT_EQ(Pelora::Desktop::focus_ring_color(same, QPalette()), QColor(Qt::white));
    same.fill = "#ffe0e0e0";
    same.text_color = "#ffd8d8d8";
    EXPECT_EQ(Pelora::Desktop::focus_ring_color(same, QPalette()), QColor(Qt::black));
}

TEST(Keyboard, FocusCursorAndSelectionSurviveALayoutRebuild)
{
    KeyboardView v;
    ASSERT_TRUE(activate(v.root));
    auto* line = v.widget("Row/Name")->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->setFocus(Qt::TabFocusReason);
    Pelora::Input::type_text(line, "Ada Lovelace");
    v.settle();
    line->setSelection(8, -4);  // "Love", selected backwards: the cursor sits at 4
    ASSERT_EQ(line->selectionStart(), 4);

    // Scrolling on rebuilds the row's layout and a margin puts it into a wrapper: the editor
    // leaves its layout twice and comes back.
    QWidget* old_outer = v.node("Row").outer();
    v.model.toggle_state("App/Row", "Scrolling");
    v.render();
    ASSERT_NE(v.node("Row").outer(), old_outer);
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(line->text(), "Ada Lovelace");
    EXPECT_EQ(line->selectedText(), "Love");
    EXPECT_EQ(line->cursorPosition(), 4);
    v.model.toggle_state("App/Row", "Scrolling");
    v.render();
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(line->selectedText(), "Love");
    EXPECT_EQ(line->cursorPosition(), 4);

    // A multi-line editor whose own margin wrapper is made anew keeps its cursor and selection.
    auto* area = v.widget("Notes")->findChild<QTextEdit*>();
    ASSERT_NE(area, nullptr);
    area->setFocus(Qt::TabFocusReason);
    Pelora::Input::type_text(area, "first line");
    v.settle();
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
    v.model.toggle_state("App/Notes", "Indented");
    v.render();
    ASSERT_NE(v.node("Notes").margin_layout(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), area);
    EXPECT_EQ(area->textCursor().selectedText(), "line");
    EXPECT_EQ(area->textCursor().position(), 10);
}

TEST(Keyboard, EscapeClosesAComboPopupWithoutAChoice)
{
    KeyboardView v;
    ASSERT_TRUE(activate(v.root));
    std::vector<std::string> chosen;
    v.model.on_select("App/Choice", [&](const std::string& value) { chosen.push_back(value); });
    auto* combo = v.widget("Choice")->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    combo->setFocus(Qt::TabFocusReason);
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    Pelora::Input::key_click(combo->view(), Qt::Key_Down);
    Pelora::Input::key_click(combo->view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(combo->currentText(), "Comfortable");
}

TEST(Keyboard, AnOpenSideSheetKeepsTheFocusAndEscapeClosesItThroughItsScrim)
{
    LoadedView v("keyboard_trap", {1000, 400});
    ASSERT_TRUE(v.loaded);
    ASSERT_TRUE(activate(v.root));
    int scrim_clicks = 0;
    v.model.on_click("App/Side Host/Panel", [&] {
        ++scrim_clicks;
        v.model.toggle_state("App/Side Host/Panel", "Closed");
    });
    // The modal dialog arrived with the first render, so it sits in place; it is not a dialog
    // here and takes focus like the rest of the page once the sheet is gone.
    EXPECT_EQ(tab_round(v.root), (QStringList{"Sheet One", "Sheet Two"}));

    key(v.root, Qt::Key_Escape);
    EXPECT_EQ(scrim_clicks, 1);
    EXPECT_TRUE(v.model.node_states["App/Side Host/Panel"].count("Closed"));
    // Pressed again while the sheet slides out, Escape finds nothing open and does not reopen it.
    key(v.root, Qt::Key_Escape);
    EXPECT_EQ(scrim_clicks, 1);
    finish_slides(v);
    v.settle();
    EXPECT_FALSE(v.widget("Side Host/Panel")->isVisible());
    const QStringList page = tab_round(v.root);
    EXPECT_TRUE(page.contains("Page Button") && page.contains("Main Button") && page.contains("Dialog Yes"))
        << page.join(", ").toStdString();
    EXPECT_FALSE(page.contains("Sheet One"));

    // A sheet made while closed is not open either: Escape leaves it alone.
    v.model.hide("App/Side Host/Panel");
    v.render();
    v.model.show("App/Side Host/Panel");
    v.render();
    ASSERT_TRUE(v.node("Side Host/Panel").floats_at_side());
    key(v.root, Qt::Key_Escape);
    EXPECT_EQ(scrim_clicks, 1);
    EXPECT_FALSE(tab_round(v.root).contains("Sheet One"));
}

TEST(Keyboard, AModalDialogKeepsTheFocusInside)
{
    LoadedView v("keyboard_trap", {1000, 400});
    v.model.toggle_state("App/Side Host/Panel", "Closed");
    v.model.hide("App/Dialog");
    v.render();
    v.model.show("App/Dialog");
    v.render();
    QWidget* dialog = v.view->modal_dialog_of("App/Dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(activate(dialog));
    EXPECT_EQ(tab_round(dialog), (QStringList{"Dialog Yes", "Dialog No"}));
    EXPECT_EQ(tab_round(dialog, Qt::ShiftModifier), (QStringList{"Dialog No", "Dialog Yes"}));
    // The page behind the dialog is out of reach.
    EXPECT_EQ(tab_round(dialog).indexOf("Page Button"), -1);
}

TEST(Keyboard, AnOpenModalSheetKeepsTheFocus)
{
    LoadedView v("keyboard_trap", {1000, 400});
    ASSERT_TRUE(activate(v.root));
    v.model.toggle_state("App/Side Host/Panel", "Closed");
    v.render();
    EXPECT_FALSE(tab_round(v.root).contains("Drawer Button")) << "a closed sheet takes no focus";
    v.model.toggle_state("App/Drawer", "Open");
    v.render();
    EXPECT_EQ(tab_round(v.root), QStringList{"Drawer Button"});
    v.model.toggle_state("App/Drawer", "Open");
    v.render();
    finish_slides(v);
    v.settle();
    EXPECT_TRUE(tab_round(v.root).contains("Page Button"));
}
