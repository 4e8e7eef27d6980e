/*
 * Plays one video through a QMediaPlayer that is made on the first play, and keeps the latest
 * decoded frame as an image that paintEvent draws over the background. set_source records the url
 * and clears source_set; play() later hands the url to the player. While the player is loading,
 * changes of source are parked in pending_ and run from the status handler once loading ends.
 * Activation, a press and the end of a looping video lead back to play() or restart().
 */
#include "desktop/video_widget.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <utility>

namespace Pelora::Desktop {

namespace {

bool is_remote(const std::string& text)
{
    return text.starts_with("http://") || text.starts_with("https://");
}

}  // namespace

VideoWidget::VideoWidget(const Layers::ComputedStyle& value)
{
    style = value;
    loop = style.loop;
    autoplay = style.autoplay;
    controls = style.controls;
    update();
    // The widget is not active yet and has no player, so this records the url and starts nothing.
    set_source(style.resolved_source);
}

VideoWidget::~VideoWidget()
{
    // Outside loading, the player and its outputs are ordinary children and go with the widget.
    if (!loading())
        return;
    // Handed to the application, with its outputs, and deleted once loading has ended.
    QMediaPlayer* player = player_;
    // The handlers connected in ensure_player capture this widget, so they are cut before the
    // player is left to outlive it.
    player->disconnect(this);
    sink_->disconnect(this);
    player->setParent(QCoreApplication::instance());
    sink_->setParent(player);
    audio_->setParent(player);
    connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::LoadingMedia)
            player->deleteLater();
    });
}

bool VideoWidget::loading() const
{
    return player_ && player_->mediaStatus() == QMediaPlayer::LoadingMedia;
}

void VideoWidget::when_loaded(std::function<void()> change)
{
    if (loading()) {
        pending_ = std::move(change);  // only the latest request counts
        return;
    }
    change();
}

void VideoWidget::apply_style(const Layers::ComputedStyle& value)
{
    style = value;
    loop = style.loop;
    autoplay = style.autoplay;
    controls = style.controls;
    if (audio_)
        audio_->setMuted(style.muted);
    update();
}

void VideoWidget::set_source(const std::string& text)
{
    if (text == source)
        return;
    source = text;
    if (is_remote(text)) {
        url = QUrl(QString::fromStdString(text), QUrl::TolerantMode);
    } else {
        const QString path = resolve_media_path(text);
        url = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    }
    // Marks that the player may still hold the old source, so that play() sets the new url instead
    // of resuming. The frame is cleared too, or the old picture would stay until the new video
    // delivers one.
    source_set = false;
    frame = QImage();
    update();
    when_loaded([this] {
        if (player_)
            player_->stop();
        if (active && !url.isEmpty())
            play();
    });
}

QSize VideoWidget::natural_size() const
{
    return {};
}

void VideoWidget::set_active(bool on)
{
    if (on == active)
        return;
    active = on;
    if (active && autoplay)
        play();
    else if (!active && player_)
        player_->pause();
}

void VideoWidget::play()
{
    if (url.isEmpty())
        return;
    if (!source_set && loading()) {
        // A new source would stop the one still loading; see when_loaded.
        when_loaded([this] { play(); });
        return;
    }
    ensure_player();
    if (!source_set) {
        player_->setSource(url);
        source_set = true;
    }
    player_->play();
}

void VideoWidget::ensure_player()
{
    if (player_)
        return;
    player_ = new QMediaPlayer(this);
    sink_ = new QVideoSink(this);
    audio_ = new QAudioOutput(this);
    player_->setVideoSink(sink_);
    player_->setAudioOutput(audio_);
    // apply_style could not mute an output that did not exist yet, so the style's setting is taken
    // over here.
    audio_->setMuted(style.muted);

    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& video_frame) {
        if (video_frame.isValid())
            frame = video_frame.toImage();
        update();
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // pending_ is emptied before the request runs: the request may start another load, and a
        // status change during it must not run it twice.
        if (status != QMediaPlayer::LoadingMedia && pending_)
            std::exchange(pending_, nullptr)();
        // The restart waits for the next event-loop turn, so that the source is not swapped inside
        // the player's own signal.
        if (loop && active && status == QMediaPlayer::EndOfMedia)
            QTimer::singleShot(0, this, [this] { restart(); });
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] { player_->stop(); });
}

void VideoWidget::restart()
{
    // Starts over from a freshly loaded source, just as the first play did.
    if (url.isEmpty())
        return;
    player_->stop();
    // QMediaPlayer ignores a source equal to its current one, so the empty url in between is what
    // forces a fresh load.
    player_->setSource(QUrl());
    player_->setSource(url);
    source_set = true;
    player_->play();
}

void VideoWidget::mousePressEvent(QMouseEvent* event)
{
    if (!controls) {
        // Without controls the press travels on to the parent widget.
        event->ignore();
        return;
    }
    if (player_ && player_->playbackState() == QMediaPlayer::PlayingState)
        player_->pause();
    else
        play();
    event->accept();
}

void VideoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint_background(painter, style);
    if (frame.isNull())
        return;
    const bool contain = style.fit == "Contain";
    painter.drawImage(fitted_rect(frame.size(), size(), contain), frame, QRectF(frame.rect()));
}

}  // namespace Pelora::Desktop
