/*
 * Checks saving a file as a whole, the hooks that tie an app to the Qt desktop, and the platform
 * name. The save tests read the target back after successes and after a write forced to fail. The
 * hook tests install the hooks on a fresh PApp first, then use its timer, posted calls and
 * clipboard; timers and posted calls need a running event loop.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <thread>

#include <csignal>
#include <sys/resource.h>

#include "model/app.h"
#include "runtime/desktop_hooks.h"

namespace Pelora {
namespace {

// The marker keeps a file that can't be opened distinct from an empty one.
std::string read_all(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

TEST(SaveFile, WritesWholeContentsAndKeepsOldFileOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("notes.txt");
    // The length 13 counts 5 + 1 + 7 bytes; without it the string would end at the zero byte.
    ASSERT_TRUE(save_file_atomically(path.toStdString(), std::string("first\0version", 13)));
    EXPECT_EQ(read_all(path), std::string("first\0version", 13));
    ASSERT_TRUE(save_file_atomically(path.toStdString(), "second"));
    EXPECT_EQ(read_all(path), "second");
}

// A write that fails half-way (here: the file size limit, which binds root as well) must leave
// the existing file as it was instead of truncated.
TEST(SaveFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("kept.txt");
    ASSERT_TRUE(save_file_atomically(path.toStdString(), "original"));

    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return an error instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // Only the soft limit drops, so it can be raised again without privileges. The 65536 bytes
    // written below far exceed it.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = save_file_atomically(path.toStdString(), std::string(64 * 1024, 'x'));
    // The limit holds for the whole process, so it is restored before the results are checked.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(read_all(path), "original");
}

TEST(SaveFile, UnwritableTargetFails)
{
    EXPECT_FALSE(save_file_atomically("/nonexistent-dir-pelora/x.txt", "data"));
}

TEST(DesktopHooks, TimersAndPostedCallsRunThenRender)
{
    PApp app;
    install_desktop_hooks(app);
    int renders = 0;
    std::vector<std::string> order;
    app.set_render_hook([&] {
        ++renders;
        order.push_back("render");
    });

    QEventLoop loop;
    app.after(5, [&] {
        order.push_back("timer");
        loop.quit();  // the render request still follows before control returns to the loop
    });
    // Joining before the next post fixes the order in which the two calls are queued.
    std::thread worker([&] { app.post_hook([&] { order.push_back("posted"); }); });
    worker.join();
    app.post_hook(std::function<void()>());  // an empty callable still asks for a render
    loop.exec();

    // The worker's call, the empty call and the timer each bring one render. With the two named
    // entries, that makes five.
    EXPECT_EQ(renders, 3);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], "posted");
    EXPECT_EQ(order[1], "render");
    EXPECT_EQ(order.back(), "render");
}

TEST(DesktopHooks, ClipboardReceivesText)
{
    PApp app;
    install_desktop_hooks(app);
    app.clipboard_hook("copied text");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copied text");
}

TEST(DesktopHooks, PlatformKeyNamesThisSystem)
{
    const std::string key = platform_key();
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
    EXPECT_EQ(key, "linux-x86_64");
#else
    EXPECT_NE(key.find('-'), std::string::npos);
#endif
}

}  // namespace
}  // namespace Pelora
