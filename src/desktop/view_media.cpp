// Image and video nodes, and the choice of the one video that may play: the visible one nearest
// the vertical centre of its viewport.
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/image_widget.h"
#include "desktop/video_widget.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

namespace {

// Creates image and video widgets, forwards style, size and opacity to them through d.media, and
// decides which video is active. Each video is also listed in videos, which video_check scans,
// comparing rectangles in global coordinates because the videos may sit in different parents.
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
    // Dividing by 2.0 keeps half pixels: top 10 and height 5 give 12.5.
    return rect.top() + rect.height() / 2.0;
}

}  // namespace

void DesktopView::create_image(const RenderNode& node, DNode& d)
{
    auto* image = new ImageWidget(node.style);
    apply_media_size(image, node.style);
    d.media = image;
    d.widget = image;
}

void DesktopView::create_video(const RenderNode& node, DNode& d)
{
    auto* video = new VideoWidget(node.style);
    apply_media_size(video, node.style);
    videos.push_back(video);
    // Drops the pointer when the widget dies, so video_check does not call into a deleted video.
    QObject::connect(video, &QObject::destroyed, timer_context.data(),
                     [this, video] { std::erase(videos, video); });
    d.media = video;
    d.widget = video;
}

void DesktopView::update_media(const RenderNode& node, DNode& d)
{
    if (!d.media)
        return;
    d.media->apply_style(node.style);
    d.media->set_source(node.style.resolved_source);
}

void DesktopView::size_media(const RenderNode& node, DNode& d)
{
    if (d.media)
        apply_media_size(d.media, node.style);
}

void DesktopView::push_media_opacity(DNode& d, double value)
{
    if (d.media)
        d.media->set_opacity(value);
}

void DesktopView::video_check()
{
    VideoWidget* chosen = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (VideoWidget* video : videos) {
        if (!video->isVisible())
            continue;
        const QRect rect = global_rect(video);
        const QRect area = visible_area(video);
        if (area.isEmpty() || !area.intersects(rect))
            continue;
        const double distance = std::abs(vertical_centre(rect) - vertical_centre(area));
        // In a viewport centred at 300, a video centred at 250 (distance 50) beats one at 420
        // (distance 120). On a tie the earlier one in the list stays chosen.
        if (distance < best) {
            best = distance;
            chosen = video;
        }
    }
    // Runs over the whole list so that the previous choice is switched off too; with no candidate,
    // chosen is null and every video becomes inactive.
    for (VideoWidget* video : videos)
        video->set_active(video == chosen);
}

}  // namespace Pelora::Desktop
