// Widgets carry their nodes' names as Qt object names unless the view is told to leave them off.
// Turned on later, by the program or by assistive technology becoming active, every widget and
// passive box is named as it would have been from the start, and so is what is made afterwards.
#include <QAccessible>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "desktop/passive_box.h"
#include "view_support.h"

using Pelora::ListEntry;
using Pelora::RenderNode;
using Pelora::Testing::LoadedView;

namespace {

std::vector<ListEntry> cards(int count)
{
    std::vector<ListEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(
            {"c" + std::to_string(i),
             {{"title", "Card " + std::to_string(i)}, {"subtitle", "Sub"}, {"badge", "1"}, {"done", "0"}}});
    return entries;
}

// The object name of what the view made for each node of the model's last tree, by path; a
// node with neither a widget nor a passive box reads as "-".
std::map<std::string, QString> names_of(const LoadedView& v)
{
    std::map<std::string, QString> names;
    auto walk = [&](const auto& self, const RenderNode& node) -> void {
        if (QWidget* widget = v.view->widget_of(node.path))
            names[node.path] = widget->objectName();
        else if (auto* box = qobject_cast<Pelora::Desktop::PassiveBox*>(v.view->child_layout_of(node.path)))
            names[node.path] = box->objectName();
        else
            names[node.path] = QStringLiteral("-");
        for (const RenderNode& child : node.children)
            self(self, child);
    };
    walk(walk, *v.model.last_tree);
    return names;
}

void show_cards(LoadedView& v, int count)
{
    v.model.set_list("cards", cards(count));
    v.render();
}

}  // namespace

TEST(ObjectNames, LeftOffUntilTurnedOnThenGivenAsFromTheStart)
{
    LoadedView named("list");
    LoadedView unnamed("list", {1000, 800}, false);
    ASSERT_TRUE(named.loaded && unnamed.loaded);
    show_cards(named, 3);
    show_cards(unnamed, 3);

    const auto expected = names_of(named);
    ASSERT_GT(expected.size(), 20u);
    // The fixture's cards have passive boxes ("Row", "Gap") as well as widgets.
    EXPECT_EQ(expected.at("App/Cards/c1/Row"), "Row");
    EXPECT_EQ(expected.at("App/Cards/c1/Row/Gap"), "Gap");
    EXPECT_EQ(expected.at("App/Cards/c1/Title"), "Title");
    for (const auto& [path, name] : names_of(unnamed))
        EXPECT_TRUE(name.isEmpty() || name == "-") << path << " " << name.toStdString();

    unnamed.view->set_object_names(true);
    EXPECT_TRUE(unnamed.view->object_names());
    EXPECT_EQ(names_of(unnamed), expected);

    // What is made from now on is named at once.
    show_cards(named, 5);
    show_cards(unnamed, 5);
    EXPECT_EQ(names_of(unnamed), names_of(named));
    EXPECT_EQ(names_of(unnamed).at("App/Cards/c4/Row/Gap"), "Gap");
}

TEST(ObjectNames, AssistiveTechnologyBecomingActiveNamesEverything)
{
    LoadedView named("list");
    LoadedView unnamed("list", {1000, 800}, false);
    show_cards(named, 2);
    show_cards(unnamed, 2);
    ASSERT_TRUE(names_of(unnamed).at("App/Cards/c0/Title").isEmpty());

    QAccessible::setActive(true);
    const auto names = names_of(unnamed);
    const bool on = unnamed.view->object_names();
    QAccessible::setActive(false);
    EXPECT_TRUE(on);
    EXPECT_EQ(names, names_of(named));
}
