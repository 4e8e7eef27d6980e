// A passive box against the widget it stands for: the same children laid out once inside a plain
// box widget and once inside a passive box, in the same host, at several sizes, must come out at
// the same places, and the two hosts must paint the same pixels.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/box_layout.h"
#include "desktop/box_widget.h"
#include "desktop/layout_rules.h"
#include "desktop/passive_box.h"
#include "desktop/wrap_label.h"
#include "support/qt_print.h"

using namespace Pelora::Desktop;

namespace {

// One child of a box: a fixed-size swatch, a wrapping text, a plain growing widget, or a box.
struct Child {
    // A Swatch takes width and height as a fixed size and a Grower as a minimum; Text and Box
    // leave both unused.
    enum Kind { Swatch, Text, Grower, Box } kind = Swatch;
    int width = 20;
    int height = 20;
    // The stretch factor handed to the layout. For a box directly in the host it is passed over in
    // favour of the case's subject_grow.
    int grow = 0;
    QString text;
    // For Box: the index of its description in the case's list of boxes.
    int box = -1;
};

// Boxes refer to each other by index through Child::box, so a nested layout is written as a flat
// list. A spec without children describes a leaf, which has only its padding to give it a size.
struct BoxSpec {
    bool row = false;
    QMargins padding;
    int spacing = 0;
    std::string align;
    std::string justify;
    std::vector<Child> children;
};

struct Case {
    const char* name;
    // The host (always a widget), then the boxes; box 1 is the one under test in the host.
    std::vector<BoxSpec> boxes;
    // Stretch for the boxes directly in the host; above 0 it also makes the host count as growing
    // when its spacers are worked out.
    int subject_grow = 0;
};

// The widgets made for one way of building, in the order made, for comparison.
struct Built {
    // Owns everything that is built: the widgets are its descendants and the layouts belong to
    // them, so the raw pointers below are good only as long as the host lives.
    std::unique_ptr<VBoxWidget> host;
    // Both ways push in the same depth-first order, so entry i is the same child in both. Boxes
    // are left out, because only one of the two ways has widgets for them.
    std::vector<QWidget*> widgets;
    // The box under test: a widget, or a passive box.
    VBoxWidget* subject_widget = nullptr;
    // One way of building sets only this pointer and the other only the one above; the one not
    // used stays null.
    PassiveBox* subject_passive = nullptr;
};

// Colours repeat after six: widget 6 is red again, like widget 0. The number comes from the build
// order, so a child has the same colour both ways and the pixels can be compared.
QColor colour_for(std::size_t n)
{
    static const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    return colours[n % 6];
}

// Builds one case in one of the two ways. Both go through the same fill(), so what differs between
// the results comes from add_box() alone.
class Builder {
public:
    Builder(const Case& c, bool passive) : case_(c), passive_(passive) {}

    Built build()
    {
        // built_ points at this local only while fill() runs. The pointers stored in it stay right
        // after the return, since the host is on the heap and does not move with the struct.
        Built built;
        built.host = std::make_unique<VBoxWidget>();
        // Lets show() run the real layout and event path without putting a window on the screen.
        built.host->setAttribute(Qt::WA_DontShowOnScreen);
        built_ = &built;
        // The direction given here is a placeholder; fill() sets the one from the spec.
        auto* layout = new BoxLayout(QBoxLayout::TopToBottom);
        built.host->setLayout(layout);
        fill(layout, built.host.get(), 0, 0);
        return built;
    }

private:
    // Lays the children of box `index` into `layout`, as the view does: a leading spacer, the
    // children aligned across the layout, a trailing spacer; the factors from justify and grow.
    void fill(QBoxLayout* layout, QWidget* holder, int index, int depth)
    {
        const BoxSpec& spec = case_.boxes[static_cast<std::size_t>(index)];
        layout->setDirection(spec.row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        layout->setContentsMargins(spec.padding);
        layout->setSpacing(spec.spacing);
        // Direction, padding and spacing are already set, so an empty passive box still has its
        // margins. It gets no spacers either.
        if (spec.children.empty())
            return;
        // The leading spacer goes in first, so whether anything grows has to be known before the
        // children are added. In GrowingLeafInARow box(1) itself has grow 0, but subject_grow is
        // 1, so the host counts as growing.
        bool grows = false;
        for (const Child& child : spec.children)
            grows =
                grows || child.grow > 0 || (child.kind == Child::Box && index == 0 && case_.subject_grow > 0);
        const SpacerFactors factors = spacer_factors(grows, false, justify_of(spec.justify));
        const Qt::Alignment aligned = alignment_for(spec.row, cross_align_of(spec.align));
        layout->addStretch(factors.leading);
        for (const Child& child : spec.children) {
            if (child.kind == Child::Box) {
                const int stretch = index == 0 ? case_.subject_grow : child.grow;
                // The holder is passed on as it is; add_box() decides whether the box's children
                // live in it or in a new widget.
                add_box(layout, holder, child.box, stretch, aligned, depth + 1);
                continue;
            }
            QWidget* widget = nullptr;
            if (child.kind == Child::Text) {
                auto* label = new WrapLabel(child.text, holder);
                widget = label;
            } else {
                // The parent is given here because a passive box is filled before it joins its
                // parent layout and has no widget yet to hand its children.
                widget = new QWidget(holder);
                if (child.kind == Child::Swatch)
                    widget->setFixedSize(child.width, child.height);
                else
                    widget->setMinimumSize(child.width, child.height);
                // Without this the palette colour below would not be painted, and the pixel
                // comparison would miss a misplaced swatch or grower.
                widget->setAutoFillBackground(true);
                QPalette palette = widget->palette();
                // Read before the push below, so the count is this widget's own index. Texts take
                // up a number too, though they are given no colour.
                palette.setColor(QPalette::Window, colour_for(built_->widgets.size()));
                widget->setPalette(palette);
            }
            built_->widgets.push_back(widget);
            layout->addWidget(widget, child.grow, aligned);
        }
        layout->addStretch(factors.trailing);
    }

    // Adds one nested box in the way being built. It and fill() call each other until the boxes
    // run out, so the indices in a case must not form a cycle.
    void add_box(QBoxLayout* layout, QWidget* holder, int index, int stretch, Qt::Alignment aligned,
                 int depth)
    {
        const BoxSpec& spec = case_.boxes[static_cast<std::size_t>(index)];
        // Depth 1 is directly in the host. Where the host holds two boxes, as in ListCard, the
        // pointer ends on the one added last, box 2.
        const bool subject = depth == 1;
        if (passive_) {
            auto* box = new PassiveBox(QBoxLayout::TopToBottom);
            // The same holder goes down: a layout cannot be a parent widget, so children of nested
            // passive boxes all end up in the nearest real widget.
            fill(box, holder, index, depth);
            // addLayout() takes no alignment, unlike addWidget(), so the box has to carry it
            // itself.
            box->setAlignment(aligned);
            layout->addLayout(box, stretch);
            if (subject)
                built_->subject_passive = box;
            return;
        }
        auto* box = new VBoxWidget(holder);
        if (subject)
            built_->subject_widget = box;
        layout->addWidget(box, stretch, aligned);
        if (spec.children.empty()) {
            // What a box without children answers until its layout is made.
            const QMargins& m = spec.padding;
            // No layout is made for this widget, so its padding is turned into a size: margins 5,
            // 7, 9, 11 give 5 + 9 = 14 wide and 7 + 11 = 18 high.
            box->stand_in_for_layout(QSize(m.left() + m.right(), m.top() + m.bottom()),
                                     spec.row ? Qt::Horizontal : Qt::Vertical);
            return;
        }
        auto* inner = new BoxLayout(QBoxLayout::TopToBottom);
        box->setLayout(inner);
        // From here on the new widget is the holder, so positions inside it are relative to it and
        // not to the host.
        fill(inner, box, index, depth);
    }

    // Held by reference, so the case must outlive the builder; those from cases() are static.
    const Case& case_;
    bool passive_;
    Built* built_ = nullptr;
};

// Widgets inside a box widget have positions relative to that box, those of a passive box relative
// to the host. Mapping both to the host makes them comparable; host must be an ancestor of widget.
QRect in_host(const QWidget* widget, const QWidget* host)
{
    return QRect(widget->mapTo(host, QPoint(0, 0)), widget->size());
}

const QString long_text =
    QStringLiteral("A text long enough to wrap onto a few lines when its box is narrow");

Child swatch(int w, int h, int grow = 0)
{
    return {Child::Swatch, w, h, grow, {}, -1};
}
Child text(const QString& t = long_text)
{
    return {Child::Text, 0, 0, 0, t, -1};
}
// Ten by ten is only the least size; with its stretch factor the widget may take more.
Child grower(int grow = 1)
{
    return {Child::Grower, 10, 10, grow, {}, -1};
}
Child box(int index, int grow = 0)
{
    return {Child::Box, 0, 0, grow, {}, index};
}

// In each case the first box is the host, and the number in box(n) counts from there, so box(1) is
// the second entry. The last number is subject_grow.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        // The card of a long list: a swatch, a column of two texts, a growing filler, a check.
        {"ListCard",
         {{true, {12, 0, 12, 0}, 12, "", "Start", {swatch(32, 32), box(1), box(2), swatch(18, 18)}},
          {false, {}, 0, "Start", "Center", {text("Item 1"), text("Subtitle for item 1")}},
          {false, {}, 0, "", "", {}}},
         0},
        {"GrowingLeafInARow", {{true, {4, 4, 4, 4}, 6, "", "Start", {swatch(20, 20), box(1)}}, {}}, 1},
        {"LeafWithPaddingInAColumn",
         {{false, {}, 3, "Stretch", "Start", {swatch(30, 10), box(1)}},
          {false, {5, 7, 9, 11}, 0, "", "", {}}},
         0},
        {"LeafWithPaddingCentred",
         {{false, {}, 3, "", "Center", {swatch(30, 10), box(1)}}, {true, {5, 7, 9, 11}, 0, "", "", {}}},
         0},
        {"LeafAtTheEnd",
         {{true, {}, 0, "End", "End", {box(1), swatch(30, 10)}}, {true, {2, 2, 2, 2}, 0, "", "", {}}},
         0},
        {"WrappingTextsInAColumnBox",
         {{true, {}, 8, "Stretch", "Start", {swatch(40, 40), box(1)}},
          {false, {3, 3, 3, 3}, 4, "Start", "Start", {text(), text()}}},
         1},
        {"WrappingTextsCentredAcross",
         {{false, {}, 8, "", "Start", {box(1), swatch(40, 40)}},
          {false, {}, 4, "", "End", {text(), swatch(10, 10)}}},
         0},
        {"RowBoxWithGrowingChild",
         {{false, {6, 6, 6, 6}, 0, "Stretch", "Start", {box(1), text()}},
          {true, {1, 2, 3, 4}, 5, "End", "", {swatch(15, 25), grower(2), text(QStringLiteral("tail"))}}},
         0},
        {"NestedPassiveBoxes",
         {{true, {}, 2, "Start", "End", {swatch(10, 50), box(1)}},
          {false, {2, 0, 2, 0}, 3, "Stretch", "Center", {box(2), text()}},
          {true, {}, 1, "Center", "Start", {swatch(12, 12), text(QStringLiteral("inner text")), box(3, 1)}},
          {false, {1, 1, 1, 1}, 0, "", "", {}}},
         1},
        {"FixedSizesOnly",
         {{false, {}, 0, "End", "Center", {box(1)}},
          {true, {}, 7, "End", "End", {swatch(30, 10), swatch(10, 30)}}},
         0},
    };
    return all;
}

}  // namespace

TEST(PassiveBox, LaysOutEveryChildWhereThePlainBoxWidgetDoes)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Built widget_way = Builder(c, false).build();
        Built passive_way = Builder(c, true).build();
        ASSERT_NE(widget_way.subject_widget, nullptr);
        ASSERT_NE(passive_way.subject_passive, nullptr);
        // Stops here on a difference, because the loop below uses one index for both lists.
        ASSERT_EQ(widget_way.widgets.size(), passive_way.widgets.size());
        // A hidden widget puts off its resize event until it is shown, so both hosts are shown
        // before the first resize.
        widget_way.host->show();
        passive_way.host->show();
        // From narrow and tall, where the texts have to wrap, to wide and low. The same hosts are
        // reused, so each size also checks a new layout after the one before.
        for (const QSize size : {QSize(90, 300), QSize(260, 120), QSize(420, 400), QSize(900, 60)}) {
            SCOPED_TRACE(size.width());
            for (Built* built : {&widget_way, &passive_way}) {
                built->host->resize(size);
                QApplication::processEvents();
                // Does any layout work still outstanding after the events, so the geometry read
                // below is settled.
                built->host->layout()->activate();
            }
            // The host asks both for the same sizes, so it gives both the same room.
            QLayout* a = widget_way.host->layout();
            QLayout* b = passive_way.host->layout();
            EXPECT_EQ(a->sizeHint(), b->sizeHint());
            EXPECT_EQ(a->minimumSize(), b->minimumSize());
            EXPECT_EQ(a->maximumSize(), b->maximumSize());
            EXPECT_EQ(a->expandingDirections(), b->expandingDirections());
            EXPECT_EQ(a->hasHeightForWidth(), b->hasHeightForWidth());
            EXPECT_EQ(a->heightForWidth(size.width()), b->heightForWidth(size.width()));
            // A layout's geometry is in the coordinates of the widget it lays out, here the host,
            // so the passive side needs no mapping.
            EXPECT_EQ(in_host(widget_way.subject_widget, widget_way.host.get()),
                      passive_way.subject_passive->geometry());
            for (std::size_t i = 0; i < widget_way.widgets.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(in_host(widget_way.widgets[i], widget_way.host.get()),
                          in_host(passive_way.widgets[i], passive_way.host.get()));
            }
            // grab() paints the host with its children into a pixmap, so this also catches
            // differences that the rectangles do not show.
            EXPECT_EQ(widget_way.host->grab().toImage(), passive_way.host->grab().toImage());
        }
    }
}

// Leaves the parent layout's arithmetic out: the same questions go straight to the widget's layout
// item and to the passive box, so a failure names the answer that differs.
TEST(PassiveBox, AnswersItsParentAsTheWidgetItemOfThePlainBoxWould)
{
    // Item by item, at every alignment a child can have, with and without children.
    const std::vector<Qt::Alignment> alignments = {
        {}, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Built widget_way = Builder(c, false).build();
        Built passive_way = Builder(c, true).build();
        auto* host_layout = static_cast<QBoxLayout*>(widget_way.host->layout());
        // Looked up rather than taken from the spec, since the leading spacer is item 0: in
        // FixedSizesOnly the box is the host's first child but sits at index 1.
        const int at = host_layout->indexOf(widget_way.subject_widget);
        ASSERT_GE(at, 0);
        QLayoutItem* item = host_layout->itemAt(at);
        PassiveBox* passive = passive_way.subject_passive;
        widget_way.host->show();
        passive_way.host->show();
        QApplication::processEvents();
        for (const Qt::Alignment alignment : alignments) {
            SCOPED_TRACE(static_cast<int>(alignment));
            // Set on the item itself, which does not tell the layout; that is why both host
            // layouts are invalidated by hand below. It replaces the alignment given when
            // building.
            item->setAlignment(alignment);
            // A widget item keeps its sizes until its widget's geometry changes.
            widget_way.subject_widget->updateGeometry();
            passive->setAlignment(alignment);
            host_layout->invalidate();
            passive_way.host->layout()->invalidate();
            EXPECT_EQ(item->sizeHint(), passive->sizeHint());
            EXPECT_EQ(item->minimumSize(), passive->minimumSize());
            EXPECT_EQ(item->maximumSize(), passive->maximumSize());
            EXPECT_EQ(item->expandingDirections(), passive->expandingDirections());
            EXPECT_EQ(item->hasHeightForWidth(), passive->hasHeightForWidth());
            // Zero is the extreme, 50 forces the longer texts to wrap, and 700 gives them ample
            // room.
            for (const int width : {0, 50, 200, 700}) {
                EXPECT_EQ(item->heightForWidth(width), passive->heightForWidth(width)) << width;
                EXPECT_EQ(item->minimumHeightForWidth(width), passive->minimumHeightForWidth(width)) << width;
            }
            // The origin is off zero so that an answer that drops the offset shows, and the room
            // is large so that alignment has space to act in.
            const QRect room(7, 9, 500, 350);
            item->setGeometry(room);
            passive->setGeometry(room);
            // The subject is a direct child of the host, so both rectangles are in host
            // coordinates without mapping.
            EXPECT_EQ(item->geometry(), passive->geometry());
        }
    }
}
