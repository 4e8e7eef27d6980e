#pragma once

// The layout rules every node kind shares: box directions, cross-axis alignment, fixed sizes,
// the factors of the spacers around a box's children, and ChildBox, the box layout of a node
// that holds children together with what placing a child in it needs to know.

#include <QBoxLayout>
#include <QMargins>
#include <QStyle>

#include <algorithm>

#include <functional>
#include <string>
#include <unordered_map>

#include "layers/style.h"

class QFont;
class QWidget;

namespace Pelora {
struct RenderNode;
}

namespace Pelora::Desktop {

class PassiveBox;

struct BoxDirection {
    QBoxLayout::Direction direction = QBoxLayout::TopToBottom;
    bool horizontal = false;
};
// "Row..." runs along a row, "...-Reverse" reverses; anything else is a column.
BoxDirection direction_for(const std::string& direction);
// Where a box's children sit across its axis, read once from Layout.Align: "Start", "End",
// "Stretch" (fills), and anything else centres.
enum class CrossAlign : unsigned char { Center, Start, End, Stretch };
CrossAlign cross_align_of(const std::string& align);
// Where a box's free space goes along its axis, read once from Layout.Justify: "Start" puts it
// after the children, "End" before them, anything else on both sides.
enum class Justify : unsigned char { Center, Start, End };
Justify justify_of(const std::string& justify);
// Alignment of a child across the layout's axis.
Qt::Alignment alignment_for(bool horizontal, CrossAlign align);
// Size.Width / Size.Height above 0 fix that dimension; otherwise it is free.
void apply_fixed_size(QWidget* widget, const Layers::ComputedStyle& style);
// The margins of a box's children's layout: its border and padding.
QMargins box_margins(const Layers::ComputedStyle& style);
// Whether a node's width cap is an item of its parent's layout (CapItem) rather than a widget:
// always, unless the node floats (a bar or sheet is placed by hand) or sits at the root.
bool cap_as_item(const Layers::ComputedStyle& style);
// Whether the item at `index` of a layout is a width cap, of either kind.
bool capped_at(const QLayout* layout, int index);
// Whether some child grows along the box, not counting width-capped children of a row.
bool any_child_grows(const RenderNode& node);
// Where a widget item of a layout puts its widget within `rect`, for items that stand in for
// one: no larger than `maximum`, along an aligned direction no larger than `preferred` (down,
// than `height_at` the width it takes), moved to the aligned side (across in `direction`) and kept
// inside the parent.
template <typename HeightAt>
QRect widget_item_place(const QRect& rect, Qt::Alignment aligned, Qt::LayoutDirection direction,
                        QSize maximum, QSize preferred, HeightAt height_at);
// Stretch factors of the spacers before and after a box's children.
struct SpacerFactors {
    int leading = 0;
    int trailing = 0;
};
// Growing children take all free space; otherwise justify decides (scrolling boxes pack at the
// start): Start (0, 1), End (1, 0), Center (1, 1).
SpacerFactors spacer_factors(bool any_grow, bool scrollable, Justify justify);
// "monospace" also asks for the monospace style hint; an empty family changes nothing.
void apply_font_family(QFont& font, const std::string& family);
// Puts a new layout on a widget that is not shown yet without posting it a layout request.
// Every new widget already waits for its polish request, and Qt scans the whole queue of posted
// events for each request posted to such a widget: building a long list that way took time
// growing with the square of its length. A hidden widget's layout does nothing on that request;
// showing the widget lays it out.
void set_layout_quietly(QWidget* holder, QLayout* layout);
// Drops the polish requests new widgets post to themselves, before a newly built subtree is
// shown. Showing polishes every widget anyway, and while such a request waits, each layout
// request posted to that widget during the show scans the whole event queue again.
void drop_polish_requests();
// Polishes a subtree that is about to be shown and lays out its layouts from the innermost out,
// so that showing it finds every layout done. Qt otherwise lays out each layout as its widget
// is shown, outermost first: each inner pass then tells the outer layout it is stale, and the
// layout requests this posts (three per card of a long list) take several rounds of the event
// loop, each laying out the whole list again.
void lay_out_before_show(QWidget* top);

// The layout holding a node's children: a leading spacer (and a button's caption) in front of
// them, a trailing spacer after them, and the style values that decide where children go. A box
// that has no child gets its layout only when one arrives: most boxes of a long list (a swatch,
// a check box) never hold anything, and a layout with its two spacers costs more than the box.
// Until then the box reports the sizes that empty layout would give it.
struct ChildBox {
    // Layout items in front of the first child (the leading spacer, a caption).
    int lead_count = 0;
    // Children floated out of this layout as bars or side sheets.
    int floated_count = 0;
    int trail_stretch = 0;
    bool any_grow = false;
    bool horizontal = false;
    CrossAlign align = CrossAlign::Center;
    Justify justify = Justify::Center;
    // Layout.Scroll was set when the layout was made.
    bool scrollable = false;
    int border_width = 0;
    // The layout's bottom margin before a floating bar adds its inset.
    int base_bottom_margin = 0;

    // Makes the layout on `content` for the style, with its leading spacer; the trailing spacer
    // comes after the children (finish). With `deferred`, a box without children waits for its
    // first child (or any other use of layout()) to have the layout made.
    void make(const Layers::ComputedStyle& style, QWidget* content, bool grows, bool deferred = false);
    // The same for a passive box: the box is the layout, its children's widgets live in
    // `holder`. Its spacers wait for its first child, as a deferred layout does.
    void adopt(const Layers::ComputedStyle& style, PassiveBox* box, QWidget* holder, bool grows);
    // Takes the style's direction, margins, spacing, alignment and justification.
    void restyle(const Layers::ComputedStyle& style);
    void finish();
    // The layout, made now if it was deferred.
    QBoxLayout* layout();
    // The layout if it has been made, else null.
    QBoxLayout* made() const { return layout_; }
    // The widget that carries (or will carry) the layout: for a passive box, the widget its
    // children's widgets live in.
    QWidget* content() const;
    // The layout position of the child with this index among the node's children.
    int position_of(int index) const { return index + lead_count - (index > 0 ? floated_count : 0); }
    // Puts a child's outer widget at a layout position with its stretch and alignment.
    void place(int position, QWidget* widget, const RenderNode& child);
    void place(int position, PassiveBox* box, const RenderNode& child);
    // Recomputes the spacer factors from the stretches the children have now.
    void restretch();
    // Gives the children their alignment, and width-capped ones the stretch `grows` gives their
    // widget (asked only if there is one), after the style changed.
    void realign(const std::function<std::unordered_map<const QWidget*, double>()>& grows);

private:
    void apply_style_to_layout();
    // The sizes and stretch the empty layout would give a box that has none yet.
    void stand_in_for_layout() const;

    QBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    QBoxLayout::Direction direction_ = QBoxLayout::TopToBottom;
    QMargins margins_;
    int spacing_ = 0;
    int lead_stretch_ = 0;
    bool finished_ = false;
    // The leading spacer is in the layout (and the trailing one, once finished).
    bool spacers_ = false;
    bool passive_ = false;
};

template <typename HeightAt>
QRect widget_item_place(const QRect& rect, Qt::Alignment aligned, Qt::LayoutDirection direction,
                        QSize maximum, QSize preferred, HeightAt height_at)
{
    QSize s = rect.size().boundedTo(maximum);
    if (aligned & Qt::AlignHorizontal_Mask)
        s.setWidth(std::min(s.width(), preferred.width()));
    if (aligned & Qt::AlignVertical_Mask)
        s.setHeight(std::min(s.height(), height_at(s.width())));
    int x = rect.x();
    int y = rect.y();
    const Qt::Alignment across = QStyle::visualAlignment(direction, aligned);
    if (across & Qt::AlignRight)
        x += rect.width() - s.width();
    else if (!(across & Qt::AlignLeft))
        x += (rect.width() - s.width()) / 2;
    if (aligned & Qt::AlignBottom)
        y += rect.height() - s.height();
    else if (!(aligned & Qt::AlignTop))
        y += (rect.height() - s.height()) / 2;
    if (x < 0) {
        s.rwidth() += x;
        x = 0;
    }
    if (y < 0) {
        s.rheight() += y;
        y = 0;
    }
    return {x, y, s.width(), s.height()};
}

}  // namespace Pelora::Desktop
