#pragma once

// Live reload for people who write an application's styles: with `--live` (or PELORA_LIVE=1) the
// program watches its style directories, theme files and icon directories, and shows every saved
// change in the running window. A change that does not load leaves the interface as it was and
// shows the problems in a banner and on standard error until they are fixed.

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "model/reload.h"
#include "runtime/config.h"

namespace Pelora {

class PApp;

namespace Desktop {
class ReloadBanner;
}

// "--live" among the arguments, or PELORA_LIVE set to "1".
bool live_reload_requested(int argc, char** argv);

class LiveReload : public QObject {
    Q_OBJECT

public:
    // Changes that arrive within this time of each other become one reload (an editor that saves
    // several files, or writes a temporary file and renames it).
    static constexpr int settle_ms = 20;

    LiveReload(PApp& app, StyleSources sources, QStringList icon_dirs, QWidget& window);
    ~LiveReload() override;

    // Loads again now, as a change would; answers whether the new styles are on screen.
    bool reload();
    const QStringList& watched() const { return watched_; }
    int reload_count() const { return reloads_; }
    // Puts the problems in the banner and, when they differ from the last ones, on standard error.
    void show_problems(const std::vector<LoadProblem>& problems, bool applied);
    const Desktop::ReloadBanner* banner() const { return banner_; }

signals:
    // After every reload, applied or not.
    void reloaded(bool applied);

private:
    void schedule();
    void watch_all();
    void refresh_icons();

    PApp& app_;
    StyleSources sources_;
    QStringList icon_dirs_;
    QPointer<QWidget> window_;
    Desktop::ReloadBanner* banner_ = nullptr;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QStringList watched_;
    QStringList last_printed_;
    int reloads_ = 0;
    bool icons_changed_ = false;
};

// Starts watching when live reload was asked for; null otherwise. The start-up problems of the
// styles show in the banner at once.
std::unique_ptr<LiveReload> start_live_reload(int argc, char** argv, PApp& app,
                                              const DesktopAppConfig& config, QWidget& window);

// The screenshot automation of a live run: the first picture as usual (written whole, so that a
// script may wait for it and then edit a style file), the second after the next reload, applied
// or not; then the program quits. Clicks are not performed. Does nothing without PELORA_SHOT.
void arm_live_automation(QWidget& window, LiveReload& live);

}  // namespace Pelora
