#include "runtime/shell.h"

#include <QApplication>
#include <QAudioOutput>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace Pelora {

int env_leading_int(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    if (!text)
        return fallback;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

namespace {

// A side beyond what Qt can paint would make the first paint allocate gigabytes (or fail); such a
// request is cut down, with one line saying so.
int capped_side(const char* variable, int value)
{
    if (value <= max_window_side)
        return value;
    std::fprintf(stderr, "window: %s=%s is larger than %d pixels; using %d.\n", variable,
                 std::getenv(variable), max_window_side, max_window_side);
    return max_window_side;
}

}  // namespace

WindowGeometry window_geometry_from_env()
{
    const int width = capped_side("PELORA_WIDTH", env_leading_int("PELORA_WIDTH", 1000));
    const int height = capped_side("PELORA_HEIGHT", env_leading_int("PELORA_HEIGHT", 700));
    return {QSize(width, height),
            QSize(std::max(1, std::min(width, 360)), std::max(1, std::min(height, 240)))};
}

void name_application(const DesktopAppConfig& config)
{
    const std::string& organization = config.organization.empty() ? config.app_name : config.organization;
    QCoreApplication::setOrganizationName(QString::fromStdString(organization));
    QCoreApplication::setApplicationName(QString::fromStdString(config.app_name));
    QCoreApplication::setApplicationVersion(QString::fromStdString(config.version));
    if (!config.app_id.empty())
        QGuiApplication::setDesktopFileName(QString::fromStdString(config.app_id));
}

void show_main_window(QWidget& window, const DesktopAppConfig& config)
{
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    window.setAttribute(Qt::WA_TranslucentBackground, true);
    const WindowGeometry geometry = window_geometry_from_env();
    window.setMinimumSize(geometry.minimum);
    window.resize(geometry.size);
    window.setWindowTitle(QString::fromStdString(config.window_title));
    window.show();
    // Let the window system expose the window now, so that it is painted once before anything
    // else runs: until that first paint Qt keeps every newly shown widget on its repaint lists,
    // and closing or destroying an unpainted window walks those lists once per widget.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WarmupThread::WarmupThread()
{
    setObjectName(QStringLiteral("pelora-mm-warmup"));
}

void WarmupThread::run()
{
    QMediaPlayer player;
    QVideoSink sink;
    QAudioOutput audio;
    player.setVideoSink(&sink);
    player.setAudioOutput(&audio);

    QEventLoop loop;
    Outcome outcome = Outcome::TimedOut;
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (isInterruptionRequested()) {
            outcome = Outcome::Interrupted;
            loop.quit();
        }
    });
    tick.start(50);
    loop.exec();
    outcome_ = outcome;
}

WarmupThread* start_multimedia_warmup()
{
    auto* thread = new WarmupThread;  // deletes itself once finished
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, thread, [thread] {
        thread->requestInterruption();
        thread->wait(3000);
    });
    thread->start(QThread::InheritPriority);
    return thread;
}

}  // namespace Pelora
