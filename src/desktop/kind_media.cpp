// Image and video nodes: a picture or a player showing the node's resolved source, sized by the
// media rules. Videos also join the choice of the one video that plays.
#include "desktop/image_widget.h"
#include "desktop/node_controller.h"
#include "desktop/video_widget.h"

namespace Pelora::Desktop {

namespace {

class MediaController : public NodeController {
public:
    MediaController(MediaWidget* media, const RenderNode& node) : media_(media)
    {
        apply_media_size(media_, node.style);
    }

    QWidget* widget() const override { return media_; }
    void update(const RenderNode& node) override
    {
        media_->apply_style(node.style);
        media_->set_source(node.style->resolved_source);
    }
    void size(const RenderNode& node) override { apply_media_size(media_, node.style); }
    void set_opacity(double value) override { media_->set_opacity(value); }

private:
    MediaWidget* media_;
};

}  // namespace

std::unique_ptr<NodeController> make_image_controller(const RenderNode& node, NodeHost&)
{
    return std::make_unique<MediaController>(new ImageWidget(node.style), node);
}

std::unique_ptr<NodeController> make_video_controller(const RenderNode& node, NodeHost& host)
{
    auto* video = new VideoWidget(node.style);
    auto controller = std::make_unique<MediaController>(video, node);
    host.track_video(video);
    return controller;
}

}  // namespace Pelora::Desktop
