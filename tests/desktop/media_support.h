#pragma once

// Helpers of the image and video tests: the media fixtures, waiting for something to happen with
// a generous upper bound, and reading back what a widget paints.

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "desktop/media_widget.h"

namespace Pelora::Testing {

inline std::string media_fixture_dir()
{
    return std::string(PELORA_FIXTURES) + "/media";
}

// Spins the event loop until `done` holds or `limit_ms` has passed; answers whether it held.
inline bool wait_until(const std::function<bool()>& done, int limit_ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit_ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Lets everything already posted (zero-delay timers included) run.
inline void drain_events()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What the widget itself paints, over a transparent image (a grab would add a window background).
inline QImage snapshot(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool reddish(QColor c)
{
    return c.alpha() > 200 && c.red() > 190 && c.green() < 70 && c.blue() < 70;
}

inline bool bluish(QColor c)
{
    return c.alpha() > 200 && c.blue() > 190 && c.red() < 70 && c.green() < 70;
}

// Sets the media roots for one test and empties them afterwards.
struct ScopedMediaRoots {
    explicit ScopedMediaRoots(std::vector<std::string> roots) { Desktop::set_media_roots(std::move(roots)); }
    ~ScopedMediaRoots() { Desktop::set_media_roots({}); }
};

}  // namespace Pelora::Testing
