// Live reload end to end: the program runs from a copy of its assets with --live, the test edits
// the copy once the first screenshot is there, and the second screenshot shows the outcome.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include "program_runner.h"
#include "support/qt_print.h"

namespace {

const QString program = PELORA_EXE;

bool copy_tree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QColor theme_color(const QString& file, const QString& role)
{
    QFile theme(QStringLiteral(PELORA_SOURCE_DIR "/assets/pelora/themes/%1.json").arg(file));
    if (!theme.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(theme.readAll()).object();
    return QColor::fromString(root.begin()->toObject().value(role).toString());
}

// The program beside a copy of the runtime's and the demo's assets, the deployed layout, so that
// the test may change the styles it runs from.
class LiveCopy {
public:
    LiveCopy()
    {
        ok_ = QFile::copy(program, path("pelora")) &&
              QFile::setPermissions(path("pelora"), QFileDevice::ReadOwner | QFileDevice::ExeOwner) &&
              copy_tree(PELORA_SOURCE_DIR "/assets/pelora", path("assets/pelora")) &&
              copy_tree(PELORA_SOURCE_DIR "/assets/demo", path("assets/app"));
    }
    bool valid() const { return ok_ && home_.valid(); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Runs the copy with `arguments`; once the first screenshot is complete, calls `edit`; answers
    // how the run ended (the live automation takes the second screenshot after the next reload).
    ProgramRun run(const QStringList& arguments, const std::function<void()>& edit,
                   const std::map<QString, QString>& extra = {})
    {
        std::map<QString, QString> settings = {{"PELORA_SHOT", path("first.png")},
                                               {"PELORA_SHOT2", path("second.png")},
                                               {"PELORA_WIDTH", "640"},
                                               {"PELORA_HEIGHT", "480"}};
        for (const auto& [name, value] : extra)
            settings[name] = value;
        bool edited = false;
        auto edit_once_shot = [&] {
            // The program writes the picture whole, under its final name only once it is complete.
            if (!edited && QFileInfo::exists(path("first.png"))) {
                edited = true;
                edit();
            }
        };
        return run_program(path("pelora"), home_.environment(), settings, arguments, edit_once_shot);
    }

private:
    QTemporaryDir dir_;
    ProgramHome home_;
    bool ok_ = false;
};

QColor titlebar_color(const QImage& image)
{
    return image.pixelColor(image.width() * 2 / 5, 6);
}

// The banner floats over the bottom of the window, 12 pixels in from its edges.
QColor banner_color(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() - 16);
}

const QColor banner_red(179, 27, 27);

TEST(LiveReload, SavedColourShowsInTheSecondScreenshot)
{
    LiveCopy copy;
    ASSERT_TRUE(copy.valid());
    const QString style = copy.path("assets/pelora/styles/mounts/window.lyr");
    const ProgramRun run = copy.run({"--live"}, [&] {
        QFile file(style);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // The window frame's surface, which the title bar shows.
        const QByteArray from =
            "Resize Frame << Pelora/Box:\n    Intent: \"window:resize\"\n    Fill: Theme/Tertiary";
        ASSERT_TRUE(text.contains(from));
        text.replace(from, "Resize Frame << Pelora/Box:\n    Intent: \"window:resize\"\n    Fill: #ff00ff");
        ASSERT_TRUE(write_file(style, text));
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QImage first(copy.path("first.png"));
    const QImage second(copy.path("second.png"));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(close_to(titlebar_color(first), theme_color("dark", "Tertiary")))
        << titlebar_color(first).name().toStdString();
    EXPECT_TRUE(close_to(titlebar_color(second), QColor(255, 0, 255)))
        << titlebar_color(second).name().toStdString();
    EXPECT_FALSE(close_to(banner_color(second), banner_red, 30));
}

TEST(LiveReload, BrokenFileKeepsTheLastGoodInterfaceAndShowsTheBanner)
{
    LiveCopy copy;
    ASSERT_TRUE(copy.valid());
    const QString broken = copy.path("assets/app/styles/broken.lyr");
    const ProgramRun run = copy.run({"--live"}, [&] {
        // Saved the way many editors save: a temporary file renamed over the real name.
        ASSERT_TRUE(write_file(broken + ".tmp", "Broken << Pelora/Box:\n    Fill: <\n"));
        ASSERT_TRUE(QFile::rename(broken + ".tmp", broken));
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(broken + ":2:11: error: Found single `<`; did you mean `<<` for inheritance?"))
        << run.err.toStdString();
    const QImage first(copy.path("first.png"));
    const QImage second(copy.path("second.png"));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_FALSE(close_to(banner_color(first), banner_red, 30));
    EXPECT_TRUE(close_to(banner_color(second), banner_red, 30)) << banner_color(second).name().toStdString();
    // Above the banner the window is as it was.
    EXPECT_LT(changed_share(first, second, QRect(0, 0, 640, 380)), 0.01);
}

TEST(LiveReload, BannerGoesOnceTheFileIsFixed)
{
    LiveCopy copy;
    ASSERT_TRUE(copy.valid());
    const QString broken = copy.path("assets/app/styles/broken.lyr");
    ASSERT_TRUE(write_file(broken, "Broken << Pelora/Box:\n    Fill: <\n"));
    // PELORA_LIVE=1 asks for the same as --live.
    const ProgramRun run =
        copy.run({}, [&] { ASSERT_TRUE(write_file(broken, "Broken << Pelora/Box:\n    Fill: #ff000000\n")); },
                 {{"PELORA_LIVE", "1"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("no problems left")) << run.err.toStdString();
    const QImage first(copy.path("first.png"));
    const QImage second(copy.path("second.png"));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // Start-up problems show at once in a live run.
    EXPECT_TRUE(close_to(banner_color(first), banner_red, 30)) << banner_color(first).name().toStdString();
    EXPECT_FALSE(close_to(banner_color(second), banner_red, 30)) << banner_color(second).name().toStdString();
}

}  // namespace
