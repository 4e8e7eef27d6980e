// The frame player's kept frames: pixels painted from them are the pixels a fresh parse paints,
// a looping animation parses each of its frames once, and what is kept stays within its bound.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

#include <memory>
#include <vector>

#include "support/qt_print.h"
#include "svg/document.h"
#include "svg/frame_player.h"
#include "svg/recolor.h"

namespace Pelora::Desktop {
namespace {

QString fixture_text(const char* name)
{
    QFile file(QString::fromStdString(std::string(PELORA_FIXTURES) + "/svg/" + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// A widget that paints nothing but its player's frame, into a target rectangle at an opacity.
class PlayerWidget : public QWidget {
public:
    PlayerWidget() : player(this) { resize(64, 64); }

    SvgFramePlayer player;
    QRectF target{0, 0, 48, 48};
    double opacity = 1.0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity);
        player.paint(painter, target);
    }
};

QImage snapshot(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// What the renderer paints straight onto the widget's surface for the same document.
QImage direct(const QString& frame, const std::string& color, QSize size, const QRectF& target,
              double opacity)
{
    QSvgRenderer renderer(recolor_svg(frame, color));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    renderer.render(&painter, target);
    return image;
}

TEST(SvgFramePlayer, KeptPixelsAreThePixelsOfAFreshRender)
{
    struct Case {
        const char* name;
        QRectF target;
        double opacity;
    };
    const Case cases[] = {
        {"whole pixels", QRectF(0, 0, 48, 48), 1.0},
        {"sub-pixel place and size", QRectF(2.5, 3.25, 40.5, 30.75), 1.0},
        // Overlapping parts of the drawing fade one by one, as the renderer fades them.
        {"half opacity", QRectF(4, 4, 48, 48), 0.5},
    };
    const QString text = fixture_text("spinner_smil.svg");
    for (const Case& c : cases) {
        PlayerWidget widget;
        widget.target = c.target;
        widget.opacity = c.opacity;
        widget.player.set_svg(text);
        widget.player.set_color("#ff3060c0");
        widget.player.show_moment(400);
        const QString frame = QString::fromStdString(AnimatedSvg(text.toStdString()).render_at(400));
        const QImage expected = direct(frame, "#ff3060c0", widget.size(), c.target, c.opacity);

        const QImage first = snapshot(widget);
        EXPECT_EQ(widget.player.kept_frames(), 1u) << c.name;
        const QImage again = snapshot(widget);
        EXPECT_EQ(widget.player.kept_frames(), 1u) << c.name;
        EXPECT_EQ(first, expected) << c.name;
        EXPECT_EQ(again, expected) << c.name;
    }
}

TEST(SvgFramePlayer, ALoopingAnimationParsesEachFrameOnce)
{
    // "grow" widens a bar over 2 s and starts again: 125 frames of 16 ms, all different.
    PlayerWidget widget;
    widget.player.set_svg(fixture_text("grow.svg"));
    widget.player.set_color("");
    QSignalSpy loads(&widget.player.renderer(), &QSvgRenderer::repaintNeeded);
    constexpr int frames = 125;
    std::vector<QImage> first_loop;
    for (int i = 1; i <= frames; ++i) {
        widget.player.show_moment(i * 16.0);
        first_loop.push_back(snapshot(widget));
    }
    EXPECT_EQ(loads.count(), frames);
    EXPECT_NE(first_loop.front(), first_loop[frames / 2]);

    for (int i = 1; i <= frames; ++i) {
        widget.player.show_moment(2000 + i * 16.0);
        ASSERT_EQ(snapshot(widget), first_loop[i - 1]) << "frame " << i;
    }
    EXPECT_EQ(loads.count(), frames);  // the second loop painted kept pixels only
    EXPECT_EQ(widget.player.kept_frames(), static_cast<std::size_t>(frames));
}

TEST(SvgFramePlayer, KeptFramesStayWithinTheLimitOldestDroppedFirst)
{
    PlayerWidget widget;
    widget.player.set_svg(fixture_text("grow.svg"));
    widget.player.set_color("");
    // Room for three 48x48 frames and their keys.
    const std::size_t limit = 3 * (48 * 48 * 4) + 3 * 1024;
    widget.player.set_kept_limit(limit);
    QSignalSpy loads(&widget.player.renderer(), &QSvgRenderer::repaintNeeded);
    for (int i = 1; i <= 6; ++i) {
        widget.player.show_moment(i * 16.0);
        snapshot(widget);
        EXPECT_LE(widget.player.kept_bytes(), limit);
    }
    EXPECT_EQ(widget.player.kept_frames(), 3u);
    EXPECT_EQ(loads.count(), 6);
    // Frames 4 and 5 are still kept; frame 1 was the first to go.
    for (int kept : {5, 4}) {
        widget.player.show_moment(kept * 16.0);
        snapshot(widget);
    }
    EXPECT_EQ(loads.count(), 6);
    widget.player.show_moment(1 * 16.0);
    snapshot(widget);
    EXPECT_EQ(loads.count(), 7);
}

TEST(SvgFramePlayer, ATickParsesNothingUntilTheFrameIsPainted)
{
    PlayerWidget widget;
    widget.player.set_svg(fixture_text("grow.svg"));
    widget.player.set_color("");
    QSignalSpy loads(&widget.player.renderer(), &QSvgRenderer::repaintNeeded);
    // Frames that are never painted (an icon scrolled out of sight) are never parsed.
    for (int i = 1; i <= 10; ++i)
        widget.player.show_moment(i * 16.0);
    EXPECT_EQ(loads.count(), 0);
    const QImage shown = snapshot(widget);
    EXPECT_EQ(loads.count(), 1);
    const QString frame =
        QString::fromStdString(AnimatedSvg(fixture_text("grow.svg").toStdString()).render_at(160));
    EXPECT_EQ(shown, direct(frame, "", widget.size(), widget.target, 1.0));
}

TEST(SvgFramePlayer, ExplicitRendersLoadEvenWhenTheFrameIsKept)
{
    PlayerWidget widget;
    widget.player.set_svg(fixture_text("corner.svg"));
    widget.player.set_color("#ff00ff00");
    QSignalSpy loads(&widget.player.renderer(), &QSvgRenderer::repaintNeeded);
    widget.player.render_frame();
    snapshot(widget);
    widget.player.render_frame();
    snapshot(widget);
    EXPECT_EQ(loads.count(), 2);
    EXPECT_EQ(widget.player.kept_frames(), 1u);
    // A new colour is a new frame to keep.
    widget.player.set_color("#ffff0000");
    widget.player.render_frame();
    snapshot(widget);
    EXPECT_EQ(widget.player.kept_frames(), 2u);
}

}  // namespace
}  // namespace Pelora::Desktop
