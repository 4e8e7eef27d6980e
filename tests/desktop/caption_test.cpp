// A button paints its caption itself, in an item of its own layout. The item must size, place and
// paint exactly as the caption label it replaced: each view here is compared with itself after
// every caption item is swapped for the label the view used to make for it.
#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/accessibility.h"
#include "desktop/caption_item.h"
#include "desktop/node_controller.h"
#include "desktop/wrap_label.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::RenderNode;
using Pelora::Desktop::CaptionItem;
using Pelora::Desktop::VBoxWidget;
using Pelora::Desktop::WrapLabel;
using Pelora::Testing::LoadedView;

namespace {

// Every button of the fixture, by its path under "App/".
const char* const buttons[] = {
    "Looks/Plain",       "Looks/Filled", "Looks/Coloured", "Looks/Translucent",    "Looks/Faded",
    "Looks/Faded Plain", "Looks/Gone",   "Looks/Big",      "Looks/Light",          "Looks/Mono",
    "Looks/Marks",       "Looks/Check",  "Places/Centred", "Places/Start",         "Places/End",
    "Places/Stretched",  "Places/Row",   "Places/Row Top", "Places/Row Bottom",    "Places/Reversed",
    "Places/Clipped",    "Places/Short", "Texts/Hebrew",   "Texts/Arabic",         "Texts/Mixed",
    "Texts/Long",        "Texts/Parent", "Texts/Side",     "Texts/Named By Child", "Texts/Scrolling",
};

const RenderNode* find_node(const RenderNode& node, const std::string& path)
{
    if (node.path == path)
        return &node;
    for (const RenderNode& child : node.children)
        if (const RenderNode* found = find_node(child, path))
            return found;
    return nullptr;
}

CaptionItem* caption_of(LoadedView& v, const std::string& path)
{
    return v.node(path).caption();
}

// What the test compares between the two forms of a caption.
struct Shown {
    QImage image;
    std::map<std::string, QRect> geometries;  // every button, by path
    std::map<std::string, QSize> hints;       // every button's size hint
    std::map<std::string, QSize> minimum_hints;
    std::map<std::string, QRect> captions;  // where each caption is, in its button
};

Shown shown(LoadedView& v, const std::function<QRect(const std::string&)>& caption_rect)
{
    Shown s;
    s.image = v.grab();
    for (const char* path : buttons) {
        QWidget* button = v.widget(path);
        if (!button)
            continue;
        s.geometries[path] = v.geometry(path);
        s.hints[path] = button->sizeHint();
        s.minimum_hints[path] = button->minimumSizeHint();
        s.captions[path] = caption_rect(path);
    }
    return s;
}

// Swaps every caption item for the label the view made before captions were items: made from the
// node in the widget holding the layout, transparent for the mouse, at the node's opacity, in the
// item's place with its alignment.
void swap_in_labels(LoadedView& v, std::map<std::string, WrapLabel*>& labels)
{
    ASSERT_TRUE(v.model.last_tree.has_value());
    for (const char* path : buttons) {
        CaptionItem* item = caption_of(v, path);
        if (!item)
            continue;
        const RenderNode* node = find_node(*v.model.last_tree, std::string("App/") + path);
        ASSERT_NE(node, nullptr) << path;
        QBoxLayout* layout = v.node(path).layout();
        const int index = layout->indexOf(item);
        const Qt::Alignment alignment = item->alignment();
        v.node(path).box()->set_caption(nullptr);
        layout->removeItem(item);
        delete item;
        // A caption label was made only for a text; it could come to an empty one only through an
        // update (and then, unlike a label made empty, measured as a text label).
        RenderNode made = *node;
        if (made.text.empty())
            made.text = "made with a text";
        WrapLabel* label = Pelora::Desktop::make_node_label(made, Pelora::Desktop::caption_pixel_size,
                                                            layout->parentWidget());
        if (node->text.empty())
            Pelora::Desktop::update_node_label(label, *node, Pelora::Desktop::caption_pixel_size);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->set_opacity(v.node(path).opacity());
        layout->insertWidget(index, label, 0, alignment);
        label->show();
        labels[path] = label;
    }
    v.settle();
}

// Compares the view as it is with the same view once its captions are labels again.
void expect_same_as_labels(LoadedView& v)
{
    const Shown items = shown(v, [&](const std::string& path) {
        const CaptionItem* item = caption_of(v, path);
        return item ? item->geometry() : QRect();
    });
    std::map<std::string, WrapLabel*> labels;
    swap_in_labels(v, labels);
    ASSERT_FALSE(labels.empty());
    const Shown label_view = shown(v, [&](const std::string& path) {
        const auto label = labels.find(path);
        return label == labels.end() ? QRect() : label->second->geometry();
    });
    for (const char* path : buttons) {
        SCOPED_TRACE(path);
        EXPECT_EQ(items.geometries.at(path), label_view.geometries.at(path));
        EXPECT_EQ(items.hints.at(path), label_view.hints.at(path));
        EXPECT_EQ(items.minimum_hints.at(path), label_view.minimum_hints.at(path));
        EXPECT_EQ(items.captions.at(path), label_view.captions.at(path));
        const QRect area = items.geometries.at(path);
        EXPECT_EQ(items.image.copy(area), label_view.image.copy(area));
    }
    EXPECT_EQ(items.image, label_view.image);
}

}  // namespace

TEST(Captions, PaintAndSizeAsTheirLabelsDidInEitherDirection)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        LoadedView v("captions");
        ASSERT_TRUE(v.loaded);
        v.root->setLayoutDirection(direction);
        v.settle();
        // Every button made with a text paints its caption itself, after the leading spacer.
        for (const char* path : buttons) {
            SCOPED_TRACE(path);
            const bool painted = std::string(path) != "Texts/Named By Child";
            EXPECT_EQ(caption_of(v, path) != nullptr, painted);
            if (painted)
                EXPECT_EQ(v.node(path).layout()->itemAt(1), caption_of(v, path));
        }
        expect_same_as_labels(v);
    }
}

TEST(Captions, AFocusRingStaysUnderTheCaption)
{
    LoadedView v("captions");
    v.root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.root));
    v.widget("Looks/Filled")->setFocus(Qt::TabFocusReason);
    v.settle();
    ASSERT_TRUE(v.widget("Looks/Filled")->hasFocus());
    expect_same_as_labels(v);
}

TEST(Captions, UpdatesLeaveTheCaptionAsALabelMadeForTheNewNode)
{
    // Each step is applied through Update patches to the view built before it; the caption then
    // must show what a label made for the node as it is now shows.
    struct Step {
        const char* what;
        const char* path;
        const char* state;
    };
    const Step steps[] = {
        {"a longer text", "Looks/Plain", "Renamed"},
        {"a new colour", "Looks/Coloured", "Hot"},
        {"full opacity", "Looks/Faded", "Clear"},
        {"a smaller font", "Looks/Big", "Small"},
        {"a new text and alignment", "Places/End", "Moved"},
        {"an empty text", "Texts/Parent", "Quiet"},
        {"a scroll area and back", "Texts/Scrolling", "Scrolls"},
        {"the text back", "Texts/Parent", "Quiet"},
        {"the old font", "Looks/Big", "Small"},
    };
    const int count = static_cast<int>(std::size(steps));
    for (int last = 0; last < count; ++last) {
        SCOPED_TRACE(steps[last].what);
        LoadedView v("captions");
        ASSERT_TRUE(v.loaded);
        CaptionItem* before = caption_of(v, steps[last].path);
        for (int i = 0; i <= last; ++i) {
            v.model.toggle_state(std::string("App/") + steps[i].path, steps[i].state);
            v.render();
        }
        // The same item took the change (a scroll area makes the caption again).
        if (std::string(steps[last].path) != "Texts/Scrolling")
            EXPECT_EQ(caption_of(v, steps[last].path), before);
        expect_same_as_labels(v);
    }
}

TEST(Captions, InsideAScrollAreaTheCaptionStaysALabel)
{
    LoadedView v("captions");
    auto caption_label = [&] {
        QBoxLayout* layout = v.node("Texts/Scrolling").layout();
        return layout && layout->count() > 1 ? qobject_cast<WrapLabel*>(layout->itemAt(1)->widget())
                                             : nullptr;
    };
    ASSERT_NE(caption_of(v, "Texts/Scrolling"), nullptr);
    EXPECT_EQ(caption_label(), nullptr);
    // The box cannot paint into its scroll area's content: a label does it there.
    v.model.toggle_state("App/Texts/Scrolling", "Scrolls");
    v.render();
    EXPECT_EQ(caption_of(v, "Texts/Scrolling"), nullptr);
    WrapLabel* label = caption_label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Scrolls"));
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(Pelora::Desktop::pressable_name(v.widget("Texts/Scrolling")), QStringLiteral("Scrolls"));
    // And back: the box paints it again, in front of where children go.
    v.model.toggle_state("App/Texts/Scrolling", "Scrolls");
    v.render();
    ASSERT_NE(caption_of(v, "Texts/Scrolling"), nullptr);
    EXPECT_EQ(v.node("Texts/Scrolling").layout()->indexOf(caption_of(v, "Texts/Scrolling")), 1);
    EXPECT_EQ(v.widget("Texts/Scrolling")->findChild<WrapLabel*>(), nullptr);
}

TEST(Captions, APressOnTheCaptionReachesTheButton)
{
    LoadedView v("captions");
    v.root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.root));
    struct Case {
        const char* path;
        const char* kind;
    };
    const Case cases[] = {
        {"Looks/Plain", "button"}, {"Texts/Parent", "button with children"}, {"Looks/Check", "check box"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        int clicks = 0;
        v.model.on_click(std::string("App/") + c.path, [&] { ++clicks; });
        QWidget* button = v.widget(c.path);
        const CaptionItem* caption = caption_of(v, c.path);
        ASSERT_NE(caption, nullptr);
        ASSERT_FALSE(caption->geometry().isEmpty());
        // Delivered to the window, so that Qt's own hit test picks the widget under the point.
        const QPoint at = button->mapTo(v.root, caption->geometry().center());
        EXPECT_EQ(v.root->childAt(at), button);
        QWindow* window = v.root->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPointF local = QPointF(at) + QPointF(0.5, 0.5);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, local, window->mapToGlobal(local), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        }
        v.settle();
        EXPECT_EQ(clicks, 1);
    }
}

TEST(Captions, ButtonsAreNamedAfterTheirCaption)
{
    LoadedView v("captions");
    struct Case {
        const char* path;
        QString name;
    };
    const Case cases[] = {
        {"Looks/Plain", "Open"},
        {"Looks/Check", "Agree"},
        {"Texts/Parent", "Parent"},
        {"Texts/Side", "Side by side"},
        {"Texts/Hebrew", QString::fromUtf8("שלום עולם")},
        {"Texts/Named By Child", "From the child"},
        {"Looks/Marks", "R&D <b>not bold</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(v.widget(c.path));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    }
    // A caption that changes renames its button; an empty one leaves the name to the first text
    // after it, as an empty caption label did.
    v.model.toggle_state("App/Looks/Plain", "Renamed");
    v.model.toggle_state("App/Texts/Parent", "Quiet");
    v.render();
    EXPECT_EQ(Pelora::Desktop::pressable_name(v.widget("Looks/Plain")),
              QStringLiteral("Open the whole file"));
    EXPECT_EQ(Pelora::Desktop::pressable_name(v.widget("Texts/Parent")), QStringLiteral("Child text"));
}

namespace {

// The region a widget's paint events asked for since the last reset.
class PaintedRegion : public QObject {
public:
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Opaque pixels of exactly this colour in a part of an image.
int pixels_of(const QImage& image, QRect area, QColor colour)
{
    const QImage part = image.copy(area);
    int n = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            n += part.pixelColor(x, y) == colour;
    return n;
}

}  // namespace

TEST(Captions, AChangedCaptionIsRepaintedWhereItWasAndWhereItIs)
{
    LoadedView v("captions");
    struct Case {
        const char* what;
        const char* path;
        const char* state;
    };
    const Case cases[] = {
        {"a new colour", "Looks/Coloured", "Hot"}, {"a new opacity", "Looks/Faded", "Clear"},
        {"a new text", "Looks/Plain", "Renamed"},  {"a new place", "Places/End", "Moved"},
        {"no text", "Texts/Parent", "Quiet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* button = v.widget(c.path);
        const CaptionItem* caption = caption_of(v, c.path);
        ASSERT_NE(caption, nullptr);
        const QRect was = caption->geometry();
        PaintedRegion painted;
        button->installEventFilter(&painted);
        v.model.toggle_state(std::string("App/") + c.path, c.state);
        v.render();
        button->removeEventFilter(&painted);
        ASSERT_EQ(caption_of(v, c.path), caption);
        EXPECT_TRUE(painted.region.contains(was));
        EXPECT_TRUE(painted.region.contains(caption->geometry()));
    }
    // The colour the new paint shows is the new one.
    const CaptionItem* coloured = caption_of(v, "Looks/Coloured");
    const QRect area(v.widget("Looks/Coloured")->mapTo(v.root, coloured->geometry().topLeft()),
                     coloured->geometry().size());
    const QImage image = v.grab();
    EXPECT_EQ(coloured->text_colour(), QColor(0xc0, 0x20, 0x20));
    EXPECT_EQ(pixels_of(image, area, QColor(0x20, 0x60, 0xc0)), 0);
    EXPECT_GT(pixels_of(image, area, QColor(0xc0, 0x20, 0x20)), 0);
}
