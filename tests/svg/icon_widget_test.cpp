/*
 * Checks how the icon widget loads a named SVG from the fixture directory and paints it with its
 * fit, rotation, opacity, colour and animation. Most tests build it with make_icon, change it
 * through its setters and sample pixels of an offscreen image, which needs no visible window.
 * Loads are counted through the renderer's repaintNeeded signal, while paint events and real
 * clicks need the host window shown and exposed. The fixture owns the host widget, and the icons
 * live and die with it as its children.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

#include "support/qt_print.h"
#include "svg/icon_files.h"
#include "svg/icon_widget.h"

namespace Pelora::Desktop {
namespace {

class IconWidgetTest : public ::testing::Test {
protected:
    void SetUp() override { set_icon_search_dirs({std::string(PELORA_FIXTURES) + "/svg"}); }
    void TearDown() override { set_icon_search_dirs({}); }

    // Replacing the host deletes the previous one with its children, so an icon from an earlier
    // call must not be used after a second call. The empty colour keeps the red and green of the
    // fixture files, which the pixel checks rely on.
    IconWidget* make_icon(const std::string& name, QSize size)
    {
        host_ = std::make_unique<QWidget>();
        auto* icon = new IconWidget(name, host_.get());
        icon->set_color("");
        icon->setGeometry(QRect(QPoint(0, 0), size));
        return icon;
    }

    std::unique_ptr<QWidget> host_;
};

// What the icon itself paints, on a transparent image: grab() would add the window background.
QImage snapshot(IconWidget* icon)
{
    QImage image(icon->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    icon->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Renders the whole icon again on each call; take one snapshot when several pixels of the same
// state are compared.
QRgb pixel(IconWidget* icon, int x, int y)
{
    return snapshot(icon).pixel(x, y);
}

constexpr QRgb red = 0xffff0000;
constexpr QRgb green = 0xff00ff00;

TEST_F(IconWidgetTest, FitContainDrawsCentredInside)
{
    // The square drawing becomes 50x50 and spans x = 25 to 75, so x = 10 and x = 90 lie in the
    // empty margins. Its corner is a quarter of the side, 12.5 pixels, and ends at x = 37.5: 28 is
    // green and 40 is red.
    IconWidget* icon = make_icon("corner", {100, 50});
    icon->set_fit("Contain");
    const QImage image = snapshot(icon);
    EXPECT_EQ(qAlpha(image.pixel(10, 25)), 0);
    EXPECT_EQ(qAlpha(image.pixel(90, 25)), 0);
    EXPECT_EQ(image.pixel(60, 40), red);
    EXPECT_EQ(image.pixel(28, 3), green);  // the corner at the drawn square's top left (25, 0)
    EXPECT_EQ(image.pixel(40, 3), red);
    icon->set_fit("Aspect");
    EXPECT_EQ(qAlpha(pixel(icon, 10, 25)), 0);
}

TEST_F(IconWidgetTest, OtherFitFillsAndClips)
{
    IconWidget* icon = make_icon("corner", {100, 50});
    // A fit that is neither empty nor one of the containing names scales to the longer side. The
    // corner then covers y = -25 to 0, so even (20, 1) is red; a stretched drawing would be green
    // there.
    icon->set_fit("Cover");
    const QImage image = snapshot(icon);
    // Drawn 100x100 from y = -25: the corner (the top quarter's left part) lies above the widget.
    for (const QPoint p : {QPoint(3, 3), QPoint(20, 1), QPoint(97, 48), QPoint(50, 25)})
        EXPECT_EQ(image.pixel(p), red) << p.x() << "," << p.y();
}

TEST_F(IconWidgetTest, EmptyFitStretches)
{
    // No fit is set, so this also pins the default. The point (28, 3) tells it from Contain, where
    // the same pixel is green.
    IconWidget* icon = make_icon("corner", {100, 50});
    const QImage image = snapshot(icon);
    EXPECT_EQ(image.pixel(3, 3), green);
    EXPECT_EQ(image.pixel(22, 10), green);  // the corner is 25x12.5 once stretched
    EXPECT_EQ(image.pixel(28, 3), red);
    EXPECT_EQ(image.pixel(3, 15), red);
    EXPECT_EQ(image.pixel(97, 48), red);
}

TEST_F(IconWidgetTest, RotationAndOpacity)
{
    IconWidget* icon = make_icon("corner", {60, 60});
    // Half a turn about the centre carries the 15 pixel corner from the top left to the bottom
    // right, over 45 to 60 on both axes.
    icon->set_rotation(180);
    const QImage turned = snapshot(icon);
    EXPECT_EQ(turned.pixel(56, 56), green);
    EXPECT_EQ(turned.pixel(3, 3), red);
    icon->set_rotation(0);
    icon->set_opacity(0.5);
    // Half of 255 is 127.5, so the tolerance allows for rounding in the blending.
    EXPECT_NEAR(qAlpha(pixel(icon, 30, 30)), 128, 2);
}

TEST_F(IconWidgetTest, ColourRewritesTheFills)
{
    IconWidget* icon = make_icon("corner", {24, 24});
    // The colour is written with alpha first, so this is opaque blue. Both sampled points turn
    // blue, the second of them in the 6 pixel corner that was green.
    icon->set_color("#ff0000ff");
    EXPECT_EQ(pixel(icon, 12, 12), 0xff0000ff);
    EXPECT_EQ(pixel(icon, 2, 2), 0xff0000ff);
}

TEST_F(IconWidgetTest, MissingIconPaintsNothing)
{
    IconWidget* icon = make_icon("no-such-icon", {20, 20});
    EXPECT_TRUE(icon->svg_text().isEmpty());
    EXPECT_FALSE(icon->renderer().isValid());
    EXPECT_FALSE(icon->is_animated());
    EXPECT_EQ(qAlpha(pixel(icon, 10, 10)), 0);
}

TEST_F(IconWidgetTest, SizeFromOneSideAndTheIconsAspect)
{
    IconWidget* icon = make_icon("wide", {10, 10});
    // Zero means the side is not given. The icon is twice as wide as high, so 48 wide gives 24
    // high, and below 6 high gives 12 wide.
    apply_icon_size(icon, 48, 0);
    EXPECT_EQ(icon->minimumSize(), QSize(48, 24));
    EXPECT_EQ(icon->maximumSize(), QSize(48, 24));
    apply_icon_size(icon, 0, 6);
    EXPECT_EQ(icon->maximumSize(), QSize(12, 6));
    // With neither side given the limits return to Qt's defaults, 16777215 being the largest size
    // a widget may have. This must undo the fixed size set just before.
    apply_icon_size(icon, 0, 0);
    EXPECT_EQ(icon->minimumSize(), QSize(0, 0));
    EXPECT_EQ(icon->maximumSize(), QSize(16777215, 16777215));
    // With both sides given the aspect is ignored: 30.4 rounds to 30 and 9.5 to 10.
    apply_icon_size(icon, 30.4, 9.5);
    EXPECT_EQ(icon->maximumSize(), QSize(30, 10));
    // Such a value does not fit an int, and converting it unchecked would be undefined, so the
    // result has to be clamped to the widget limit.
    apply_icon_size(icon, 1e300, 0);
    EXPECT_EQ(icon->maximumWidth(), 16777215);

    // Without a valid document nothing is derived.
    IconWidget* missing = make_icon("no-such-icon", {10, 10});
    // The width is still applied, while the height keeps its default maximum because there is no
    // aspect to derive it from.
    apply_icon_size(missing, 48, 0);
    EXPECT_EQ(missing->maximumSize(), QSize(48, 16777215));
}

TEST_F(IconWidgetTest, SameColourRendersAgainButSameLookRepaintsOnce)
{
    IconWidget* icon = make_icon("corner", {24, 24});
    // Connected after make_icon, so the loads done while building the icon are not counted.
    QSignalSpy loads(&icon->renderer(), &QSvgRenderer::repaintNeeded);
    icon->set_color("#fff");
    icon->set_color("#fff");
    EXPECT_EQ(loads.count(), 2);

    host_->show();
    // A hidden widget gets no paint events, so counting starts once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    int paints = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            // Returning false lets the event go on to the icon, which still paints.
            return false;
        }
    } counter(&paints);
    icon->installEventFilter(&counter);
    // update() merely queues a paint and merges repeated requests, so the event loop must run
    // before the count means anything.
    const auto settle = [] { QTest::qWait(50); };
    settle();
    paints = 0;
    icon->set_fit("Contain");
    settle();
    EXPECT_EQ(paints, 1);
    // These three values equal the ones already held, so none of them may cause a repaint.
    icon->set_fit("Contain");
    icon->set_rotation(0);
    icon->set_opacity(1.0);
    settle();
    EXPECT_EQ(paints, 1);
    icon->set_rotation(std::nan(""));
    settle();
    EXPECT_EQ(paints, 2);
    icon->set_rotation(std::nan(""));  // NaN never equals the stored value
    settle();
    EXPECT_EQ(paints, 3);
    icon->removeEventFilter(&counter);
}

TEST_F(IconWidgetTest, AnimatedIconChangesOverTime)
{
    IconWidget* icon = make_icon("grow", {48, 48});
    ASSERT_TRUE(icon->is_animated());
    ASSERT_NE(icon->frame_timer(), nullptr);
    // The timer runs although the host was never shown.
    EXPECT_TRUE(icon->frame_timer()->isActive());
    EXPECT_EQ(icon->frame_timer()->interval(), 16);
    const QImage before = icon->grab().toImage();
    // qWait keeps processing events, so timer ticks arrive during the wait; a plain sleep would
    // leave both images alike.
    QTest::qWait(300);
    const QImage after = icon->grab().toImage();
    EXPECT_NE(before, after);
    // The text kept by the widget still holds the animation elements; indexOf returns -1 when
    // there are none.
    EXPECT_GT(icon->svg_text().indexOf(QStringLiteral("<animate")), 0);
}

// Ticks are driven by hand here, with sleeps that process no events, so no timer tick interferes.
// A tick onto a new frame repaints; the frame is parsed when it is painted.
TEST_F(IconWidgetTest, TicksParseOnlyFramesThatChanged)
{
    IconWidget* running = make_icon("grow", {48, 48});
    QSignalSpy running_loads(&running->renderer(), &QSvgRenderer::repaintNeeded);
    QThread::msleep(3);
    running->next_frame();
    // The paint has to come before the count, since the tick alone does not parse the new frame.
    snapshot(running);
    EXPECT_EQ(running_loads.count(), 1);
    snapshot(running);
    EXPECT_EQ(running_loads.count(), 1);  // painted again from the kept pixels

    // Made directly on the existing host, because make_icon would replace the host and delete the
    // running icon that the first spy watches.
    IconWidget* once = new IconWidget("grow_once", host_.get());
    once->set_color("#00ff00");
    ASSERT_TRUE(once->is_animated());
    QSignalSpy once_loads(&once->renderer(), &QSvgRenderer::repaintNeeded);
    QThread::msleep(60);  // past its 50 ms
    once->next_frame();
    snapshot(once);
    EXPECT_EQ(once_loads.count(), 1);
    QThread::msleep(5);
    // Past the end, later ticks yield the same frame, so however many come there is nothing new to
    // parse.
    once->next_frame();
    once->next_frame();
    snapshot(once);
    EXPECT_EQ(once_loads.count(), 1);  // the finished frame is not parsed again
    once->set_color("#00ff00");
    EXPECT_EQ(once_loads.count(), 2);  // an explicit render always loads
    once->setGeometry(0, 0, 48, 48);
    EXPECT_EQ(snapshot(once).pixel(40, 24), green);  // the end state, in the colour
}

TEST_F(IconWidgetTest, RenamingTearsDownOrKeepsTheAnimation)
{
    IconWidget* icon = make_icon("grow", {48, 48});
    // Kept for its address: an unchanged pointer shows that setting the same name did not build
    // the animation anew.
    const QTimer* timer = icon->frame_timer();
    icon->set_icon_name("grow");
    EXPECT_EQ(icon->frame_timer(), timer);  // same name: nothing happens

    QSignalSpy loads(&icon->renderer(), &QSvgRenderer::repaintNeeded);
    icon->set_icon_name("corner");
    EXPECT_FALSE(icon->is_animated());
    EXPECT_EQ(icon->frame_timer(), nullptr);
    EXPECT_EQ(loads.count(), 1);  // the new icon is rendered at once
    EXPECT_EQ(pixel(icon, 40, 40), red);

    icon->set_icon_name("grow");
    EXPECT_TRUE(icon->is_animated());
    ASSERT_NE(icon->frame_timer(), nullptr);
    EXPECT_TRUE(icon->frame_timer()->isActive());
    // As a child of the icon the timer is deleted together with it.
    EXPECT_EQ(icon->frame_timer()->parent(), icon);

    // A name that is not found must also clear the animated icon shown before, timer included.
    icon->set_icon_name("no-such-icon");
    EXPECT_FALSE(icon->renderer().isValid());
    EXPECT_EQ(icon->frame_timer(), nullptr);
}

TEST_F(IconWidgetTest, ClicksReachTheWidgetBelow)
{
    struct Target : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    };
    // Set up by hand because the test needs two overlapping siblings, with the icon raised above
    // the target.
    host_ = std::make_unique<QWidget>();
    host_->resize(80, 80);
    auto* below = new Target;
    below->setParent(host_.get());
    below->setGeometry(0, 0, 80, 80);
    auto* icon = new IconWidget("corner", host_.get());
    icon->set_color("");
    icon->setGeometry(0, 0, 80, 80);
    icon->raise();
    host_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    // The click goes to the window and not to a widget, so Qt's own hit testing picks the
    // receiver. windowHandle() is null until the native window exists, hence the show() above.
    QTest::mouseClick(host_->windowHandle(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(below->presses, 1);
    EXPECT_TRUE(icon->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace Pelora::Desktop
