// A list whose entries arrive while the window is shown ends up exactly as the same list built
// before the window appeared: the shown parent is laid out once after the patches, not per card.
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Testing::LoadedView;

namespace {

std::vector<Pelora::ListEntry> entries(int count)
{
    std::vector<Pelora::ListEntry> list;
    for (int i = 0; i < count; ++i) {
        const std::string id = "c" + std::to_string(i);
        // Every third title wraps, so cards differ in height.
        const std::string title =
            i % 3 == 1 ? "A title long enough to wrap onto a second line in a card of this list "
                         "at the width of the test window, and then some more"
                       : "Card " + id;
        list.push_back(
            {id,
             {{"title", title}, {"subtitle", "A subtitle"}, {"badge", "2"}, {"done", i % 2 ? "1" : "0"}}});
    }
    return list;
}

// The same fixture with the entries given before the view is built and shown.
struct FilledFirst {
    explicit FilledFirst(int count)
    {
        const std::string framework = Pelora::Testing::desktop_fixture("framework");
        model.load(framework + "/themes", framework + "/styles", "Test",
                   {Pelora::Testing::desktop_fixture("list")});
        model.root = "App";
        model.set_list("cards", entries(count));
        view = std::make_unique<Pelora::Desktop::DesktopView>(model);
        root = view->build();
        root->setAttribute(Qt::WA_TranslucentBackground);
        root->resize(1000, 800);
        root->show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    Pelora::PApp model;
    std::unique_ptr<Pelora::Desktop::DesktopView> view;
    QWidget* root = nullptr;
};

}  // namespace

TEST(ShownList, EntriesArrivingWhileShownLookAsIfTheyWereThereFirst)
{
    constexpr int count = 9;
    FilledFirst first(count);

    LoadedView later("list");
    later.model.set_list("cards", entries(count));
    later.render();

    for (int i = 0; i < count; ++i) {
        const std::string path = "App/Cards/c" + std::to_string(i);
        ASSERT_TRUE(later.view->has_node(path)) << path;
        EXPECT_EQ(later.view->geometry_of(path), first.view->geometry_of(path)) << path;
        EXPECT_TRUE(later.view->widget_of(path)->isVisible()) << path;
    }
    EXPECT_GT(later.view->geometry_of("App/Cards/c1").height(),
              later.view->geometry_of("App/Cards/c0").height());
    const QImage expected = first.root->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(later.grab(), expected);

    // The list's layout takes part in layout again: a further card goes below the others.
    QLayout* list_layout = later.node("Cards").layout();
    ASSERT_NE(list_layout, nullptr);
    EXPECT_TRUE(list_layout->isEnabled());
    later.model.set_list("cards", entries(count + 1));
    later.render();
    const std::string last = "App/Cards/c" + std::to_string(count);
    EXPECT_GT(later.view->geometry_of(last).top(),
              later.view->geometry_of("App/Cards/c" + std::to_string(count - 1)).bottom());
    EXPECT_GT(later.view->geometry_of(last).height(), 0);
}

TEST(ShownList, RowsOfFixedHeightAskNoHeightForWidthAndChangeInPlace)
{
    // Each item has a fixed height and holds wrapping texts: its height cannot depend on its
    // width, so the list does not ask each item for one when it is laid out again; a changed
    // title leaves the list as a view built with that title shows it.
    auto items = [](const std::string& first_title) {
        std::vector<Pelora::ListEntry> list;
        for (int i = 0; i < 6; ++i)
            list.push_back(
                {"i" + std::to_string(i),
                 {{"title", i == 0 ? first_title : "Item " + std::to_string(i)}, {"subtitle", "Sub"}}});
        return list;
    };
    const std::string longer = "Item 0, now with a title long enough to wrap at the width of the window";
    LoadedView changed("peer_list", {500, 600});
    LoadedView built("peer_list", {500, 600});
    ASSERT_TRUE(changed.loaded && built.loaded);
    changed.model.set_list("items", items("Item 0"));
    changed.render();
    built.model.set_list("items", items(longer));
    built.render();

    QWidget* item = changed.widget("List/i0");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->hasHeightForWidth());
    EXPECT_FALSE(item->parentWidget()->hasHeightForWidth());
    EXPECT_EQ(item->height(), 56);

    changed.model.lists["items"][0].fields["title"] = longer;
    changed.render();
    for (int i = 0; i < 6; ++i) {
        const std::string path = "List/i" + std::to_string(i);
        SCOPED_TRACE(path);
        EXPECT_EQ(changed.geometry(path), built.geometry(path));
        EXPECT_EQ(changed.geometry(path + "/Texts/Title"), built.geometry(path + "/Texts/Title"));
    }
    EXPECT_EQ(changed.grab(), built.grab());
}
