#include "desktop/box_layout.h"

#include <QWidget>

#include <algorithm>

#include "desktop/max_width.h"

namespace Pelora::Desktop {

namespace {

std::uint64_t last_generation = 0;

}  // namespace

BoxLayout::BoxLayout(Direction direction, QWidget* parent)
    : QBoxLayout(direction, parent), generation_(++last_generation)
{
}

int BoxLayout::own_width(int width) const
{
    // Only the layout a widget carries itself is bound by that widget's limits; a nested one
    // (a passive box) gets its width from its own item.
    const QWidget* holder = parentWidget();
    if (!holder || holder->layout() != this)
        return width;
    return std::clamp(width, holder->minimumWidth(),
                      std::max(holder->minimumWidth(), holder->maximumWidth()));
}

const BoxLayout::Heights& BoxLayout::heights_at(int width) const
{
    for (const Heights& kept : kept_)
        if (kept.width == width && kept.minimum != -2)
            return kept;
    Heights& slot = kept_[next_];
    next_ = (next_ + 1) % kept_.size();
    // QBoxLayout's minimum comes from the heights it computed last, so both are read together;
    // its call back into heightForWidth finds the height already kept (minimum still pending).
    slot = {width, QBoxLayout::heightForWidth(width), -2};
    const int minimum = QBoxLayout::minimumHeightForWidth(width);
    slot.minimum = minimum;
    return slot;
}

int BoxLayout::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return QBoxLayout::heightForWidth(width);
    const int own = own_width(width);
    for (const Heights& kept : kept_)
        if (kept.width == own)
            return kept.height;
    return heights_at(own).height;
}

int BoxLayout::minimumHeightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return QBoxLayout::minimumHeightForWidth(width);
    return heights_at(own_width(width)).minimum;
}

void BoxLayout::insert_widget_item(int index, QLayoutItem* item, int stretch)
{
    addChildWidget(item->widget());
    if (index < 0)
        index = count();
    insertItem(index, item);
    setStretch(index, stretch);
}

void BoxLayout::invalidate()
{
    if (cap_keeps_layout(this))
        return;
    generation_ = ++last_generation;
    kept_.fill(Heights{});
    QBoxLayout::invalidate();
}

}  // namespace Pelora::Desktop
