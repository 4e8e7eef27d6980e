/*
 * Checks the start-up steps of a desktop program: the window size taken from the environment, the
 * application's names, the main window and the warm-up thread. Tests that depend on the window
 * size set their variables through ScopedEnv, which clears them again at the end of its scope. The
 * thread tests start the thread, let it be interrupted or run out, and wait for it to finish
 * before reading its outcome or destroying it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>

#include "desktop/video_widget.h"
#include "runtime/shell.h"

namespace Pelora {
namespace {

// Sets a variable for the length of a scope, or unsets it when `value` is null. The destructor
// removes the variable and does not bring back an earlier value. Only the pointer to the name is
// kept, so the name must outlive the object, as a string literal does.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// Each side is read as a leading number, so "640px" gives 640 and "wide" gives 0. The minimum is
// the side itself, held between 1 and 360 for the width or 240 for the height: 300 stays 300, 2000
// becomes 360 and -20 becomes 1.
TEST(WindowGeometry, FollowsEnvironmentWithCappedMinimum)
{
    struct Case {
        const char* width;
        const char* height;
        QSize size;
        QSize minimum;
        std::string errors;
    };
    const std::string cut = " is larger than 16384 pixels; using 16384.\n";
    const Case cases[] = {
        {nullptr, nullptr, {1000, 700}, {360, 240}, ""},
        {"300", "200", {300, 200}, {300, 200}, ""},
        {"2000", "1500", {2000, 1500}, {360, 240}, ""},
        {"wide", "tall", {0, 0}, {1, 1}, ""},
        {"640px", " 480", {640, 480}, {360, 240}, ""},
        {"-20", "+30", {-20, 30}, {1, 30}, ""},
        // Sides Qt cannot paint are cut down, and each cut is said.
        {"", "99999999999999", {0, 16384}, {1, 240}, "window: PELORA_HEIGHT=99999999999999" + cut},
        {"16384", "16385", {16384, 16384}, {360, 240}, "window: PELORA_HEIGHT=16385" + cut},
        {"99999999999",
         "70000",
         {16384, 16384},
         {360, 240},
         "window: PELORA_WIDTH=99999999999" + cut + "window: PELORA_HEIGHT=70000" + cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width ? c.width : "unset");
        // Both guards end with the loop pass, so no value carries over into the next case.
        ScopedEnv width("PELORA_WIDTH", c.width);
        ScopedEnv height("PELORA_HEIGHT", c.height);
        testing::internal::CaptureStderr();
        const WindowGeometry geometry = window_geometry_from_env();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
        EXPECT_EQ(geometry.size, c.size);
        EXPECT_EQ(geometry.minimum, c.minimum);
    }
}

TEST(Shell, NamesApplicationWithOrganisationFallback)
{
    DesktopAppConfig config;
    config.app_name = "Sample";
    config.version = "2.5.0";
    config.app_id = "sampleapp";
    name_application(config);
    EXPECT_EQ(QCoreApplication::organizationName(), "Sample");
    EXPECT_EQ(QCoreApplication::applicationName(), "Sample");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "2.5.0");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "sampleapp");

    // The first call had no organisation, so the application name stood in for it. Naming again
    // with one set replaces that fallback.
    config.organization = "Makers";
    name_application(config);
    EXPECT_EQ(QCoreApplication::organizationName(), "Makers");
}

TEST(Shell, MainWindowIsFramelessTranslucentAndSized)
{
    // 300 by 200 lies below the usual 360 by 240 minimum, so the minimum has to shrink with the
    // window for both size checks to hold.
    ScopedEnv width("PELORA_WIDTH", "300");
    ScopedEnv height("PELORA_HEIGHT", "200");
    DesktopAppConfig config;
    config.window_title = "Shell Test";
    QWidget window;
    show_main_window(window, config);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_EQ(window.minimumSize(), QSize(300, 200));
    EXPECT_EQ(window.windowTitle(), "Shell Test");
    EXPECT_TRUE(window.isVisible());
}

TEST(WarmupThread, EndsOnTheFirstTickOnceInterrupted)
{
    WarmupThread thread;
    EXPECT_EQ(thread.objectName(), "pelora-mm-warmup");
    thread.start();
    thread.requestInterruption();  // after start, which clears any earlier request
    ASSERT_TRUE(thread.wait(5000));
    // Interrupted, not timed out: the 50 ms tick ended it long before the 1500 ms deadline.
    EXPECT_EQ(thread.outcome(), WarmupThread::Outcome::Interrupted);
}

TEST(WarmupThread, RunsOutOnItsOwnWithoutInterruption)
{
    WarmupThread thread;
    thread.start();
    // The limit is well above the thread's own 1500 ms deadline, so running into it means the
    // thread is stuck.
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(thread.outcome(), WarmupThread::Outcome::TimedOut);
}

// The program starts the warm-up while the first video of the window may already be starting on
// the GUI thread: both must get going, and the warm-up still ends when asked to.
TEST(WarmupThread, AVideoStartsWhileItRuns)
{
    WarmupThread thread;
    thread.start();
    Layers::ComputedStyle style;
    style.autoplay = true;
    style.muted = true;
    style.resolved_source = std::string(PELORA_FIXTURES) + "/media/red_blue.webm";
    Desktop::VideoWidget video(style);
    video.resize(80, 60);
    video.set_active(true);
    // qWaitFor keeps the event loop running so the first frame can arrive; 60 seconds is only a
    // ceiling.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !video.frame.isNull(); }, 60000));
    // The thread may have timed out while the video was starting, so the test asks only that it
    // ends, not which outcome it reports.
    thread.requestInterruption();
    ASSERT_TRUE(thread.wait(10000));
}

}  // namespace
}  // namespace Pelora
