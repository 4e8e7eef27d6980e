#pragma once

// VideoWidget: plays a video from a media file or an http(s) address and paints its frames
// itself, fitted into the node's rounded background. Playback starts only when the view makes the
// widget the active video (with autoplay) or, with controls, when it is pressed.

#include <QImage>
#include <QUrl>

#include <functional>
#include <string>

#include "desktop/media_widget.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace Pelora::Desktop {

class VideoWidget : public MediaWidget {
    Q_OBJECT
public:
    // Copies the style and takes its source; nothing plays until activation or a press.
    explicit VideoWidget(const Layers::ComputedStyle& style);
    // A player still loading its media outlives the widget until loading has ended (see below).
    ~VideoWidget() override;

    void apply_style(const Layers::ComputedStyle& value) override;
    // A new source stops playback; an active widget starts the new one at once.
    void set_source(const std::string& text) override;
    // Always empty: videos never take their size from the picture.
    QSize natural_size() const override;

    // Becoming active plays when autoplay is set; becoming inactive pauses.
    void set_active(bool on);
    void play();

    // Null until the first play.
    QMediaPlayer* player() const { return player_; }
    QVideoSink* sink() const { return sink_; }
    QAudioOutput* audio_output() const { return audio_; }

    QUrl url;
    // The last decoded frame.
    QImage frame;
    bool autoplay = false;
    bool loop = false;
    bool controls = false;
    bool source_set = false;
    bool active = false;
    std::string source;
    Layers::ComputedStyle style;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ensure_player();
    void restart();
    // Qt's GStreamer back end connects a new source's decoder outputs on a streaming thread while
    // the media loads; stopping or dropping the player from this thread at that moment can
    // deadlock the two threads. Such changes wait until loading has ended.
    bool loading() const;
    void when_loaded(std::function<void()> change);
    std::function<void()> pending_;

    QMediaPlayer* player_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QAudioOutput* audio_ = nullptr;
};

}  // namespace Pelora::Desktop
