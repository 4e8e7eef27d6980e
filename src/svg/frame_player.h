#pragma once

// SvgFramePlayer: shows an SVG text in a widget, recoloured, and plays its animation on a 16 ms
// frame timer shared in phase by every player. Frames already drawn are kept as pixels, keyed by the frame's
// text, its colour and where it is drawn, so a looping animation parses and rasterises each of its frames
// once; the kept pixels are bounded per player, the oldest dropped first.

#include <QElapsedTimer>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QSvgRenderer>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

class QPainter;
class QTimer;
class QWidget;

namespace Pelora {
class AnimatedSvg;
}

namespace Pelora::Desktop {

class SvgFramePlayer {
public:
    // What one player keeps at the most: every frame of a six-second loop of a 48x48 icon.
    static constexpr std::size_t default_kept_bytes = 6u << 20;
    static constexpr int frame_interval_ms = 16;

    // `owner` parents the frame timer and is repainted whenever the shown frame changes.
    explicit SvgFramePlayer(QWidget* owner);
    ~SvgFramePlayer();
    SvgFramePlayer(const SvgFramePlayer&) = delete;
    SvgFramePlayer& operator=(const SvgFramePlayer&) = delete;

    // A new document (empty: none). An animated one starts its clock and frame timer; nothing is
    // loaded until render_frame.
    void set_svg(const QString& text);
    // Forgets the document; the renderer becomes invalid.
    void clear();
    // The colour frames are recoloured to; render_frame shows it.
    void set_color(const std::string& color) { color_ = color; }

    // Loads the current frame into the renderer, always, and repaints.
    void render_frame();
    // A timer tick: shows the frame of the clock's moment.
    void next_frame();
    // Shows the frame of moment `t_ms` of the animation: nothing when it is the frame shown;
    // otherwise the owner repaints, and the frame is parsed when painted unless its pixels are
    // kept.
    void show_moment(double t_ms);
    // Draws the shown frame into `target` (in the painter's coordinates), from kept pixels when
    // the painter only translates.
    void paint(QPainter& painter, const QRectF& target);

    const QString& svg_text() const { return svg_text_; }
    const std::string& color() const { return color_; }
    bool is_animated() const;
    const QTimer* frame_timer() const { return frame_timer_; }
    QSvgRenderer& renderer() { return renderer_; }
    const QSvgRenderer& renderer() const { return renderer_; }

    std::size_t kept_frames() const { return kept_.size(); }
    std::size_t kept_bytes() const { return kept_bytes_; }
    void set_kept_limit(std::size_t bytes);

private:
    struct Kept {
        QPixmap pixels;
        std::size_t bytes = 0;
    };

    // The clock's moment, in whole frame intervals.
    double current_moment() const;
    // Parses `frame_` in `color_` unless the renderer already holds it.
    void load_shown();
    void load(const std::string& frame);
    std::string key_for(const QRectF& local, double opacity, double ratio) const;
    const Kept* find_kept(const std::string& key) const;
    void keep(std::string key, QPixmap pixels);
    void drop_timer();
    // Moves the frame timer onto the shared frame grid when a tick came off it.
    void keep_on_grid();

    QWidget* owner_;
    QString svg_text_;
    std::string color_;
    std::unique_ptr<AnimatedSvg> animation_;
    QTimer* frame_timer_ = nullptr;  // child of the owner
    QElapsedTimer clock_;
    QSvgRenderer renderer_;
    // The frame shown, before recolouring, and what the renderer holds.
    std::string frame_;
    std::string loaded_frame_;
    std::string loaded_color_;
    bool loaded_ = false;
    // Ticks were skipped while the owner was out of sight; the shown frame is behind the clock.
    bool behind_ = false;
    std::unordered_map<std::string, Kept> kept_;
    // The keys in the order they were kept, oldest first (they point into kept_).
    std::deque<const std::string*> kept_order_;
    std::size_t kept_bytes_ = 0;
    std::size_t kept_limit_ = default_kept_bytes;
};

}  // namespace Pelora::Desktop
