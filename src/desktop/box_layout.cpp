#include "desktop/box_layout.h"

#include <QWidget>

#include <algorithm>

namespace Pelora::Desktop {

int BoxLayout::own_width(int width) const
{
    const QWidget* holder = parentWidget();
    if (!holder)
        return width;
    return std::clamp(width, holder->minimumWidth(),
                      std::max(holder->minimumWidth(), holder->maximumWidth()));
}

int BoxLayout::heightForWidth(int width) const
{
    return QBoxLayout::heightForWidth(own_width(width));
}

int BoxLayout::minimumHeightForWidth(int width) const
{
    return QBoxLayout::minimumHeightForWidth(own_width(width));
}

}  // namespace Pelora::Desktop
