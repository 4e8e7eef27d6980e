// The view makes each kind's own widget and keeps it up to date.
#include <QComboBox>
#include <gtest/gtest.h>

#include "desktop/combo_widget.h"
#include "desktop/markdown_widget.h"
#include "desktop/qr_widget.h"
#include "desktop/wrap_label.h"
#include "support/qt_print.h"
#include "svg/icon_files.h"
#include "svg/icon_widget.h"
#include "view_support.h"

using namespace Pelora::Desktop;
using Pelora::Testing::LoadedView;

namespace {

// Loads the "kinds" fixture into a live view and checks that typed widgets show what their nodes
// in the model hold. The tests look widgets up by node name and cast them to the expected class.
// Changes made on the model reach the widgets through render(), which has the view apply them and
// then lets events settle. Pointers taken before a render are compared afterwards, which tells a
// widget updated in place from one built anew.
struct KindsView : LoadedView {
    static std::string prepare()
    {
        set_icon_search_dirs({Pelora::Testing::desktop_fixture("kinds/icons")});
        return "kinds";
    }
    // prepare() runs while the base's argument is evaluated, so the icon directory is set before
    // LoadedView loads the model and builds the widgets; this constructor's body would be too
    // late.
    KindsView() : LoadedView(prepare()) {}
};

}  // namespace

TEST(ViewKinds, EachKindGetsItsWidgetNamedAfterTheNode)
{
    KindsView v;
    auto* icon = qobject_cast<IconWidget*>(v.widget("Glyph"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(v.node("Glyph").as<IconWidget>(), icon);
    EXPECT_EQ(icon->objectName(), QStringLiteral("Glyph"));
    EXPECT_EQ(icon->color(), "#ffff0000");
    EXPECT_DOUBLE_EQ(icon->opacity(), 0.5);
    // A 12x12 icon asked 24 wide is 24 high too.
    EXPECT_EQ(icon->size(), QSize(24, 24));

    auto* qr = qobject_cast<QrWidget*>(v.widget("Code"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->QWidget::size(), QSize(80, 80));

    auto* notes = qobject_cast<MarkdownWidget*>(v.widget("Notes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->markdown, QStringLiteral("Some *notes*"));

    auto* combo = qobject_cast<ComboWidget*>(v.widget("Choice"));
    ASSERT_NE(combo, nullptr);
    // box() casts to VBoxWidget, so this also checks that a combo is a box widget; for a widget of
    // an unrelated class it would answer null.
    EXPECT_EQ(v.node("Choice").box(), combo);
    EXPECT_EQ(combo->objectName(), QStringLiteral("Choice"));
}

TEST(ViewKinds, ComboChoicesGoToTheModelAndModelChangesComeBack)
{
    KindsView v;
    // An option pairs a value with the text shown for it: selecting "b" makes the combo read
    // "Banana".
    v.model.set_options("App/Choice", {{"a", "Apple"}, {"b", "Banana"}});
    v.model.set_selection("App/Choice", "b");
    v.render();
    auto* combo = qobject_cast<ComboWidget*>(v.widget("Choice"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->combo->count(), 2);
    EXPECT_EQ(combo->combo->currentText(), QStringLiteral("Banana"));

    std::string chosen;
    v.model.on_select("App/Choice", [&](const std::string& value) { chosen = value; });
    ASSERT_TRUE(combo->on_change);
    // Calling the callback by hand stands for a user's choice. The test calls no render()
    // afterwards, so the model's value and the text "Apple" must both come out of this call.
    combo->on_change("a");
    EXPECT_EQ(chosen, "a");
    EXPECT_EQ(v.model.selections.at("App/Choice"), "a");
    EXPECT_EQ(combo->combo->currentText(), QStringLiteral("Apple"));
}

TEST(ViewKinds, UpdatesReachTheTypedWidgetsInPlace)
{
    KindsView v;
    auto* qr = qobject_cast<QrWidget*>(v.widget("Code"));
    auto* notes = qobject_cast<MarkdownWidget*>(v.widget("Notes"));
    ASSERT_TRUE(qr && notes);
    v.model.set_data("App/Code", "changed data");
    v.model.set_text("App/Notes", "Other **notes**");
    v.model.toggle_state("App/Heading", "Small");
    v.render();
    EXPECT_EQ(v.widget("Code"), qr);
    EXPECT_EQ(qr->data, "changed data");
    EXPECT_EQ(v.widget("Notes"), notes);
    EXPECT_EQ(notes->markdown, QStringLiteral("Other **notes**"));
    EXPECT_EQ(v.widget("Heading")->font().pixelSize(), 10);
}

TEST(ViewKinds, TheViewAnswersEachNodesKindWidgetAndPlace)
{
    KindsView v;
    struct Case {
        const char* path;
        Pelora::NodeKind kind;
        const char* widget_class;
    };
    const Case cases[] = {
        {"App", Pelora::NodeKind::Box, "Pelora::Desktop::VBoxWidget"},
        {"App/Glyph", Pelora::NodeKind::Icon, "Pelora::Desktop::IconWidget"},
        {"App/Code", Pelora::NodeKind::QR, "Pelora::Desktop::QrWidget"},
        {"App/Notes", Pelora::NodeKind::Markdown, "Pelora::Desktop::MarkdownWidget"},
        {"App/Choice", Pelora::NodeKind::ComboBox, "Pelora::Desktop::ComboWidget"},
        {"App/Heading", Pelora::NodeKind::Text, "Pelora::Desktop::WrapLabel"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(v.view->has_node(c.path)) << c.path;
        EXPECT_EQ(v.view->kind_of(c.path), c.kind) << c.path;
        QWidget* widget = v.view->widget_of(c.path);
        ASSERT_NE(widget, nullptr) << c.path;
        // className() gives the full name of the object's own class, namespace included, so a
        // widget that merely derives from the expected class fails here.
        EXPECT_STREQ(widget->metaObject()->className(), c.widget_class) << c.path;
    }
    // Geometry is in root coordinates: the top box fills the root, its children stack below
    // each other in a column.
    EXPECT_EQ(v.view->geometry_of("App"), v.root->rect());
    EXPECT_EQ(v.view->geometry_of("App/Glyph").size(), QSize(24, 24));
    // QRect::bottom() is top + height - 1: a 24 high Glyph at y 0 ends at 23, so Code may start
    // right at 24.
    EXPECT_GT(v.view->geometry_of("App/Code").top(), v.view->geometry_of("App/Glyph").bottom());
    EXPECT_EQ(v.view->geometry_of("App/Code").size(), QSize(80, 80));
    // Only box-like nodes place children.
    EXPECT_NE(v.view->child_layout_of("App"), nullptr);
    EXPECT_EQ(v.view->child_layout_of("App/Heading"), nullptr);

    EXPECT_FALSE(v.view->has_node("App/Nothing"));
    EXPECT_EQ(v.view->kind_of("App/Nothing"), std::nullopt);
    EXPECT_EQ(v.view->widget_of("App/Nothing"), nullptr);
    EXPECT_TRUE(v.view->geometry_of("App/Nothing").isEmpty());
}
