#pragma once

// ImageWidget: shows a raster image or an SVG from a media file, or a raster image from an
// http(s) address. SVG images take the node's text colour and play their own animations like
// icons do. Downloads are shared by every widget through a process-wide cache.

#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

#include <memory>
#include <string>

#include "desktop/media_widget.h"

class QTimer;

namespace Pelora {
class AnimatedSvg;
}

namespace Pelora::Desktop {

class ImageWidget : public MediaWidget {
    Q_OBJECT
public:
    // Copies the style and shows its resolved source.
    explicit ImageWidget(const Layers::ComputedStyle& style);
    ~ImageWidget() override;

    void apply_style(const Layers::ComputedStyle& value) override;
    // Does nothing for the source already shown or loading; a source that failed is tried again.
    void set_source(const std::string& text) override;
    // The SVG's own size, else the pixmap's.
    QSize natural_size() const override;

    bool is_animated() const;
    const QTimer* frame_timer() const { return frame_timer_; }
    const QSvgRenderer& renderer() const { return renderer_; }
    // What each frame-timer tick does: render the frame, unless it is the one already shown.
    void next_frame();

    QPixmap pixmap;
    std::string source;
    bool loading = false;
    Layers::ComputedStyle style;
    QString svg_text;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fetch(const QString& address);
    void load_svg(const QString& path);
    void render_frame();
    std::string current_frame() const;
    void load_frame(const QString& text);
    void clear();

    std::unique_ptr<AnimatedSvg> animation_;
    QTimer* frame_timer_ = nullptr;  // child of this widget
    QElapsedTimer clock_;
    QSvgRenderer renderer_;
    std::string shown_frame_;  // the animation frame in the renderer, before recolouring
};

// The pixmap downloaded earlier for the address, or a null pixmap.
QPixmap cached_remote_image(const QString& address);

}  // namespace Pelora::Desktop
