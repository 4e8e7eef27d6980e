/*
 * Connects the app model to Qt's desktop services: links, clipboard, save dialog, timers and
 * posted work. install_desktop_hooks stores lambdas in the app; timed and posted callables run
 * later from the event loop, each followed by a render through render_after. Those two hooks hold
 * the app by reference, so it must outlive every pending call.
 */
#include "runtime/desktop_hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include "model/app.h"

namespace Pelora {

namespace {

void render_after(PApp& app)
{
    if (app.render_hook)
        app.render_hook();
}

}  // namespace

bool save_file_atomically(const std::string& path, const std::string& contents)
{
    // The data goes to a temporary file that takes the place of `path` only in commit(), so a
    // failed write leaves an existing file as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 size = static_cast<qint64>(contents.size());
    if (file.write(contents.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::string platform_key()
{
#if defined(Q_OS_WIN)
    const std::string os = "windows";
#elif defined(Q_OS_MACOS)
    const std::string os = "macos";
#elif defined(Q_OS_LINUX)
    const std::string os = "linux";
#else
    const std::string os = QSysInfo::kernelType().toStdString();
#endif
    // Gives for example "linux-x86_64"; the architecture is the one Qt was built for, which can
    // differ from the machine's.
    return os + "-" + QSysInfo::buildCpuArchitecture().toStdString();
}

void install_desktop_hooks(PApp& app)
{
    app.set_open_url_hook([](const std::string& url) {
        QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
    });
    app.set_clipboard_hook([](const std::string& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(QString::fromStdString(text));
    });
    app.set_save_file_hook([](const std::string& suggested_name, const std::string&,
                              const std::string& contents, PApp::SaveFileCompletion done) {
        const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" +
                              QString::fromStdString(suggested_name);
        const QString chosen = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), start);
        // A cancelled dialog gives an empty path, which skips the write and reports false, just
        // like a failed save.
        const bool saved = !chosen.isEmpty() && save_file_atomically(chosen.toStdString(), contents);
        if (done)
            done(saved);
    });
    app.set_timer_hook([&app](int milliseconds, std::function<void()> callable) {
        QTimer::singleShot(milliseconds, qApp, [&app, callable = std::move(callable)] {
            if (callable)
                callable();
            render_after(app);
        });
    });
    app.set_post_hook([&app](std::function<void()> callable) {
        // Queued, so the callable runs on qApp's thread in a later pass of the event loop, even
        // when posted from that same thread.
        QMetaObject::invokeMethod(
            qApp,
            [&app, callable = std::move(callable)] {
                if (callable)
                    callable();
                render_after(app);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace Pelora
