// A width cap as an item of its parent's layout (CapItem) against a MaxWidthContainer holding the
// same child: every answer the layout gets, every geometry and the pixels, in columns and rows,
// with wrapped texts, margins, alignments and scroll areas, across widths and changes.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/box_layout.h"
#include "desktop/max_width.h"
#include "desktop/wrap_label.h"
#include "support/qt_print.h"
#include "view_support.h"

using Pelora::Desktop::BoxLayout;
using Pelora::Desktop::CapItem;
using Pelora::Desktop::MaxWidthContainer;
using Pelora::Desktop::WrapLabel;

namespace {

void settle()
{
    // Several rounds, so that layout requests posted while earlier ones are handled are delivered
    // too before a test reads geometry.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// A plain widget fills no background by itself. Giving each one an opaque colour makes a wrong
// position or size show up in the pixel comparison.
void paint(QWidget* widget, QColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The label has no parent yet; the layout or wrapper it is added to gives it one. Trimming drops
// the space after the last word, so the text holds one space fewer than words.
WrapLabel* wrapped(int words, QColor colour)
{
    auto* label = new WrapLabel(QStringLiteral("word ").repeated(words).trimmed());
    label->setWordWrap(true);
    paint(label, colour);
    return label;
}

// The children a cap may hold.
QWidget* wrapped_label()
{
    return wrapped(40, Qt::yellow);
}

QWidget* fixed_height_box()
{
    // With neither a layout nor a wrapped text, this child's height does not depend on its width.
    auto* box = new QWidget;
    box->setFixedHeight(40);
    paint(box, Qt::green);
    return box;
}

// A box with a layout of a wrapped text over a fixed strip: height for width through a layout.
QWidget* card()
{
    auto* box = new QWidget;
    paint(box, Qt::cyan);
    auto* layout = new BoxLayout(QBoxLayout::TopToBottom, box);
    // Around the height of its text the card adds 6 + 6 of margins, 4 of spacing and 12 of strip:
    // 28 pixels at any width, while the text's share changes as it wraps.
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(wrapped(25, Qt::white));
    auto* strip = new QWidget;
    strip->setFixedHeight(12);
    paint(strip, Qt::magenta);
    layout->addWidget(strip);
    return box;
}

QWidget* tall_minimum()
{
    // Six words may wrap to less than 50 pixels, in which case the label's own minimum has to win
    // over its height for width.
    QWidget* label = wrapped(6, Qt::lightGray);
    label->setMinimumHeight(50);
    return label;
}

QWidget* collapsed()
{
    // The card's layout still wants a height for each width, but the maximum of 0 must override
    // it.
    QWidget* box = card();
    box->setMinimumHeight(0);
    box->setMaximumHeight(0);
    return box;
}

// The child is a factory, not a widget, because the two trees compared each need a child of their
// own. Cases are filled by position, and trailing fields left out keep the defaults given here.
struct Case {
    const char* name;
    std::function<QWidget*()> child;
    bool row = false;
    int cap = 300;
    Qt::Alignment alignment;
    // Margins of a wrapper between the cap and the child (0: none).
    int margin = 0;
    bool scrolled = false;
};

const std::vector<Case>& cases()
{
    // The order matters to one test below, which takes entry 1, the card capped at 720 in a
    // column, by its index.
    static const std::vector<Case> all = {
        {"wrapped text in a column", wrapped_label},
        {"card in a column", card, false, 720},
        {"fixed height in a column", fixed_height_box},
        {"minimum height in a column", tall_minimum, false, 120},
        {"collapsed card in a column", collapsed},
        {"card with margins in a column", card, false, 400, {}, 9},
        {"wrapped text in a scrolled column", wrapped_label, false, 250, {}, 0, true},
        {"card with margins in a scrolled column", card, false, 720, {}, 5, true},
        {"centred card in a column", card, false, 300, Qt::AlignHCenter},
        {"left aligned wrapped text in a column", wrapped_label, false, 300, Qt::AlignLeft},
        {"wrapped text in a row", wrapped_label, true, 200},
        {"card in a row", card, true, 260},
        {"card at the top of a row", card, true, 260, Qt::AlignTop},
        {"card with margins in a scrolled row", card, true, 180, {}, 4, true},
    };
    return all;
}

// A box layout as a node's children get it: a leading spacer, a fixed sibling, the capped child,
// a growing or wrapped sibling and a trailing spacer, inside a window or a scroll area's content.
struct Tree {
    // Both forms go through the same steps except for the slot of the cap, where as_item chooses
    // between a CapItem and a MaxWidthContainer. A difference between two trees of the same case
    // therefore comes from the cap.
    Tree(const Case& c, bool as_item)
    {
        window = std::make_unique<QWidget>();
        paint(window.get(), Qt::darkBlue);
        QWidget* holder = window.get();
        if (c.scrolled) {
            auto* window_layout = new QVBoxLayout(window.get());
            window_layout->setContentsMargins(0, 0, 0, 0);
            auto* area = new QScrollArea;
            // Makes the content follow the viewport's width, so that resizing the window also
            // changes the width the capped child is offered.
            area->setWidgetResizable(true);
            area->setFrameShape(QFrame::NoFrame);
            holder = new QWidget;
            paint(holder, Qt::darkGray);
            area->setWidget(holder);
            window_layout->addWidget(area);
        }
        layout = new BoxLayout(c.row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, holder);
        layout->setContentsMargins(4, 5, 6, 7);
        layout->setSpacing(3);
        layout->addStretch(0);
        before = new QWidget;
        before->setFixedSize(30, 30);
        paint(before, Qt::red);
        layout->addWidget(before);

        child = c.child();
        QWidget* outer = child;
        // The four margins differ so that mixed-up sides would show. A margin of 9 gives 9, 10, 11
        // and 12, which takes 20 pixels from the width and 22 from the height.
        if (c.margin > 0) {
            outer = new QWidget;
            paint(outer, Qt::darkGreen);
            auto* margins = new QVBoxLayout(outer);
            margins->setContentsMargins(c.margin, c.margin + 1, c.margin + 2, c.margin + 3);
            margins->setSpacing(0);
            margins->addWidget(child);
        }
        if (as_item) {
            // The item learns its direction in the constructor and carries its alignment itself,
            // while the container gets them through set_fixed_mode and addWidget. Index -1
            // appends, so both forms land in the same slot.
            cap = new CapItem(outer, c.cap, c.row);
            cap->setAlignment(c.alignment);
            layout->insert_widget_item(-1, cap, 0);
        } else {
            container = new MaxWidthContainer(outer, c.cap);
            container->set_fixed_mode(c.row);
            layout->addWidget(container, 0, c.alignment);
        }
        after = wrapped(12, Qt::blue);
        // In a row this sibling and the trailing spacer have equal stretch factors and compete for
        // the space the cap leaves; in a column only the spacer has one.
        layout->addWidget(after, c.row ? 1 : 0);
        layout->addStretch(1);
    }

    // Slot 0 is the leading spacer and slot 1 the fixed sibling, so the cap is at 2. Adding
    // anything before it in the constructor would shift this index.
    QLayoutItem* cap_slot() const { return layout->itemAt(2); }

    void show_at(QSize size)
    {
        // Resizing before the first show makes the first visible layout use the requested size;
        // later calls only resize the window.
        window->resize(size);
        if (!window->isVisible())
            window->show();
        settle();
    }

    void set_cap(int value)
    {
        if (cap) {
            // After the item's limit changes, the layout has to be told to drop its cached sizes
            // and lay out again. The container needs no such call from here.
            cap->set_max_width(value);
            layout->invalidate();
        } else {
            container->set_max_width(value);
        }
        settle();
    }

    QRect in_window(const QWidget* widget) const
    {
        // A widget's own geometry is relative to its parent, and the two trees nest the child
        // differently, so only window coordinates can be compared.
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }

    // The window owns the widgets below it through Qt's parent links; the raw pointers here are
    // valid only while it lives.
    std::unique_ptr<QWidget> window;
    BoxLayout* layout = nullptr;
    QWidget* before = nullptr;
    QWidget* child = nullptr;
    QWidget* after = nullptr;
    // Exactly one of cap and container is set, depending on as_item. The other stays null, and
    // set_cap picks its branch by that.
    CapItem* cap = nullptr;
    MaxWidthContainer* container = nullptr;
};

// What the layout is told by the cap's item in each tree.
void expect_same_answers(const Tree& item, const Tree& widget, const std::string& where)
{
    const QLayoutItem* a = item.cap_slot();
    const QLayoutItem* b = widget.cap_slot();
    EXPECT_EQ(a->sizeHint(), b->sizeHint()) << where;
    EXPECT_EQ(a->minimumSize(), b->minimumSize()) << where;
    EXPECT_EQ(a->maximumSize(), b->maximumSize()) << where;
    EXPECT_EQ(a->expandingDirections(), b->expandingDirections()) << where;
    // If only one side had a height for width, comparing heights would mean nothing, so the check
    // ends this function. The calling test still goes on.
    ASSERT_EQ(a->hasHeightForWidth(), b->hasHeightForWidth()) << where;
    if (!a->hasHeightForWidth())
        return;
    // The widths reach the edges of the caps: 199 and 200 for a cap of 200, 719 to 721 for one of
    // 720. Beside them stand 0 and 1, where hardly anything fits, and 1500, which is beyond every
    // cap used.
    for (int width : {0, 1, 90, 199, 200, 333, 719, 720, 721, 1500}) {
        EXPECT_EQ(const_cast<QLayoutItem*>(a)->heightForWidth(width),
                  const_cast<QLayoutItem*>(b)->heightForWidth(width))
            << where << " at " << width;
        EXPECT_EQ(const_cast<QLayoutItem*>(a)->minimumHeightForWidth(width),
                  const_cast<QLayoutItem*>(b)->minimumHeightForWidth(width))
            << where << " at " << width;
    }
}

// The order of the arguments is fixed: the first tree must hold a CapItem and the second a
// container, since each is dereferenced without a check.
void expect_same_layout(const Tree& item, const Tree& widget, const std::string& where)
{
    EXPECT_EQ(item.in_window(item.child), widget.in_window(widget.child)) << where;
    EXPECT_EQ(item.in_window(item.before), widget.in_window(widget.before)) << where;
    EXPECT_EQ(item.in_window(item.after), widget.in_window(widget.after)) << where;
    const QRect container = widget.in_window(widget.container);
    // An item's geometry is in the coordinates of the widget that holds the layout, which is the
    // parent of the item's widget. It is mapped from there to be compared with the container's
    // rectangle.
    const QRect placed = item.cap->geometry();
    EXPECT_EQ(
        QRect(item.cap->widget()->parentWidget()->mapTo(item.window.get(), placed.topLeft()), placed.size()),
        container)
        << where;
    // The pixels also cover what the rectangles above leave out, such as the strip inside a card
    // or the lines of a wrapped text.
    const QImage a = item.window->grab().toImage();
    const QImage b = widget.window->grab().toImage();
    EXPECT_TRUE(a == b) << where << ": the pixels differ";
}

// In an unscrolled column the side margins of 4 and 6 leave 750 of the 760 width, enough for the
// cap of 720 to take effect. The last size is narrow again, to catch heights kept from the wide
// ones.
const std::vector<QSize> sizes = {{150, 500}, {300, 400}, {520, 300}, {760, 600}, {1200, 500}, {240, 700}};

}  // namespace

TEST(CapItemAgainstContainer, AnswersLayoutsAndPixelsMatchAtEveryWidth)
{
    for (const Case& c : cases()) {
        Tree item(c, true);
        Tree widget(c, false);
        // Nothing has been resized or shown yet, so these answers cannot lean on a geometry set
        // earlier.
        expect_same_answers(item, widget, std::string(c.name) + ", before showing");
        // Shown narrow first, then wider and narrower again, as a window is resized.
        for (QSize size : sizes) {
            item.show_at(size);
            widget.show_at(size);
            const std::string where = std::string(c.name) + " at " + std::to_string(size.width());
            expect_same_answers(item, widget, where);
            expect_same_layout(item, widget, where);
        }
    }
}

TEST(CapItemAgainstContainer, ChangedChildrenAndCapsLayOutAsTheContainerDoes)
{
    for (const Case& c : cases()) {
        // The two trees live through all the changes below, so each change starts from the sizes
        // the one before it left behind.
        Tree item(c, true);
        Tree widget(c, false);
        item.show_at({700, 500});
        widget.show_at({700, 500});
        auto* item_label = qobject_cast<WrapLabel*>(item.child);
        auto* widget_label = qobject_cast<WrapLabel*>(widget.child);
        // findChild looks only at descendants, so a child that is itself the label has to be
        // caught by the cast first. The fixed height box has no label at all; both pointers stay
        // null and the text steps are skipped.
        if (!item_label) {
            item_label = item.child->findChild<WrapLabel*>();
            widget_label = widget.child->findChild<WrapLabel*>();
        }
        // A text of the same size, a longer one (taller when wrapped), a shorter one.
        const QString same =
            item_label ? QStringLiteral("dorw ").repeated(item_label->text().count(' ') + 1).trimmed()
                       : QString();
        // For forty words the old text has 39 spaces, so the replacement gets 39 + 1 = 40 words,
        // each of the same four letters in another order.
        const std::vector<QString> texts = {same, QStringLiteral("longer words ").repeated(50),
                                            QStringLiteral("short")};
        for (const QString& text : item_label ? texts : std::vector<QString>()) {
            item_label->setText(text);
            widget_label->setText(text);
            settle();
            const std::string where =
                std::string(c.name) + " with " + std::to_string(text.size()) + " letters";
            expect_same_answers(item, widget, where);
            expect_same_layout(item, widget, where);
        }
        // Limits of the child's own.
        item.child->setMinimumHeight(90);
        // For the fixed box and the collapsed card this minimum exceeds their maximum heights of
        // 40 and 0, so both trees must also settle that conflict alike.
        widget.child->setMinimumHeight(90);
        settle();
        expect_same_layout(item, widget, std::string(c.name) + " with a minimum height");
        // A new cap, narrower and wider than the window.
        for (int value : {120, 900}) {
            // The child carries its minimum height of 90 and its last text into this step. In a
            // column the margins leave 690 of the window's 700, so a cap of 120 binds and one of
            // 900 does not.
            item.set_cap(value);
            widget.set_cap(value);
            const std::string where = std::string(c.name) + " capped at " + std::to_string(value);
            expect_same_answers(item, widget, where);
            expect_same_layout(item, widget, where);
        }
    }
}

TEST(CapItemAgainstContainer, AChildLaidOutAgainWithItsSizeUnchangedLeavesTheParentLayoutAlone)
{
    Tree tree(cases()[1], true);
    // The layout's margins leave 790 of the 800, more than the cap of 720, so the cap decides the
    // width of the card.
    tree.show_at({800, 600});
    auto* label = tree.child->findChild<WrapLabel*>();
    ASSERT_NE(label, nullptr);
    const QRect before = tree.in_window(tree.child);

    // The same number of letters in each word: the card keeps its size.
    struct Requests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Adds one for each layout request and returns false, so the event still reaches the
            // window and the layout works as usual.
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    // In this unscrolled tree the window itself holds the parent layout, so that layout's requests
    // arrive here. Installing the filter after show_at leaves out those of the first layout.
    tree.window->installEventFilter(&requests);
    label->setText(QStringLiteral("dorw ").repeated(25).trimmed());
    settle();
    EXPECT_EQ(requests.count, 0);
    // Shows that the new text did arrive, so the count of zero does not come from a change that
    // was lost.
    EXPECT_EQ(label->text().left(4), QStringLiteral("dorw"));
    EXPECT_EQ(tree.in_window(tree.child), before);

    // A longer text makes it taller: the parent's layout hears of it and moves the sibling below.
    const int after_top = tree.in_window(tree.after).top();
    // The text grows from 124 characters to 650 while the cap keeps the width, so the card can
    // only grow in height.
    label->setText(QStringLiteral("longer words ").repeated(50));
    settle();
    EXPECT_GE(requests.count, 1);
    EXPECT_GT(tree.in_window(tree.child).height(), before.height());
    EXPECT_GT(tree.in_window(tree.after).top(), after_top);
    tree.window->removeEventFilter(&requests);
}

namespace {

// The steps of the test below fill these flags by position, so their order is part of the meaning:
// a sixth value of true, for example, folds the card.
struct States {
    bool card_capped = false;
    bool card_wide = false;
    bool card_margins = false;
    bool card_floating = false;
    bool cell_capped = false;
    bool card_folded = false;
};

// Gives a path and a state for each flag that is on. The pairs are toggled, not set, so applying
// the same list twice returns to the start; the live view clears a step that way.
std::vector<std::pair<std::string, std::string>> toggles(const States& s)
{
    std::vector<std::pair<std::string, std::string>> on;
    if (s.card_capped)
        on.emplace_back("App/Column/Card", "Capped");
    if (s.card_wide)
        on.emplace_back("App/Column/Card", "Wide");
    if (s.card_margins)
        on.emplace_back("App/Column/Card", "Margins");
    if (s.card_floating)
        on.emplace_back("App/Column/Card", "Floating");
    if (s.cell_capped)
        on.emplace_back("App/Row/Cell", "Capped");
    if (s.card_folded)
        on.emplace_back("App/Column/Card", "Folded");
    return on;
}

// A view built with its states set before the first render.
struct BuiltView {
    BuiltView(const States& states, QSize size)
    {
        const std::string framework = Pelora::Testing::desktop_fixture("framework");
        model.load(framework + "/themes", framework + "/styles", "Test",
                   {Pelora::Testing::desktop_fixture("cap_updates")});
        model.root = "App";
        for (const auto& [path, state] : toggles(states))
            model.toggle_state(path, state);
        view = std::make_unique<Pelora::Desktop::DesktopView>(model);
        root = view->build();
        root->setAttribute(Qt::WA_TranslucentBackground);
        root->resize(size);
        root->show();
        // processEvents alone leaves objects given to deleteLater alive here, so their deletion is
        // sent explicitly in each round, and the following round handles what it causes.
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The view is built from the model and is declared after it, so it is destroyed first.
    Pelora::PApp model;
    std::unique_ptr<Pelora::Desktop::DesktopView> view;
    QWidget* root = nullptr;
};

// Siblings such as Below, Last and Other are listed too, because a cap that appears or goes can
// move them as well.
const std::vector<std::string> cap_update_paths = {
    "App/Column", "App/Column/Card", "App/Column/Card/Title", "App/Column/Below", "App/Column/Last",
    "App/Row",    "App/Row/Cell",    "App/Row/Cell/Label",    "App/Row/Other"};

}  // namespace

TEST(CapItemInView, CapsThatAppearChangeFloatFoldAndGoLayOutAsAViewBuiltWithThem)
{
    // One view goes through the steps by updates; each step is compared with a view built anew.
    const QSize size(820, 600);
    const std::vector<std::pair<const char*, States>> steps = {
        {"capped", {true, false, false, false, true}},
        {"wider cap", {true, true, false, false, true}},
        {"wide cap only", {false, true, false, false, false}},
        {"cap and margins", {false, true, true, false, false}},
        {"margins only", {false, false, true, false, false}},
        {"narrow cap and margins", {true, false, true, false, true}},
        {"floating capped card", {true, false, true, true, true}},
        {"back in the column", {true, false, true, false, true}},
        {"folded capped card", {true, false, true, false, true, true}},
        {"unfolded capped card", {true, false, true, false, true, false}},
        {"nothing capped", {}},
    };
    BuiltView live(States{}, size);
    States now;
    for (const auto& [name, next] : steps) {
        // Toggles the old step off and the new one on before a single render. From "capped" to
        // "wider cap", Capped goes off and on again and Wide goes on, so the view is handed only
        // the net change.
        for (const auto& [path, state] : toggles(now))
            live.model.toggle_state(path, state);
        for (const auto& [path, state] : toggles(next))
            live.model.toggle_state(path, state);
        live.view->apply(live.model.render());
        // A fold runs its animation to the end first (a view built folded has none).
        for (int i = 0; i < 1000 && live.view->collapse_animation_of("App/Column/Card"); ++i) {
            // At most 1000 turns of 2 ms, so about two seconds or more; an animation that never
            // ends then fails the assertion below instead of hanging the test.
            QApplication::processEvents();
            QThread::msleep(2);
        }
        ASSERT_EQ(live.view->collapse_animation_of("App/Column/Card"), nullptr) << name;
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Remembered so that the next turn can toggle exactly these states off again.
        now = next;
        BuiltView fresh(next, size);
        for (const std::string& path : cap_update_paths) {
            // Inside a card of no height, where its title sits depends on the heights the fold
            // went through (so with a container too); it is clipped away, the pixels show.
            if (next.card_folded && path == "App/Column/Card/Title")
                continue;
            EXPECT_EQ(live.view->geometry_of(path), fresh.view->geometry_of(path)) << name << ": " << path;
        }
        // Images of different formats compare as unequal even with the same colours, so both are
        // brought to one format first.
        const QImage a = live.root->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage b = fresh.root->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(a == b) << name << ": the pixels differ";
    }
}
