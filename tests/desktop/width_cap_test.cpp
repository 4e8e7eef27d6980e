// A width-capped child that changes inside: its parent's layout hears of it exactly when the
// child's size changed, so one changed card of a long list does not lay out every other card.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "desktop/max_width.h"
#include "desktop/wrap_label.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Desktop::MaxWidthContainer;
using Pelora::Desktop::WrapLabel;
using Pelora::Testing::LoadedView;

namespace {

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A column holding a capped box with one unwrapped label, and a fixed box below it.
struct Column {
    Column()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* inner = new QWidget;
        auto* inner_layout = new QVBoxLayout(inner);
        inner_layout->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(QStringLiteral("A first text much wider than the cap"));
        inner_layout->addWidget(label);
        capped = new MaxWidthContainer(inner, 100);
        layout->addWidget(capped);
        below = new QWidget;
        below->setFixedHeight(20);
        layout->addWidget(below);
        layout->addStretch(1);
        window.resize(400, 300);
        window.show();
        settle();
    }

    QWidget window;
    QLabel* label = nullptr;
    MaxWidthContainer* capped = nullptr;
    QWidget* below = nullptr;
};

std::vector<Pelora::ListEntry> cards(const std::string& second_title, int count = 3)
{
    std::vector<Pelora::ListEntry> entries;
    for (int i = 0; i < count; ++i) {
        const std::string id = "c" + std::to_string(i);
        entries.push_back({id,
                           {{"title", i == 1 ? second_title : "Card " + id},
                            {"subtitle", "A subtitle"},
                            {"badge", "1"},
                            {"done", "0"}}});
    }
    return entries;
}

}  // namespace

TEST(WidthCap, AChangeThatKeepsTheChildsSizeStaysInsideTheChild)
{
    Column c;
    const QRect below = c.below->geometry();
    LayoutRequests requests(&c.window);
    // Both texts are wider than the cap and one line high, so the capped size stays the same.
    c.label->setText(QStringLiteral("Another text, also wider than the cap"));
    settle();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(c.below->geometry(), below);
    EXPECT_EQ(c.label->text(), QStringLiteral("Another text, also wider than the cap"));
}

TEST(WidthCap, AChangeOfTheChildsSizeReachesTheParentLayout)
{
    Column c;
    const int line = c.label->height();
    const QRect below = c.below->geometry();
    LayoutRequests requests(&c.window);
    c.label->setText(QStringLiteral("A first text much wider than the cap\nand a second line"));
    settle();
    EXPECT_GE(requests.count, 1);
    EXPECT_GT(c.capped->height(), line);
    EXPECT_EQ(c.below->geometry().top(), c.capped->geometry().bottom() + 1);
    EXPECT_GT(c.below->geometry().top(), below.top());

    // Smaller again: the sibling moves back.
    c.label->setText(QStringLiteral("Short"));
    settle();
    EXPECT_EQ(c.below->geometry(), below);
}

TEST(WidthCap, ALimitSetOnTheChildReachesTheParentLayout)
{
    Column c;
    c.capped->child()->setFixedHeight(50);
    settle();
    EXPECT_EQ(c.capped->height(), 50);
    EXPECT_EQ(c.below->geometry().top(), 50);
}

// Counts the layout requests delivered to any widget inside the watched ones.
class LayoutRequestsInside : public QObject {
public:
    std::vector<QWidget*> watched;
    int count = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::LayoutRequest || !object->isWidgetType())
            return false;
        for (QWidget* w : watched)
            if (w == object || w->isAncestorOf(static_cast<QWidget*>(object)))
                ++count;
        return false;
    }
};

TEST(WidthCap, AnswersGivenWhileHiddenAreCheckedWhenShown)
{
    // Laid out before it is shown, as the view lays out a window; the label then grows by a
    // line without a word to the container, which is hidden.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(QStringLiteral("One line"));
    auto* capped = new MaxWidthContainer(label, 100);
    layout->addWidget(capped);
    auto* below = new QWidget;
    below->setFixedHeight(20);
    layout->addWidget(below);
    layout->addStretch(1);
    window.resize(400, 300);
    layout->activate();
    const int line = capped->heightForWidth(400);
    ASSERT_GT(line, 0);

    label->setText(QStringLiteral("One line\nand another"));
    window.show();
    settle();
    EXPECT_GT(capped->height(), line);
    EXPECT_EQ(below->geometry().top(), capped->geometry().bottom() + 1);
}

TEST(WidthCapInView, ShowingTheWindowLeavesNoLayoutRequestForAnyCard)
{
    // Every layout is done before the window appears; a request per card would mean each card
    // is laid out again after showing, and the whole list with it.
    Pelora::PApp model;
    const std::string framework = Pelora::Testing::desktop_fixture("framework");
    model.load(framework + "/themes", framework + "/styles", "Test",
               {Pelora::Testing::desktop_fixture("list")});
    model.root = "App";
    model.set_list("cards", cards("Card c1", 12));
    Pelora::Desktop::DesktopView view(model);
    QWidget* root = view.build();
    LayoutRequestsInside requests;
    for (int i = 0; i < 12; ++i)
        requests.watched.push_back(view.outer_of("App/Cards/c" + std::to_string(i)));
    ASSERT_EQ(std::count(requests.watched.begin(), requests.watched.end(), nullptr), 0);
    qApp->installEventFilter(&requests);
    root->resize(1000, 800);
    root->show();
    settle();
    qApp->removeEventFilter(&requests);
    EXPECT_EQ(requests.count, 0);

    // Laid out all the same: the cards follow each other down the list at their own heights.
    for (int i = 1; i < 12; ++i) {
        const QRect before = requests.watched[i - 1]->geometry();
        const QRect card = requests.watched[i]->geometry();
        EXPECT_GT(card.top(), before.bottom()) << i;
        EXPECT_EQ(card.height(), before.height()) << i;
        EXPECT_GT(card.height(), 0) << i;
    }
}

TEST(WidthCapInView, OneChangedCardLeavesTheListLayoutAloneUnlessItsSizeChanges)
{
    LoadedView v("list");
    v.model.set_list("cards", cards("Card c1"));
    v.render();
    QWidget* content = v.node("Cards").layout()->parentWidget();
    auto card_geometry = [&v](const char* id) {
        return v.node(std::string("Cards/") + id).outer()->geometry();
    };
    const QRect second = card_geometry("c1");
    const QRect third = card_geometry("c2");
    ASSERT_GT(second.height(), 0);

    LayoutRequests requests(content);
    v.model.set_list("cards", cards("Changed"));
    v.render();
    EXPECT_EQ(requests.count, 0);
    auto* title = qobject_cast<WrapLabel*>(v.widget("Cards/c1/Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Changed"));
    EXPECT_EQ(card_geometry("c1"), second);
    EXPECT_EQ(card_geometry("c2"), third);

    // A title that wraps makes the card taller and moves the card after it down.
    std::string long_title;
    for (int i = 0; i < 60; ++i)
        long_title += "word ";
    v.model.set_list("cards", cards(long_title));
    v.render();
    EXPECT_GE(requests.count, 1);
    EXPECT_GT(card_geometry("c1").height(), second.height());
    EXPECT_GT(card_geometry("c2").top(), third.top());
    EXPECT_EQ(card_geometry("c1").top(), second.top());
}

TEST(WidthCapInView, AWindowShownNarrowLaysOutItsCardsAsANarrowBuildDoes)
{
    // The first render does not know the window's width; showing the window narrow re-renders
    // with taller titles after the caps told the list their heights during the layout before
    // showing. The cards must come out as in a view built knowing the width.
    const int width = 500;
    auto card_rects = [](Pelora::Desktop::DesktopView& view) {
        std::vector<QRect> rects;
        for (int i = 0; i < 6; ++i)
            if (QWidget* card = view.outer_of("App/Cards/c" + std::to_string(i)))
                rects.push_back(card->geometry());
        return rects;
    };
    auto shown = [&](bool narrow_first) {
        auto model = std::make_unique<Pelora::PApp>();
        const std::string framework = Pelora::Testing::desktop_fixture("framework");
        model->load(framework + "/themes", framework + "/styles", "Test",
                    {Pelora::Testing::desktop_fixture("narrow_list")});
        model->root = "App";
        model->set_list("cards", cards("Card c1", 6));
        if (narrow_first)
            model->set_width(width);
        auto view = std::make_unique<Pelora::Desktop::DesktopView>(*model);
        QWidget* root = view->build();
        root->resize(width, 700);
        root->show();
        settle();
        std::vector<QRect> rects = card_rects(*view);
        auto* title = qobject_cast<WrapLabel*>(view->widget_of("App/Cards/c0/Title"));
        const int title_size = title ? title->font().pixelSize() : 0;
        view.reset();
        return std::make_pair(rects, title_size);
    };
    const auto [late, late_size] = shown(false);
    const auto [known, known_size] = shown(true);
    EXPECT_EQ(late_size, 40);
    EXPECT_EQ(known_size, 40);
    ASSERT_EQ(late.size(), 6u);
    EXPECT_EQ(late, known);
}
