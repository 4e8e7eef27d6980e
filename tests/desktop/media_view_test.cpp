// Image and video nodes in the view over a real model: creation, sizing, updates in place,
// opacity, and the one video that plays, chosen by its distance from the viewport's centre.
#include <QMediaPlayer>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "desktop/image_widget.h"
#include "desktop/video_widget.h"
#include "media_support.h"
#include "support/qt_print.h"
#include "view_support.h"

namespace Pelora::Desktop {
namespace {

using Testing::bluish;
using Testing::LoadedView;
using Testing::media_fixture_dir;
using Testing::reddish;
using Testing::ScopedMediaRoots;
using Testing::wait_until;

bool playing(const VideoWidget* video)
{
    return video->player() && video->player()->playbackState() == QMediaPlayer::PlayingState;
}

class MediaView : public ::testing::Test {
protected:
    MediaView() : roots_({media_fixture_dir()}) {}

    ScopedMediaRoots roots_;
};

TEST_F(MediaView, ImageAndVideoNodesGetSizedMediaWidgets)
{
    LoadedView v("../media/view");
    ASSERT_TRUE(v.loaded);
    auto* picture = qobject_cast<ImageWidget*>(v.node("Picture").as<MediaWidget>());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(v.widget("Picture"), picture);
    EXPECT_EQ(picture->objectName(), QStringLiteral("Picture"));
    // Fit "Aspect" with a width of 100 and a 200x100 picture.
    EXPECT_EQ(picture->size(), QSize(100, 50));
    const QImage shot = v.grab();
    const QRect at = v.geometry("Picture");
    EXPECT_TRUE(reddish(shot.pixelColor(at.left() + 20, at.center().y())));
    EXPECT_TRUE(bluish(shot.pixelColor(at.right() - 20, at.center().y())));

    ASSERT_EQ(v.view->videos().size(), 2u);
    EXPECT_EQ(v.view->videos()[0], v.node("Reel/First").as<MediaWidget>());
    EXPECT_EQ(v.view->videos()[1], v.node("Reel/Second").as<MediaWidget>());
    EXPECT_TRUE(v.view->videos()[0]->loop);
    EXPECT_TRUE(v.view->videos()[0]->autoplay);

    // The faded parent's opacity reaches the picture inside it.
    EXPECT_EQ(v.node("Faded/Mark").as<MediaWidget>()->opacity, 0.5);

    // With videos, the widgets are deleted with the view at exit, so their players stop in order.
    EXPECT_FALSE(v.view->leave_widgets_at_exit());
    EXPECT_TRUE(v.root->isVisible());
}

TEST_F(MediaView, UpdatesChangeTheSourceOfTheSameWidget)
{
    LoadedView v("../media/view");
    auto* picture = qobject_cast<ImageWidget*>(v.node("Picture").as<MediaWidget>());
    ASSERT_NE(picture, nullptr);

    v.model.set_source("App/Picture", "mark.SVG");
    v.render();
    EXPECT_EQ(v.node("Picture").as<MediaWidget>(), picture);
    EXPECT_TRUE(picture->renderer().isValid());
    // The 40x20 drawing keeps the 2:1 shape at the set width.
    EXPECT_EQ(picture->size(), QSize(100, 50));

    v.model.set_source("App/Picture", "absent.png");
    v.render();
    EXPECT_TRUE(picture->pixmap.isNull());
    EXPECT_FALSE(picture->renderer().isValid());
    // Without a picture there is no shape to take the height from.
    EXPECT_EQ(picture->minimumSize(), QSize(100, 0));
    EXPECT_EQ(picture->maximumSize(), QSize(100, QWIDGETSIZE_MAX));
}

TEST_F(MediaView, OnlyTheVideoNearestTheViewportCentrePlays)
{
    LoadedView v("../media/view");
    ASSERT_EQ(v.view->videos().size(), 2u);
    VideoWidget* first = v.view->videos()[0];
    VideoWidget* second = v.view->videos()[1];
    ASSERT_TRUE(wait_until([&] { return first->active && playing(first); }));
    EXPECT_FALSE(second->active);
    EXPECT_EQ(second->player(), nullptr);

    auto* area = v.widget("Reel")->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_EQ(bar->maximum(), 500);
    bar->setValue(bar->maximum());
    ASSERT_TRUE(wait_until([&] { return second->active && playing(second); }));
    EXPECT_FALSE(first->active);
    EXPECT_EQ(first->player()->playbackState(), QMediaPlayer::PausedState);
    ASSERT_TRUE(wait_until([&] { return !second->frame.isNull(); }));

    bar->setValue(0);
    ASSERT_TRUE(wait_until([&] { return first->active && playing(first); }));
    EXPECT_FALSE(second->active);
    EXPECT_EQ(second->player()->playbackState(), QMediaPlayer::PausedState);
}

TEST_F(MediaView, NoVisibleVideoLeavesAllInactiveAndRemovedVideosLeaveTheList)
{
    LoadedView v("../media/view");
    VideoWidget* first = v.view->videos()[0];
    ASSERT_TRUE(wait_until([&] { return first->active; }));

    v.root->hide();
    v.view->schedule_video_check();
    ASSERT_TRUE(wait_until([&] { return !first->active; }));
    EXPECT_FALSE(v.view->videos()[1]->active);

    v.root->show();
    v.model.hide("App/Reel/First");
    v.render();
    ASSERT_TRUE(wait_until([&] { return v.view->videos().size() == 1; }));
    VideoWidget* second = v.view->videos()[0];
    EXPECT_EQ(second, v.node("Reel/Second").as<MediaWidget>());
    // Now the only video, near enough to the centre once the gap above it is all that is left.
    ASSERT_TRUE(wait_until([&] { return second->active && playing(second); }));
}

}  // namespace
}  // namespace Pelora::Desktop
