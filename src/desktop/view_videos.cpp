// The choice of the one video that may play: the visible one nearest the vertical centre of its
// viewport.
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/video_widget.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

namespace {

QRect global_rect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The global rectangle a video is seen through: the viewport of its nearest scroll area, or its
// window.
QRect visible_area(const QWidget* video)
{
    for (const QWidget* w = video->parentWidget(); w; w = w->parentWidget())
        if (const auto* area = qobject_cast<const QScrollArea*>(w))
            return global_rect(area->viewport());
    return global_rect(video->window());
}

double vertical_centre(const QRect& rect)
{
    return rect.top() + rect.height() / 2.0;
}

}  // namespace

void DesktopView::track_video(VideoWidget* video)
{
    videos_.push_back(video);
    QObject::connect(video, &QObject::destroyed, timer_context_.data(),
                     [this, video] { std::erase(videos_, video); });
}

void DesktopView::video_check()
{
    VideoWidget* chosen = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (VideoWidget* video : videos_) {
        if (!video->isVisible())
            continue;
        const QRect rect = global_rect(video);
        const QRect area = visible_area(video);
        if (area.isEmpty() || !area.intersects(rect))
            continue;
        const double distance = std::abs(vertical_centre(rect) - vertical_centre(area));
        if (distance < best) {
            best = distance;
            chosen = video;
        }
    }
    for (VideoWidget* video : videos_)
        video->set_active(video == chosen);
}

}  // namespace Pelora::Desktop
