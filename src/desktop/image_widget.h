#pragma once

// ImageWidget: shows a raster image or an SVG from a media file, or a raster image from an
// http(s) address. SVG images take the node's text colour and play their own animations like
// icons do. Downloads are shared by every widget through a process-wide cache.

#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

#include <string>

#include "desktop/media_widget.h"
#include "svg/frame_player.h"

class QTimer;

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

    bool is_animated() const { return player_.is_animated(); }
    const QTimer* frame_timer() const { return player_.frame_timer(); }
    const QSvgRenderer& renderer() const { return player_.renderer(); }
    const SvgFramePlayer& player() const { return player_; }
    // The SVG text shown, empty for a raster image.
    const QString& svg_text() const { return player_.svg_text(); }
    // What each frame-timer tick does: render the frame, unless it is the one already shown.
    void next_frame() { player_.next_frame(); }

    QPixmap pixmap;
    std::string source;
    bool loading = false;
    Layers::ComputedStyle style;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fetch(const QString& address);
    void load_svg(const QString& path);
    void clear();

    SvgFramePlayer player_;
};

// The pixmap downloaded earlier for the address, or a null pixmap.
QPixmap cached_remote_image(const QString& address);

}  // namespace Pelora::Desktop
