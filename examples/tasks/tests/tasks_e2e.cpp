// End-to-end test of the Tasks example: runs the built program on the offscreen platform with the
// runtime's screenshot automation, in a settings folder of its own, and checks what it shows and
// what it keeps across restarts.
//
// A task row is a card in the theme's Primary colour, so the number of pixels of exactly that
// colour grows by a row's area when a task appears and shrinks back when it goes. Another theme
// changes most of the window.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

QString program;
QTemporaryDir* work = nullptr;
int failures = 0;

void check(bool ok, const QString& what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", qPrintable(what));
    if (!ok)
        ++failures;
}

// One run of the program; answers whether it exited normally with status 0.
bool run(const QString& shot, const QString& shot2 = {}, const QString& clicks = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", work->filePath("home"));
    env.insert("XDG_CONFIG_HOME", work->filePath("config"));
    env.insert("XDG_DATA_HOME", work->filePath("data"));
    env.insert("XDG_RUNTIME_DIR", work->filePath("runtime"));
    env.insert("PELORA_WIDTH", "800");
    env.insert("PELORA_HEIGHT", "640");
    env.insert("PELORA_SHOT", work->filePath(shot));
    env.remove("PELORA_THEME");
    env.remove("PELORA_SHOT2");
    env.remove("PELORA_CLICK");
    if (!shot2.isEmpty()) {
        env.insert("PELORA_SHOT2", work->filePath(shot2));
        env.insert("PELORA_CLICK", clicks);
        env.insert("PELORA_CLICK_DELAY", "100");
        env.insert("PELORA_SHOT2_DELAY", "300");
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, {});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The Primary colour of the default theme, read from the theme files beside the program.
QRgb primary_colour()
{
    const QDir themes(QFileInfo(program).absolutePath() + "/assets/pelora/themes");
    for (const QString& name : themes.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile file(themes.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject body = QJsonDocument::fromJson(file.readAll()).object().value("Light").toObject();
        if (body.value("_meta").toObject().value("publisher").toString() == "quelbarworksllc")
            return QColor::fromString(body.value("Primary").toString()).rgb();
    }
    return 0;
}

long count_colour(const QString& shot, QRgb colour)
{
    const QImage image = QImage(work->filePath(shot)).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return -1;
    long count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += line[x] == colour ? 1 : 0;
    }
    return count;
}

// The number of pixels that differ between two screenshots of the same size, -1 without both.
long count_changed(const QString& first, const QString& second)
{
    const QImage a = QImage(work->filePath(first)).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(work->filePath(second)).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || a.size() != b.size())
        return -1;
    long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

// The per-user settings file, where the runtime keeps the model's store.
QString settings_text()
{
    QFile file(work->filePath("config/Pelora Examples/Tasks.conf"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tasks_e2e <tasks program>\n");
        return 2;
    }
    program = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    work = &dir;
    for (const char* folder : {"home", "config", "data", "runtime"})
        QDir().mkpath(dir.filePath(folder));
    QFile::setPermissions(dir.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QRgb primary = primary_colour();
    check(primary != 0, "the default theme's Primary colour is found beside the program");

    // First start: an empty list; type a title and press "Add".
    check(run("empty.png", "added.png", "Title Field=Buy milk,Add Button"), "first run exits with 0");
    const long empty = count_colour("empty.png", primary);
    const long added = count_colour("added.png", primary);
    check(empty >= 0 && added >= 0, "both screenshots of the first run exist");
    // A row is at least 400 by 30 pixels at this window size.
    check(added - empty > 12000, QString("the new task's row shows (%1 -> %2 pixels)").arg(empty).arg(added));
    check(settings_text().contains("Buy milk"), "the task is saved in the store");

    // Second start: the task is still there; then tick it off.
    check(run("restarted.png", "ticked.png", "Done Box"), "second run exits with 0");
    check(count_colour("restarted.png", primary) == added, "after a restart the task's row shows again");
    const QString ticked = settings_text();
    check(ticked.contains("Buy milk") && ticked.contains("true"), "the ticked task is saved as done");

    // Third start: delete it through its row's button.
    check(run("before_delete.png", "deleted.png", "Delete Button"), "third run exits with 0");
    check(count_colour("deleted.png", primary) == empty, "the deleted task's row is gone");
    check(!settings_text().contains("Buy milk"), "the deleted task is gone from the store");

    // The theme list: pick another theme; it stays picked after a restart.
    check(run("light.png", "dark.png", "Dark (quelbarworksllc)"), "fourth run exits with 0");
    const long changed = count_changed("light.png", "dark.png");
    check(changed > 800 * 640 / 2,
          QString("the other theme repaints the window (%1 pixels changed)").arg(changed));
    const long dark = count_colour("dark.png", primary);
    check(settings_text().contains("active_theme=Dark (quelbarworksllc)"), "the theme choice is saved");
    check(run("dark_again.png"), "fifth run exits with 0");
    check(count_colour("dark_again.png", primary) == dark, "after a restart the chosen theme is back");

    if (failures > 0)
        dir.setAutoRemove(false);
    std::printf("%d failure(s)%s\n", failures,
                failures ? qPrintable(" (files kept in " + dir.path() + ")") : "");
    return failures == 0 ? 0 : 1;
}
