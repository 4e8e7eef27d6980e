// Media roots, the fitted rectangle and the sizing rules shared by image and video widgets.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/image_widget.h"
#include "desktop/video_widget.h"
#include "media_support.h"
#include "support/qt_print.h"

namespace Pelora::Desktop {
namespace {

using Testing::media_fixture_dir;
using Testing::ScopedMediaRoots;

// The roots are searched in the order given, and the first regular file wins: mark.SVG is taken
// from the temporary directory although the fixture directory has one too. An absolute path is
// answered as it stands if the file exists, and an empty or unknown source gives an empty string.
TEST(MediaRoots, RelativeSourcesResolveUnderTheFirstRootHoldingAFile)
{
    QTemporaryDir first;
    ASSERT_TRUE(first.isValid());
    // A directory is no media file: the search goes on to the next root.
    QDir(first.path()).mkdir("wide.png");
    QFile own(first.path() + "/own.png");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("x");
    own.close();
    // Opening for writing already creates the file. It stays at zero bytes, so the match rests on
    // its existence and not on readable picture data.
    QFile shadow(first.path() + "/mark.SVG");
    ASSERT_TRUE(shadow.open(QIODevice::WriteOnly));
    shadow.close();

    const QString fixtures = QString::fromStdString(media_fixture_dir());
    ScopedMediaRoots roots({first.path().toStdString(), media_fixture_dir()});

    struct Case {
        std::string text;
        QString expected;
    };
    const Case cases[] = {
        {"", {}},
        {"own.png", first.path() + "/own.png"},
        {"wide.png", fixtures + "/wide.png"},
        {"mark.SVG", first.path() + "/mark.SVG"},
        {"missing.png", {}},
        {(fixtures + "/wide.png").toStdString(), fixtures + "/wide.png"},
        {(fixtures + "/absent.png").toStdString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve_media_path(c.text), c.expected) << c.text;
}

TEST(MediaRoots, NoRootsFindNoRelativeSource)
{
    // The fixture directory does hold wide.png, so the empty answer comes from having no roots and
    // not from a missing file.
    ScopedMediaRoots roots({});
    EXPECT_TRUE(media_roots().empty());
    EXPECT_EQ(resolve_media_path("wide.png"), QString());
}

// Both modes keep the shape and centre the result; contain takes the smaller of the two scales,
// cover the larger. For 100x200 in 300x100 the scales are 3 and 0.5: contain gives 50x100 at x =
// (300 - 50) / 2 = 125, cover gives 300x600 at y = (100 - 600) / 2 = -250. Small pictures are
// scaled up as well, and an empty natural size yields an empty rectangle.
TEST(MediaFit, ContainFitsInsideAndCoverFillsTheArea)
{
    struct Case {
        QSize natural, area;
        bool contain;
        QRectF expected;
    };
    const Case cases[] = {
        {{200, 100}, {100, 100}, true, {0, 25, 100, 50}},
        {{200, 100}, {100, 100}, false, {-50, 0, 200, 100}},
        {{100, 200}, {300, 100}, true, {125, 0, 50, 100}},
        {{100, 200}, {300, 100}, false, {0, -250, 300, 600}},
        {{50, 50}, {200, 100}, true, {50, 0, 100, 100}},
        {{0, 0}, {200, 100}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitted_rect(c.natural, c.area, c.contain), c.expected)
            << c.natural.width() << "x" << c.natural.height();
}

// GoogleTest builds a new fixture object for each test, so the roots are in place before a widget
// is made and are emptied again once the test body has ended.
class MediaSizing : public ::testing::Test {
protected:
    MediaSizing() : roots_({media_fixture_dir()}) {}

    // An image of the 200x100 fixture picture.
    std::unique_ptr<ImageWidget> picture(const Layers::ComputedStyle& base = {})
    {
        // Works on a copy, so the caller's style keeps its empty source. The sizing calls that use
        // that style later must therefore take the shape from the picture the widget has loaded.
        Layers::ComputedStyle s = base;
        s.resolved_source = "wide.png";
        auto image = std::make_unique<ImageWidget>(s);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(image->natural_size(), QSize(200, 100));
        return image;
    }

    ScopedMediaRoots roots_;
};

TEST_F(MediaSizing, AspectRatioAsksForHeightFromWidthInALayout)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    Layers::ComputedStyle s;
    s.aspect_ratio = 2;
    auto image = picture(s);
    apply_media_size(image.get(), s);
    EXPECT_TRUE(image->hasHeightForWidth());
    EXPECT_TRUE(image->sizePolicy().hasHeightForWidth());
    // The height is the width divided by the ratio: 400 / 2 = 200.
    EXPECT_EQ(image->heightForWidth(400), 200);
    EXPECT_EQ(image->heightForWidth(3), 2);  // 1.5 rounds up
    EXPECT_EQ(image->minimumWidth(), 0);
    EXPECT_EQ(image->maximumHeight(), QWIDGETSIZE_MAX);

    // The layout makes the host the widget's parent, which then deletes it; release() gives up
    // ownership so that it is not deleted twice. It also leaves `image` null, hence the lookup
    // through the host below.
    layout->addWidget(image.release());
    // The stretch takes the remaining 400 of the 600 pixels, so the image is left with the height
    // it asks for.
    layout->addStretch(1);
    host.resize(400, 600);
    // The host is never shown, so the layout is run by hand here.
    layout->activate();
    auto* laid = host.findChild<ImageWidget*>();
    EXPECT_EQ(laid->geometry(), QRect(0, 0, 400, 200));
}

TEST_F(MediaSizing, SizesFollowAspectFitOrTheFixedSizes)
{
    // A width or height of 0 means unset: that side gets a minimum of 0 and no upper limit. A
    // ratio wins over the fit and ignores the height, as the 40 in the first row shows. The
    // derived width in the third row comes from the unrounded height: 50.4 * 2 = 100.8 gives 101,
    // where the rounded 50 would give 100.
    struct Case {
        const char* name;
        double aspect, width, height;
        std::string fit;
        QSize minimum, maximum;
    };
    const int max = QWIDGETSIZE_MAX;
    const Case cases[] = {
        {"ratio with a width rounds it", 2, 300.5, 40, "Contain", {301, 0}, {301, max}},
        {"aspect fit derives the height", 0, 300, 0, "Aspect", {300, 150}, {300, 150}},
        {"aspect fit derives the width", 0, 0, 50.4, "Aspect", {101, 50}, {101, 50}},
        {"aspect fit with both sides keeps them", 0, 120.6, 80.2, "Aspect", {121, 80}, {121, 80}},
        {"aspect fit without sides stays free", 0, 0, 0, "Aspect", {0, 0}, {max, max}},
        {"other fits truncate", 0, 100.7, 50.9, "Cover", {100, 50}, {100, 50}},
        {"other fits leave unset sides free", 0, 0, 70, "Contain", {0, 70}, {max, 70}},
    };
    for (const Case& c : cases) {
        Layers::ComputedStyle s;
        s.aspect_ratio = c.aspect;
        s.width = c.width;
        s.height = c.height;
        s.fit = c.fit;
        auto image = picture(s);
        apply_media_size(image.get(), s);
        EXPECT_EQ(image->minimumSize(), c.minimum) << c.name;
        EXPECT_EQ(image->maximumSize(), c.maximum) << c.name;
        EXPECT_EQ(image->hasHeightForWidth(), c.aspect > 0) << c.name;
    }
}

// Sizing is applied again to a live widget, so the second call has to clear what the first one
// set, both in the widget and in its size policy.
TEST_F(MediaSizing, DroppingTheRatioEndsHeightForWidth)
{
    Layers::ComputedStyle s;
    s.aspect_ratio = 1.5;
    auto image = picture(s);
    apply_media_size(image.get(), s);
    // 100 / 1.5 = 66.7, rounded to 67.
    EXPECT_EQ(image->heightForWidth(100), 67);
    s.aspect_ratio = 0;
    s.height = 30;
    apply_media_size(image.get(), s);
    EXPECT_FALSE(image->hasHeightForWidth());
    EXPECT_FALSE(image->sizePolicy().hasHeightForWidth());
    // -1 is Qt's answer for a widget whose height does not depend on its width.
    EXPECT_EQ(image->heightForWidth(100), -1);
    EXPECT_EQ(image->maximumHeight(), 30);
}

// An image of the 2:1 picture would get a height of 160 from this width. The video's natural size
// is empty, so there is no shape to use and the height stays free.
TEST_F(MediaSizing, VideosNeverTakeTheAspectRule)
{
    Layers::ComputedStyle s;
    s.resolved_source = "red_blue.webm";
    s.fit = "Aspect";
    s.width = 320;
    VideoWidget video(s);
    EXPECT_TRUE(video.natural_size().isEmpty());
    apply_media_size(&video, s);
    EXPECT_EQ(video.minimumSize(), QSize(320, 0));
    EXPECT_EQ(video.maximumSize(), QSize(320, QWIDGETSIZE_MAX));
}

}  // namespace
}  // namespace Pelora::Desktop
