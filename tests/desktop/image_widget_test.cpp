// Image widgets with local files: raster pictures fitted and clipped into the rounded background,
// SVG pictures recoloured to the text colour and animated, and sources that fail and are retried.
#include <QFile>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/image_widget.h"
#include "media_support.h"
#include "support/qt_print.h"

namespace Pelora::Desktop {
namespace {

using Testing::bluish;
using Testing::media_fixture_dir;
using Testing::reddish;
using Testing::ScopedMediaRoots;
using Testing::snapshot;
using Testing::wait_until;

const QColor green(0, 255, 0);

Layers::ComputedStyle image_style(const std::string& source, const std::string& fit)
{
    Layers::ComputedStyle s;
    s.fill = "#ff00ff00";
    s.fit = fit;
    s.resolved_source = source;
    return s;
}

class ImageWidgetTest : public ::testing::Test {
protected:
    ImageWidgetTest() : roots_({media_fixture_dir()}) {}

    std::unique_ptr<ImageWidget> make(const Layers::ComputedStyle& s, QSize size)
    {
        auto image = std::make_unique<ImageWidget>(s);
        image->resize(size);
        return image;
    }

    ScopedMediaRoots roots_;
};

TEST_F(ImageWidgetTest, ContainAndAspectFitInsideOverTheBackground)
{
    for (const std::string fit : {"Contain", "Aspect"}) {
        auto image = make(image_style("wide.png", fit), {100, 100});
        ASSERT_FALSE(image->pixmap.isNull()) << fit;
        const QImage shot = snapshot(image.get());
        EXPECT_EQ(shot.pixelColor(50, 10), green) << fit;
        EXPECT_EQ(shot.pixelColor(50, 90), green) << fit;
        EXPECT_TRUE(reddish(shot.pixelColor(20, 50))) << fit;
        EXPECT_TRUE(bluish(shot.pixelColor(80, 50))) << fit;
    }
}

TEST_F(ImageWidgetTest, OtherFitsCoverTheWidgetAndClipTheOverflow)
{
    for (const std::string fit : {"", "Cover"}) {
        auto image = make(image_style("wide.png", fit), {100, 100});
        const QImage shot = snapshot(image.get());
        // The 200x100 picture grows to 200x200; the middle 100 columns show, half red, half blue.
        EXPECT_TRUE(reddish(shot.pixelColor(5, 5))) << fit;
        EXPECT_TRUE(reddish(shot.pixelColor(45, 95))) << fit;
        EXPECT_TRUE(bluish(shot.pixelColor(55, 5))) << fit;
        EXPECT_TRUE(bluish(shot.pixelColor(95, 95))) << fit;
    }
}

TEST_F(ImageWidgetTest, RoundedCornersClipAndOpacityFades)
{
    Layers::ComputedStyle s = image_style("wide.png", "Cover");
    s.radius_top_left = s.radius_top_right = s.radius_bottom_left = s.radius_bottom_right = 30;
    auto image = make(s, {100, 100});
    QImage shot = snapshot(image.get());
    EXPECT_EQ(shot.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(shot.pixelColor(98, 98).alpha(), 0);
    EXPECT_TRUE(reddish(shot.pixelColor(2, 50)));

    image->set_opacity(0.5);
    shot = snapshot(image.get());
    // Half the background, and half the picture over it: three quarters cover.
    EXPECT_NEAR(shot.pixelColor(20, 50).alpha(), 191, 2);
    image->set_opacity(-1);
    shot = snapshot(image.get());
    EXPECT_EQ(shot.pixelColor(20, 50).alpha(), 0);
}

TEST_F(ImageWidgetTest, UnreadableFilesShowOnlyTheBackground)
{
    for (const std::string source : {"truncated.png", "not_a_video.webm", "missing.png", "no/such/dir.svg"}) {
        auto image = make(image_style(source, "Contain"), {60, 40});
        EXPECT_TRUE(image->pixmap.isNull()) << source;
        EXPECT_FALSE(image->renderer().isValid()) << source;
        EXPECT_TRUE(image->natural_size().isEmpty()) << source;
        const QImage shot = snapshot(image.get());
        for (QPoint p : {QPoint(0, 0), QPoint(30, 20), QPoint(59, 39)})
            EXPECT_EQ(shot.pixelColor(p), green) << source;
    }
}

TEST_F(ImageWidgetTest, AFailedSourceIsLookedUpAgainOnTheNextUpdate)
{
    Desktop::set_media_roots({});
    auto image = make(image_style("wide.png", "Contain"), {100, 100});
    EXPECT_TRUE(image->pixmap.isNull());
    image->set_source("wide.png");
    EXPECT_TRUE(image->pixmap.isNull());

    Desktop::set_media_roots({media_fixture_dir()});
    image->set_source("wide.png");
    ASSERT_FALSE(image->pixmap.isNull());
    // A source that is shown is not loaded again.
    const qint64 key = image->pixmap.cacheKey();
    image->set_source("wide.png");
    EXPECT_EQ(image->pixmap.cacheKey(), key);

    image->set_source("");
    EXPECT_TRUE(image->pixmap.isNull());
    EXPECT_EQ(snapshot(image.get()).pixelColor(20, 50), green);
}

TEST_F(ImageWidgetTest, AbsolutePathsNeedNoRoot)
{
    Desktop::set_media_roots({});
    auto image = make(image_style(media_fixture_dir() + "/wide.png", "Contain"), {100, 100});
    EXPECT_EQ(image->natural_size(), QSize(200, 100));
}

TEST_F(ImageWidgetTest, SvgInCapitalsTakesTheTextColour)
{
    Layers::ComputedStyle s = image_style("mark.SVG", "Contain");
    s.text_color = "#ffff0000";
    auto image = make(s, {80, 40});
    ASSERT_TRUE(image->renderer().isValid());
    EXPECT_TRUE(image->pixmap.isNull());
    EXPECT_FALSE(image->is_animated());
    EXPECT_EQ(image->natural_size(), QSize(40, 20));
    EXPECT_TRUE(reddish(snapshot(image.get()).pixelColor(40, 20)));

    s.text_color = "#ff0000ff";
    image->apply_style(s);
    EXPECT_TRUE(bluish(snapshot(image.get()).pixelColor(40, 20)));

    // Another source drops the document; a raster picture takes its place.
    image->set_source("wide.png");
    EXPECT_FALSE(image->renderer().isValid());
    EXPECT_TRUE(image->svg_text().isEmpty());
    EXPECT_EQ(image->natural_size(), QSize(200, 100));
}

TEST_F(ImageWidgetTest, AnimatedSvgMovesFrameByFrameUntilTheSourceChanges)
{
    Layers::ComputedStyle s = image_style("slide.svg", "Contain");
    s.fill.clear();
    s.text_color = "#ffff0000";
    auto image = make(s, {40, 20});
    ASSERT_TRUE(image->is_animated());
    ASSERT_NE(image->frame_timer(), nullptr);
    EXPECT_EQ(image->frame_timer()->interval(), 16);
    EXPECT_TRUE(image->frame_timer()->isActive());

    // The bar starts at the left edge and slides right over one second.
    auto leftmost_red = [&] {
        const QImage shot = snapshot(image.get());
        for (int x = 0; x < shot.width(); ++x)
            if (reddish(shot.pixelColor(x, 10)))
                return x;
        return -1;
    };
    EXPECT_TRUE(wait_until([&] { return leftmost_red() >= 8; }));

    image->set_source("mark.SVG");
    EXPECT_FALSE(image->is_animated());
    EXPECT_EQ(image->frame_timer(), nullptr);
    EXPECT_EQ(leftmost_red(), 0);
}

// Ticks driven by hand, with sleeps that process no events, so no timer tick interferes.
TEST_F(ImageWidgetTest, AFinishedAnimationIsNotParsedAgain)
{
    Layers::ComputedStyle s = image_style("slide_once.svg", "Contain");
    s.fill.clear();
    s.text_color = "#ffff0000";
    auto image = make(s, {40, 20});
    ASSERT_TRUE(image->is_animated());
    int loads = 0;
    QObject::connect(&image->renderer(), &QSvgRenderer::repaintNeeded, [&] { ++loads; });
    QThread::msleep(60);  // past its 50 ms
    image->next_frame();
    snapshot(image.get());  // a new frame is parsed when it is painted
    EXPECT_EQ(loads, 1);
    QThread::msleep(5);
    image->next_frame();
    // The end state: the bar at the right edge, in the text colour.
    const QImage shot = snapshot(image.get());
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(reddish(shot.pixelColor(35, 10)));
    EXPECT_FALSE(reddish(shot.pixelColor(5, 10)));
}

}  // namespace
}  // namespace Pelora::Desktop
