// What the view's widgets tell assistive technology, read through Qt's accessibility layer from
// real widgets of a loaded view: role, name, state and the action that presses.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <string>

#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Testing::LoadedView;

namespace {

QAccessibleInterface* accessible(QWidget* widget)
{
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

struct AccessibleView : LoadedView {
    AccessibleView() : LoadedView("keyboard", {600, 1000})
    {
        model.set_options("App/Choice", {{"c", "Comfortable"}, {"k", "Compact"}});
        model.set_selection("App/Choice", "k");
        render();
    }
    // The control inside an editor or combo node that screen readers meet.
    template <class Control> Control* inner(const std::string& path)
    {
        return widget(path)->findChild<Control*>();
    }
};

}  // namespace

TEST(Accessibility, EveryKindTellsItsRoleAndName)
{
    AccessibleView v;
    ASSERT_TRUE(v.loaded);
    struct Case {
        const char* what;
        QWidget* widget;
        QAccessible::Role role;
        QString name;
    };
    const Case cases[] = {
        {"button with caption", v.widget("First"), QAccessible::Button, "First"},
        {"button named by its first text", v.widget("Untitled"), QAccessible::Button, "Named by its text"},
        {"button whose text sits in a width cap", v.widget("Capped"), QAccessible::Button, "Inside a cap"},
        {"button with nothing to show", v.widget("Bare"), QAccessible::Button, "Bare"},
        {"check box", v.widget("Row/Agree"), QAccessible::CheckBox, "I agree"},
        {"text", v.widget("Note"), QAccessible::StaticText, "Just text"},
        {"editor", v.inner<QLineEdit>("Row/Name"), QAccessible::EditableText, "Your name"},
        {"multi-line editor", v.inner<QTextEdit>("Notes"), QAccessible::EditableText, "Notes"},
        {"combo box", v.inner<QComboBox>("Choice"), QAccessible::ComboBox, "Compact"},
        {"image", v.widget("Picture"), QAccessible::Graphic, "Picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* iface = accessible(c.widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    }
    // The combo's value is its current label too, and an image describes itself by its node.
    EXPECT_EQ(accessible(v.inner<QComboBox>("Choice"))->text(QAccessible::Value), "Compact");
    EXPECT_EQ(accessible(v.widget("Picture"))->text(QAccessible::Description), "Picture");
    // A caption that changes renames the button.
    v.model.set_text("App/First", "Renamed");
    v.render();
    EXPECT_EQ(accessible(v.widget("First"))->text(QAccessible::Name), "Renamed");
}

TEST(Accessibility, ButtonsAndCheckBoxesAreFocusableAndPressLikeAClick)
{
    AccessibleView v;
    int clicks = 0;
    v.model.on_click("App/First", [&] { ++clicks; });
    QAccessibleInterface* button = accessible(v.widget("First"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->state().focusable);
    EXPECT_FALSE(button->state().checkable);
    QAccessibleActionInterface* actions = button->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);

    QAccessibleInterface* box = accessible(v.widget("Row/Agree"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->state().checkable);
    EXPECT_FALSE(box->state().checked);
    ASSERT_TRUE(box->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    v.settle();
    // The model toggled its state as for a click, and the check box reads checked.
    EXPECT_TRUE(v.model.node_states["App/Row/Agree"].count("Checked"));
    EXPECT_TRUE(accessible(v.widget("Row/Agree"))->state().checked);
    // A plain box presses nothing and takes no focus.
    QAccessibleInterface* plain = accessible(v.widget("Row"));
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->role(), QAccessible::Button);
    EXPECT_FALSE(plain->state().focusable);
}
