/*
 * Turns saved changes to styles, themes and icons into reloads of the running model. Watcher
 * signals raise a flag for icons and restart a one-shot timer; when it runs out, reload() loads
 * the styles, reports problems, rereads the icons if the flag is up, renews the watch list, asks
 * for a render and emits reloaded. start_live_reload builds the object and reports the start-up
 * problems through the same path. arm_live_automation listens to reloaded for its second picture,
 * so the object has to live as long as the event loop runs.
 */
#include "runtime/live_reload.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "desktop/reload_banner.h"
#include "model/app.h"
#include "runtime/shell.h"
#include "svg/icon_widget.h"

namespace Pelora {
namespace {

QString from_utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// Every directory below `root` (itself included) and every file with one of the suffixes there.
void collect(const QString& root, const QStringList& suffixes, QStringList& out)
{
    // A root that is missing or is a plain file adds nothing, so a configured directory need not
    // exist.
    if (!QFileInfo(root).isDir())
        return;
    out << root;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Directories are listed whatever their name: a new file can only show up as a change of
        // its directory. The suffix test looks at the part after the last dot and minds case, so
        // "a.b.lyr" counts and "a.LYR" does not.
        if (info.isDir())
            out << path;
        else if (suffixes.contains(info.suffix()))
            out << path;
    }
}

// The image is written beside its place and renamed into it, so that whoever waits for the file
// never reads half of it.
void save_whole(QWidget& window, const QString& path)
{
    // The format must be named, since Qt cannot tell it from ".part": "shot.jpg" is saved as "JPG"
    // into "shot.jpg.part".
    const QString suffix = QFileInfo(path).suffix().toUpper();
    const QString part = path + QStringLiteral(".part");
    if (window.grab().save(part, suffix.isEmpty() ? "PNG" : suffix.toLatin1().constData())) {
        // QFile::rename refuses to replace an existing file, so the old picture has to go first.
        // If the save failed, neither step runs and the old picture stays.
        QFile::remove(path);
        QFile::rename(part, path);
    }
}

}  // namespace

bool live_reload_requested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "--live") == 0)
            return true;
    return qEnvironmentVariable("PELORA_LIVE") == QStringLiteral("1");
}

LiveReload::LiveReload(PApp& app, StyleSources sources, QStringList icon_dirs, QWidget& window)
    : app_(app), sources_(std::move(sources)), icon_dirs_(std::move(icon_dirs)), window_(&window)
{
    banner_ = new Desktop::ReloadBanner(window);
    settle_.setSingleShot(true);
    settle_.setInterval(settle_ms);
    connect(&settle_, &QTimer::timeout, this, [this] { reload(); });
    // The flag is only raised here and lowered in reload(), so an icon change early in a burst
    // still counts when a style change ends it.
    auto changed = [this](const QString& path) {
        for (const auto& dir : icon_dirs_)
            if (path.startsWith(dir))
                icons_changed_ = true;
        schedule();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
    watch_all();
}

LiveReload::~LiveReload() = default;

void LiveReload::schedule()
{
    // Every change restarts the wait, so a burst gives one reload after its last change.
    settle_.start();
}

// Brings the watcher in line with the disk by difference: paths already watched are left alone,
// vanished ones are removed, new ones added.
void LiveReload::watch_all()
{
    QStringList wanted;
    const QStringList styles{QStringLiteral("lyr")};
    collect(from_utf8(sources_.styles_dir), styles, wanted);
    for (const auto& dir : sources_.style_dirs)
        collect(from_utf8(dir), styles, wanted);
    collect(from_utf8(sources_.themes_dir), {QStringLiteral("json")}, wanted);
    for (const auto& dir : icon_dirs_)
        collect(dir, {QStringLiteral("svg"), QStringLiteral("png")}, wanted);
    // Configured directories may overlap; a directory nested in another would be gathered twice.
    wanted.removeDuplicates();

    // Files replaced by a rename have dropped out of the watcher; watch what is there now.
    const QStringList current = watcher_.files() + watcher_.directories();
    QStringList gone;
    for (const auto& path : current)
        if (!wanted.contains(path))
            gone << path;
    // Qt prints a warning when it is given an empty list, hence the test here and before addPaths.
    if (!gone.isEmpty())
        watcher_.removePaths(gone);
    QStringList added;
    for (const auto& path : wanted)
        if (!current.contains(path))
            added << path;
    if (!added.isEmpty())
        watcher_.addPaths(added);
    watched_ = wanted;
}

bool LiveReload::reload()
{
    // When reload() is called directly, a wait still running would load the same changes a second
    // time.
    settle_.stop();
    ++reloads_;
    const ReloadResult result = reload_styles(app_, sources_);
    show_problems(result.problems, result.applied);
    if (icons_changed_) {
        icons_changed_ = false;
        refresh_icons();
    }
    // Done after a failed load too, so that files created or replaced meanwhile are watched and
    // the correcting save is noticed.
    watch_all();
    if (result.applied && app_.render_hook)
        app_.render_hook();
    // Comes last, after the render request, so that a listener finds flags, banner and watch list
    // already up to date.
    emit reloaded(result.applied);
    return result.applied;
}

void LiveReload::show_problems(const std::vector<LoadProblem>& problems, bool applied)
{
    QStringList lines;
    for (const auto& problem : problems)
        lines << from_utf8(format_problem(problem));
    // Saving again with the same problems prints nothing new. The remembered list starts empty, so
    // a first reload without problems is silent as well, and the "no problems left" line appears
    // only after some were printed.
    if (lines != last_printed_) {
        for (const auto& line : lines)
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        if (lines.isEmpty())
            std::fputs("pelora: styles reloaded; no problems left.\n", stderr);
        else if (!applied)
            std::fputs("pelora: the interface stays as it was until these are fixed.\n", stderr);
        std::fflush(stderr);
        last_printed_ = lines;
    }
    banner_->set_problems(lines);
}

void LiveReload::refresh_icons()
{
    if (!window_)
        return;
    // The icon widgets keep the text they read; make each read its file again.
    for (auto* icon : window_->findChildren<Desktop::IconWidget*>()) {
        // Name and colour are copied before the name is emptied, so that the same values can be
        // put back.
        const std::string name = icon->name();
        const std::string color = icon->color();
        icon->set_icon_name(std::string());
        icon->set_icon_name(name);
        icon->set_color(color);
    }
}

std::unique_ptr<LiveReload> start_live_reload(int argc, char** argv, PApp& app,
                                              const DesktopAppConfig& config, QWidget& window)
{
    if (!live_reload_requested(argc, argv))
        return nullptr;
    StyleSources sources{config.framework_dir + "/themes", config.framework_dir + "/styles",
                         config.style_dirs};
    QStringList icons;
    for (const auto& dir : config.icon_dirs)
        icons << from_utf8(dir);
    icons << from_utf8(config.framework_dir + "/icons");
    auto live = std::make_unique<LiveReload>(app, sources, icons, window);

    // What start-up met in the styles, shown as a reload would show it.
    PApp scratch;
    // Loads into a throwaway model just to collect the problems; the running one is not touched.
    // They are shown with `applied` true, which leaves out the line about the interface staying as
    // it was.
    const std::vector<LoadProblem> problems = load_model(scratch, sources);
    if (!problems.empty())
        live->show_problems(problems, true);
    std::fprintf(stderr, "pelora: live reload watches %lld paths.\n",
                 static_cast<long long>(live->watched().size()));
    return live;
}

void arm_live_automation(QWidget& window, LiveReload& live)
{
    const QString first = qEnvironmentVariable("PELORA_SHOT");
    if (first.isEmpty())
        return;
    const QString second = qEnvironmentVariable("PELORA_SHOT2");
    auto delay = [](const char* name, int fallback) {
        // Values below 1 give the fallback: a PELORA_SHOT_DELAY of 0 waits 200 ms.
        const int value = env_leading_int(name, fallback);
        return value < 1 ? fallback : value;
    };
    const int first_delay = delay("PELORA_SHOT_DELAY", 200);
    const int second_delay = delay("PELORA_SHOT2_DELAY", 100);
    // The window may be gone when a timer fires; the guarded pointer is then null and no picture
    // is taken.
    QPointer<QWidget> target(&window);
    QTimer::singleShot(first_delay, &window, [target, first, second, second_delay, &live] {
        if (!target)
            return;
        save_whole(*target, first);
        if (second.isEmpty()) {
            QApplication::quit();
            return;
        }
        // The second picture shows the result of the next reload, whatever it was; a reload that
        // follows within the delay (a save that arrived in two parts) is waited for too.
        auto timer = new QTimer(target);
        timer->setSingleShot(true);
        timer->setInterval(second_delay);
        QObject::connect(timer, &QTimer::timeout, target, [target, second] {
            if (target)
                save_whole(*target, second);
            QApplication::quit();
        });
        // Connected only after the first picture, so earlier reloads do not count. Each further
        // reload restarts the timer: with a delay of 100 ms, reloads at 0 and 60 ms give a picture
        // at 160 ms. qOverload<> picks the start() that keeps the interval; start(int) would take
        // `applied` as milliseconds.
        QObject::connect(&live, &LiveReload::reloaded, timer, qOverload<>(&QTimer::start));
    });
}

}  // namespace Pelora
