// Image and video nodes. Until the media widgets arrive they are made as plain boxes, so there is
// no video to activate.
#include "desktop/view.h"

namespace Pelora::Desktop {

void DesktopView::create_image(const RenderNode& node, DNode& d)
{
    create_box(node, d);
}

void DesktopView::create_video(const RenderNode& node, DNode& d)
{
    create_box(node, d);
}

void DesktopView::update_media(const RenderNode&, DNode&) {}

void DesktopView::size_media(const RenderNode&, DNode&) {}

void DesktopView::push_media_opacity(DNode&, double) {}

void DesktopView::video_check() {}

}  // namespace Pelora::Desktop
