// Video widgets with a real decoder: a one-second VP8 clip (left half red, right half blue)
// played through the multimedia back end, its frames painted, looping, muting, controls and a
// file that is no video.
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/box_widget.h"
#include "desktop/video_widget.h"
#include "media_support.h"
#include "real_input.h"
#include "support/qt_print.h"

namespace Pelora::Desktop {
namespace {

using Testing::bluish;
using Testing::drain_events;
using Testing::media_fixture_dir;
using Testing::reddish;
using Testing::ScopedMediaRoots;
using Testing::snapshot;
using Testing::wait_until;

const QColor green(0, 255, 0);

Layers::ComputedStyle clip_style(const std::string& fit)
{
    Layers::ComputedStyle s;
    s.fill = "#ff00ff00";
    s.fit = fit;
    s.autoplay = true;
    s.muted = true;
    s.resolved_source = "red_blue.webm";
    return s;
}

// Sends one press straight to the widget; answers whether it took it.
bool press(QWidget* widget)
{
    const QPointF at(10, 10);
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

bool playing(const VideoWidget& video)
{
    return video.player() && video.player()->playbackState() == QMediaPlayer::PlayingState;
}

class VideoWidgetTest : public ::testing::Test {
protected:
    VideoWidgetTest() : roots_({media_fixture_dir()}) {}

    std::unique_ptr<VideoWidget> make(const Layers::ComputedStyle& s, QSize size = {160, 240})
    {
        auto video = std::make_unique<VideoWidget>(s);
        video->resize(size);
        return video;
    }

    // Counts the ends of media the player reports from now on.
    static std::shared_ptr<int> count_ends(VideoWidget& video)
    {
        auto ends = std::make_shared<int>(0);
        QObject::connect(video.player(), &QMediaPlayer::mediaStatusChanged, &video,
                         [ends](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia)
                                 ++*ends;
                         });
        return ends;
    }

    ScopedMediaRoots roots_;
};

TEST_F(VideoWidgetTest, NothingPlaysBeforeActivation)
{
    auto video = make(clip_style("Contain"));
    EXPECT_FALSE(video->active);
    EXPECT_EQ(video->player(), nullptr);
    EXPECT_EQ(video->url,
              QUrl::fromLocalFile(QString::fromStdString(media_fixture_dir()) + "/red_blue.webm"));

    Layers::ComputedStyle s = clip_style("Contain");
    s.autoplay = false;
    video->apply_style(s);
    video->set_active(true);
    EXPECT_TRUE(video->active);
    EXPECT_EQ(video->player(), nullptr);
}

TEST_F(VideoWidgetTest, DecodedFramesPaintInsideWithContain)
{
    auto video = make(clip_style("Contain"));
    video->set_active(true);
    ASSERT_NE(video->player(), nullptr);
    ASSERT_TRUE(wait_until([&] { return !video->frame.isNull(); }));
    EXPECT_EQ(video->frame.size(), QSize(160, 120));

    // 160x120 inside 160x240: a band of background above and below.
    const QImage shot = snapshot(video.get());
    EXPECT_EQ(shot.pixelColor(80, 20), green);
    EXPECT_EQ(shot.pixelColor(80, 220), green);
    EXPECT_TRUE(reddish(shot.pixelColor(30, 120)));
    EXPECT_TRUE(bluish(shot.pixelColor(130, 120)));
}

TEST_F(VideoWidgetTest, OtherFitsCoverTheWidget)
{
    for (const std::string fit : {"", "Aspect"}) {
        auto video = make(clip_style(fit));
        video->set_active(true);
        ASSERT_TRUE(wait_until([&] { return !video->frame.isNull(); })) << fit;
        // 160x120 grows to 320x240; the middle half shows, red on the left, blue on the right.
        const QImage shot = snapshot(video.get());
        EXPECT_TRUE(reddish(shot.pixelColor(10, 10))) << fit;
        EXPECT_TRUE(reddish(shot.pixelColor(70, 230))) << fit;
        EXPECT_TRUE(bluish(shot.pixelColor(90, 10))) << fit;
        EXPECT_TRUE(bluish(shot.pixelColor(150, 230))) << fit;
    }
}

TEST_F(VideoWidgetTest, MutedFollowsTheStyle)
{
    auto video = make(clip_style("Contain"));
    video->set_active(true);
    ASSERT_NE(video->audio_output(), nullptr);
    EXPECT_TRUE(video->audio_output()->isMuted());
    Layers::ComputedStyle s = clip_style("Contain");
    s.muted = false;
    video->apply_style(s);
    EXPECT_FALSE(video->audio_output()->isMuted());
    s.muted = true;
    video->apply_style(s);
    EXPECT_TRUE(video->audio_output()->isMuted());
}

TEST_F(VideoWidgetTest, AnActiveLoopingVideoStartsOverAtItsEnd)
{
    Layers::ComputedStyle s = clip_style("Contain");
    s.loop = true;
    auto video = make(s);
    video->set_active(true);
    auto ends = count_ends(*video);
    ASSERT_TRUE(wait_until([&] { return *ends >= 1; }));
    ASSERT_TRUE(wait_until([&] { return playing(*video); }));
    EXPECT_TRUE(video->source_set);
    ASSERT_TRUE(wait_until([&] { return *ends >= 2; }));
    ASSERT_TRUE(wait_until([&] { return playing(*video); }));
}

TEST_F(VideoWidgetTest, WithoutLoopOrActivationTheEndStops)
{
    struct Case {
        const char* name;
        bool loop;
        bool activate;
    };
    for (const Case c : {Case{"no loop", false, true}, Case{"looping but inactive", true, false}}) {
        Layers::ComputedStyle s = clip_style("Contain");
        s.loop = c.loop;
        s.controls = true;
        auto video = make(s);
        if (c.activate)
            video->set_active(true);
        else
            Input::mouse_click(video.get(), {10, 10});  // controls play without activation
        ASSERT_TRUE(playing(*video)) << c.name;
        auto ends = count_ends(*video);
        ASSERT_TRUE(wait_until([&] { return *ends >= 1; })) << c.name;
        drain_events();  // a restart would be posted with no delay
        EXPECT_FALSE(playing(*video)) << c.name;
        EXPECT_FALSE(video->frame.isNull()) << c.name;
    }
}

TEST_F(VideoWidgetTest, ControlsPauseAndPlayOnPress)
{
    Layers::ComputedStyle s = clip_style("Contain");
    s.controls = true;
    s.autoplay = false;
    s.loop = true;
    auto video = make(s);
    EXPECT_TRUE(press(video.get()));
    ASSERT_TRUE(playing(*video));
    EXPECT_TRUE(press(video.get()));
    EXPECT_EQ(video->player()->playbackState(), QMediaPlayer::PausedState);
    EXPECT_TRUE(press(video.get()));
    EXPECT_TRUE(playing(*video));
}

// Dropping or re-sourcing a video whose media is still loading must not stop its player at once
// (Qt's multimedia back end can deadlock then): the player outlives the widget until loading has
// ended, and a new source waits for the old one to load.
TEST_F(VideoWidgetTest, APlayerStillLoadingIsReleasedOnlyOnceLoaded)
{
    for (int round = 0; round < 5; ++round) {
        Layers::ComputedStyle s = clip_style("Contain");
        auto video = make(s, {60, 40});
        video->set_active(true);
        QPointer<QMediaPlayer> player = video->player();
        ASSERT_TRUE(player);
        if (player->mediaStatus() != QMediaPlayer::LoadingMedia)
            continue;
        video->set_source("slide.svg");  // a new source while the first still loads
        EXPECT_EQ(video->player()->source().fileName(), "red_blue.webm");
        video.reset();
        ASSERT_TRUE(player) << "a loading player must survive its widget";
        EXPECT_EQ(player->parent(), QCoreApplication::instance());
        ASSERT_TRUE(wait_until([&] { return player.isNull(); }));
        return;
    }
    GTEST_SKIP() << "the media never stayed in loading long enough to check";
}

TEST_F(VideoWidgetTest, PressesReachTheParentOnlyWithoutControls)
{
    for (const bool controls : {false, true}) {
        VBoxWidget parent;
        int clicks = 0;
        parent.click_handler = [&] { ++clicks; };
        auto* layout = new QVBoxLayout(&parent);
        Layers::ComputedStyle s = clip_style("Contain");
        s.controls = controls;
        s.autoplay = false;
        auto* video = new VideoWidget(s);
        layout->addWidget(video);
        parent.resize(200, 200);
        parent.show();
        drain_events();
        Input::mouse_click(video, {20, 20});
        EXPECT_EQ(clicks, controls ? 0 : 1) << controls;
        EXPECT_EQ(playing(*video), controls) << controls;
    }
}

TEST_F(VideoWidgetTest, AFileThatIsNoVideoShowsTheBackground)
{
    Layers::ComputedStyle s = clip_style("Contain");
    s.resolved_source = "not_a_video.webm";
    auto video = make(s, {60, 40});
    video->set_active(true);
    ASSERT_NE(video->player(), nullptr);
    ASSERT_TRUE(wait_until([&] { return video->player()->error() != QMediaPlayer::NoError; }));
    drain_events();
    EXPECT_FALSE(playing(*video));
    EXPECT_TRUE(video->frame.isNull());
    EXPECT_EQ(snapshot(video.get()).pixelColor(30, 20), green);
}

TEST_F(VideoWidgetTest, ANewSourceStopsAndAnActiveWidgetPlaysIt)
{
    auto video = make(clip_style("Contain"));
    video->set_active(true);
    ASSERT_TRUE(wait_until([&] { return !video->frame.isNull(); }));

    // The first frame can arrive while the back end still reports the clip as loading; then the
    // player is stopped, and the new source taken, only once that load has ended.
    video->set_source("missing.webm");
    EXPECT_TRUE(video->url.isEmpty());
    EXPECT_TRUE(video->frame.isNull());
    EXPECT_FALSE(video->source_set);
    ASSERT_TRUE(wait_until([&] { return video->player()->playbackState() == QMediaPlayer::StoppedState; }));

    video->set_source("red_blue.webm");
    ASSERT_TRUE(wait_until([&] { return video->source_set && playing(*video); }));
    ASSERT_TRUE(wait_until([&] { return !video->frame.isNull(); }));

    video->set_active(false);
    EXPECT_EQ(video->player()->playbackState(), QMediaPlayer::PausedState);
}

TEST_F(VideoWidgetTest, RemoteAddressesAreTakenAsGiven)
{
    Layers::ComputedStyle s = clip_style("Contain");
    s.resolved_source = "https://media.pelora.example/clips/intro%20one.webm";
    auto video = make(s);
    EXPECT_EQ(video->url, QUrl(QStringLiteral("https://media.pelora.example/clips/intro%20one.webm")));
    EXPECT_EQ(video->player(), nullptr);
}

}  // namespace
}  // namespace Pelora::Desktop
