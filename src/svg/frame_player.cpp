#include "svg/frame_player.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <charconv>
#include <cmath>

#include "svg/document.h"
#include "svg/recolor.h"

namespace Pelora::Desktop {

namespace {

void append_number(std::string& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
    out.push_back(' ');
}

bool whole(double value)
{
    return value == std::floor(value);
}

// One time line for every player: frame timers tick on its 16 ms grid, so the ticks of all the
// animations on screen fall together and their repaints are done in one pass.
qint64 grid_phase()
{
    static QElapsedTimer epoch;
    if (!epoch.isValid())
        epoch.start();
    return epoch.elapsed() % SvgFramePlayer::frame_interval_ms;
}

// A tick this far past a grid point counts as on it.
constexpr qint64 grid_tolerance_ms = 1;

}  // namespace

SvgFramePlayer::SvgFramePlayer(QWidget* owner) : owner_(owner) {}

SvgFramePlayer::~SvgFramePlayer() = default;

bool SvgFramePlayer::is_animated() const
{
    return animation_ && animation_->is_animated();
}

void SvgFramePlayer::drop_timer()
{
    if (!frame_timer_)
        return;
    frame_timer_->stop();
    frame_timer_->deleteLater();
    frame_timer_ = nullptr;
}

void SvgFramePlayer::set_svg(const QString& text)
{
    drop_timer();
    animation_.reset();
    svg_text_ = text;
    if (svg_text_.isEmpty())
        return;
    animation_ = std::make_unique<AnimatedSvg>(svg_text_.toStdString());
    if (!animation_->is_animated())
        return;
    clock_.start();
    frame_timer_ = new QTimer(owner_);
    QObject::connect(frame_timer_, &QTimer::timeout, owner_, [this] {
        // Out of sight (hidden, scrolled away, clipped) a tick writes no frame; the next paint
        // catches up with the clock.
        if (owner_->visibleRegion().isEmpty())
            behind_ = true;
        else
            next_frame();
        keep_on_grid();
    });
    frame_timer_->start(frame_interval_ms);
}

void SvgFramePlayer::keep_on_grid()
{
    // The tick after a short one is on the grid: the timer goes back to the whole interval.
    if (frame_timer_->interval() != frame_interval_ms) {
        frame_timer_->start(frame_interval_ms);
        return;
    }
    const qint64 phase = grid_phase();
    if (phase > grid_tolerance_ms)
        frame_timer_->start(static_cast<int>(frame_interval_ms - phase));
}

void SvgFramePlayer::clear()
{
    drop_timer();
    animation_.reset();
    svg_text_.clear();
    frame_.clear();
    if (renderer_.isValid())
        renderer_.load(QByteArray());
    loaded_ = false;
}

double SvgFramePlayer::current_moment() const
{
    // Time advances in whole frame intervals, so every loop of an animation meets the same
    // frames again and their kept pixels serve. A frame is shown from the interval before its
    // moment, so a tick never shows a moment that has already passed.
    const double elapsed = static_cast<double>(clock_.elapsed());
    return std::ceil(elapsed / frame_interval_ms) * frame_interval_ms;
}

void SvgFramePlayer::render_frame()
{
    behind_ = false;
    frame_ = is_animated() ? animation_->render_at(current_moment()) : svg_text_.toStdString();
    load(frame_);
    owner_->update();
}

void SvgFramePlayer::next_frame()
{
    show_moment(current_moment());
}

void SvgFramePlayer::show_moment(double t_ms)
{
    behind_ = false;
    if (!is_animated())
        return;
    // A finished or holding animation writes the frame already shown on every tick; such a tick
    // ends here.
    std::string frame = animation_->render_at(t_ms);
    if (frame == frame_)
        return;
    // Parsed when it is painted, and only when its pixels are not kept: a tick of an icon that
    // is scrolled out of sight or covered parses nothing.
    frame_ = std::move(frame);
    owner_->update();
}

void SvgFramePlayer::load(const std::string& frame)
{
    renderer_.load(recolor_svg(QString::fromStdString(frame), color_));
    loaded_frame_ = frame;
    loaded_color_ = color_;
    loaded_ = true;
}

void SvgFramePlayer::load_shown()
{
    if (!loaded_ || loaded_frame_ != frame_ || loaded_color_ != color_)
        load(frame_);
}

std::string SvgFramePlayer::key_for(const QRectF& local, double opacity, double ratio) const
{
    std::string key;
    for (double value : {local.x(), local.y(), local.width(), local.height(), opacity, ratio})
        append_number(key, value);
    key += color_;
    key.push_back('\x1f');
    return key;
}

const SvgFramePlayer::Kept* SvgFramePlayer::find_kept(const std::string& key) const
{
    auto found = kept_.find(key);
    return found == kept_.end() ? nullptr : &found->second;
}

void SvgFramePlayer::keep(std::string key, QPixmap pixels)
{
    const std::size_t bytes =
        static_cast<std::size_t>(pixels.width()) * static_cast<std::size_t>(pixels.height()) * 4 + key.size();
    if (bytes > kept_limit_)
        return;
    while (kept_bytes_ + bytes > kept_limit_ && !kept_order_.empty()) {
        auto oldest = kept_.find(*kept_order_.front());
        kept_order_.pop_front();
        kept_bytes_ -= oldest->second.bytes;
        kept_.erase(oldest);
    }
    const auto [entry, added] = kept_.emplace(std::move(key), Kept{std::move(pixels), bytes});
    if (!added)
        return;
    kept_order_.push_back(&entry->first);
    kept_bytes_ += bytes;
}

void SvgFramePlayer::set_kept_limit(std::size_t bytes)
{
    kept_limit_ = bytes;
    kept_.clear();
    kept_order_.clear();
    kept_bytes_ = 0;
}

void SvgFramePlayer::paint(QPainter& painter, const QRectF& target)
{
    if (behind_ && is_animated()) {
        behind_ = false;
        frame_ = animation_->render_at(current_moment());
    }
    const QTransform& transform = painter.worldTransform();
    const bool translates_whole =
        transform.type() <= QTransform::TxTranslate && whole(transform.dx()) && whole(transform.dy());
    if (!translates_whole || target.isEmpty()) {
        load_shown();
        renderer_.render(&painter, target);
        return;
    }
    // The pixels start at the whole pixel at or before the target, so the drawing keeps its
    // sub-pixel position; the painter's opacity goes into the pixels, element by element, as
    // the renderer would have applied it.
    const QPointF origin(std::floor(target.x()), std::floor(target.y()));
    const QRectF local(target.topLeft() - origin, target.size());
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double opacity = painter.opacity();
    const std::string place = key_for(local, opacity, ratio);
    std::string key = place + frame_;
    if (const Kept* kept = find_kept(key)) {
        painter.save();
        painter.setOpacity(1.0);
        painter.drawPixmap(origin, kept->pixels);
        painter.restore();
        return;
    }
    load_shown();
    if (!renderer_.isValid())
        return;
    const QSize size(static_cast<int>(std::ceil(local.right() * ratio)),
                     static_cast<int>(std::ceil(local.bottom() * ratio)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter frame_painter(&image);
        frame_painter.setRenderHints(painter.renderHints());
        frame_painter.setOpacity(opacity);
        renderer_.render(&frame_painter, local);
    }
    QPixmap pixels = QPixmap::fromImage(std::move(image));
    painter.save();
    painter.setOpacity(1.0);
    painter.drawPixmap(origin, pixels);
    painter.restore();
    keep(std::move(key), std::move(pixels));
}

}  // namespace Pelora::Desktop
