#pragma once

// The outer frame of the desktop program: naming the application, shaping the main window and
// warming up the multimedia back end.

#include <QSize>
#include <QThread>

#include <atomic>

#include "runtime/config.h"

class QWidget;

namespace Pelora {

// The leading integer of an environment value ("640px" gives 640, "abc" gives 0), or `fallback`
// when the variable is unset.
int env_leading_int(const char* name, int fallback);

struct WindowGeometry {
    QSize size;
    QSize minimum;
};

// The largest window side accepted from the environment: what Qt's raster painting can handle.
constexpr int max_window_side = 16384;

// Size from PELORA_WIDTH and PELORA_HEIGHT (1000 by 700 when unset), each side at most
// max_window_side (a larger request is said on standard error); the minimum size is the size
// capped at 360 by 240 and raised to at least 1 by 1.
WindowGeometry window_geometry_from_env();

void name_application(const DesktopAppConfig& config);

// Frameless, translucent, sized from the environment, titled and shown.
void show_main_window(QWidget& window, const DesktopAppConfig& config);

// Loads the multimedia back end before the first video needs it. Ends after 1500 ms, or within one
// 50 ms tick once interruption is requested.
class WarmupThread : public QThread {
    Q_OBJECT
public:
    enum class Outcome { Running, TimedOut, Interrupted };

    WarmupThread();
    Outcome outcome() const { return outcome_.load(); }

protected:
    void run() override;

private:
    std::atomic<Outcome> outcome_{Outcome::Running};
};

// Starts the warm-up thread and arranges that quitting interrupts it and waits up to 3000 ms.
// The thread deletes itself through the event loop once it has finished.
WarmupThread* start_multimedia_warmup();

}  // namespace Pelora
