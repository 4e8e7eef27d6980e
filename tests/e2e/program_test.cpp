// Starts the built program the way a user or a script does and checks what a user would see.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include "program_runner.h"
#include "support/qt_print.h"

namespace {

const QString program = PELORA_EXE;

// A palette colour of a shipped theme file, such as ("dark", "Tertiary").
QColor theme_color(const QString& file, const QString& role)
{
    QFile theme(QStringLiteral(PELORA_SOURCE_DIR "/assets/pelora/themes/%1.json").arg(file));
    if (!theme.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(theme.readAll()).object();
    return QColor::fromString(root.begin()->toObject().value(role).toString());
}

// The title bar's surface, away from the badge, the title and the tabs.
QColor titlebar_color(const QImage& image)
{
    return image.pixelColor(image.width() * 2 / 5, 6);
}

TEST(Program, FirstScreenshotShowsTheThemedWindowAndQuits)
{
    ProgramHome home;
    ASSERT_TRUE(home.valid());
    const QString shot = home.path("first.png");
    const ProgramRun run =
        run_program(program, home.environment(),
                    {{"PELORA_SHOT", shot}, {"PELORA_WIDTH", "640"}, {"PELORA_HEIGHT", "480"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_TRUE(close_to(titlebar_color(image), theme_color("dark", "Tertiary")))
        << titlebar_color(image).name().toStdString();
    // Not blank: the content differs from the title bar colour in a good part of the window.
    QImage flat(image.size(), image.format());
    flat.fill(titlebar_color(image));
    EXPECT_GT(changed_share(image, flat, QRect(0, 60, 640, 400)), 0.3);
    EXPECT_FALSE(QFileInfo::exists(home.path("first.win0.png")));
}

TEST(Program, ClickingTheSettingsTabShowsTheSettingsMenu)
{
    ProgramHome home;
    const QString first = home.path("first.png");
    const QString second = home.path("second");  // no "." in the second path
    const ProgramRun run = run_program(program, home.environment(),
                                       {{"PELORA_SHOT", first},
                                        {"PELORA_SHOT2", second},
                                        {"PELORA_CLICK", "Settings Tab"},
                                        {"PELORA_SHOT_DELAY", "150"},
                                        {"PELORA_SHOT2_DELAY", "150"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QImage before(first);
    const QImage after(second);  // saved in the format Qt guesses without an extension
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    ASSERT_EQ(before.size(), after.size());
    // The title bar stays, the pane below it is replaced by the settings menu.
    EXPECT_LT(changed_share(before, after, QRect(0, 0, before.width() / 3, 40)), 0.05);
    EXPECT_GT(changed_share(before, after, QRect(0, 60, before.width(), before.height() - 80)), 0.2);
}

// The rectangle that holds every pixel differing between the two images; empty when none does.
QRect changed_bounds(const QImage& a, const QImage& b)
{
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!close_to(a.pixelColor(x, y), b.pixelColor(x, y), 4))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Keyboard use of the real program: the first Tab puts a ring around the first button of the
// title bar and nothing else changes; a second Tab and Space press the next tab as a click would.
TEST(Program, TabShowsAFocusRingAndSpacePressesTheFocusedTab)
{
    auto run_keys = [](const QString& keys, QImage& first, QImage& second) {
        ProgramHome home;
        const ProgramRun run = run_program(program, home.environment(),
                                           {{"PELORA_SHOT", home.path("first.png")},
                                            {"PELORA_SHOT2", home.path("second.png")},
                                            {"PELORA_CLICK", ",,"},
                                            {"PELORA_KEYS", keys},
                                            {"PELORA_SHOT_DELAY", "150"},
                                            {"PELORA_SHOT2_DELAY", "150"}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
        first = QImage(home.path("first.png"));
        second = QImage(home.path("second.png"));
        ASSERT_FALSE(first.isNull());
        ASSERT_EQ(first.size(), second.size());
    };
    QImage before, after;
    run_keys("Tab", before, after);
    const QRect ring = changed_bounds(before, after);
    ASSERT_FALSE(ring.isEmpty()) << "Tab showed no focus ring";
    EXPECT_LT(ring.bottom(), 48) << "the ring sits on the title bar's first button";
    EXPECT_GT(ring.left(), before.width() / 2);
    EXPECT_LT(ring.width(), 160);
    EXPECT_GT(ring.height(), 16);

    run_keys("Tab,Tab,Space", before, after);
    EXPECT_GT(changed_share(before, after, QRect(0, 60, before.width(), before.height() - 80)), 0.2)
        << "Space on the focused Settings tab did not open the settings";
}

TEST(Program, ClickListOfCommasGoesStraightToTheSecondShot)
{
    ProgramHome home;
    const QString first = home.path("first.png");
    const QString second = home.path("second.png");
    const ProgramRun run = run_program(program, home.environment(),
                                       {{"PELORA_SHOT", first},
                                        {"PELORA_SHOT2", second},
                                        {"PELORA_CLICK", ",,"},
                                        {"PELORA_SHOT_DELAY", "-5"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    const QImage before(first);
    const QImage after(second);
    ASSERT_FALSE(after.isNull());
    EXPECT_LT(changed_share(before, after, before.rect()), 0.02);
}

// A settings file that Qt reads only in part is kept beside itself before the first change is
// written over it, so the entries it swallowed are not lost.
TEST(Program, DamagedSettingsAreKeptBeforeTheFirstWrite)
{
    ProgramHome home;
    ASSERT_TRUE(home.valid());
    const QString file = home.path("config/quelbarworks/Pelora.conf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    const QByteArray damaged = "[themes]\nactive_theme=\"Dark (quelbarworksllc)\n\n[store]\nmine=kept\n";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged);
    }
    const ProgramRun run = run_program(program, home.environment(),
                                       {{"PELORA_SHOT", home.path("first.png")},
                                        {"PELORA_SHOT2", home.path("second.png")},
                                        {"PELORA_CLICK", "Settings Tab,Appearance Tab,Lagoon*"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.err.contains("settings: " + file + ": could not be read in full; kept a copy as " + file +
                                 ".unreadable before it is written again."))
        << run.err.toStdString();
    EXPECT_EQ(home.setting("themes/active_theme"), "Lagoon (quelbarworksllc)");
    QFile kept(file + ".unreadable");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
}

// The file's extension picks the format, whatever its case; a name without one still gets a PNG.
TEST(Program, ScreenshotFormatFollowsTheExtension)
{
    const struct {
        const char* name;
        QByteArray magic;
    } cases[] = {
        {"shot.png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"shot.PNG", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"shot", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"shot.bmp", QByteArray("BM")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHome home;
        ASSERT_TRUE(home.valid());
        const QString shot = home.path(QString::fromLatin1(c.name));
        const ProgramRun run =
            run_program(program, home.environment(),
                        {{"PELORA_SHOT", shot}, {"PELORA_WIDTH", "400"}, {"PELORA_HEIGHT", "300"}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
        QFile file(shot);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(c.magic.size()), c.magic);
        file.seek(0);
        EXPECT_EQ(QImage::fromData(file.readAll()).size(), QSize(400, 300));
    }
}

// A window side beyond what Qt can paint is cut down with one line instead of exhausting memory.
TEST(Program, HugeWindowSizeIsCappedAndSaid)
{
    ProgramHome home;
    ASSERT_TRUE(home.valid());
    const QString shot = home.path("wide.png");
    const ProgramRun run =
        run_program(program, home.environment(),
                    {{"PELORA_SHOT", shot}, {"PELORA_WIDTH", "99999999999"}, {"PELORA_HEIGHT", "120"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(
        run.err.contains("window: PELORA_WIDTH=99999999999 is larger than 16384 pixels; using 16384."))
        << run.err.toStdString();
    EXPECT_EQ(QImage(shot).size(), QSize(16384, 120));
}

TEST(Program, ChosenThemeIsPersistedButAForcedThemeIsNot)
{
    ProgramHome home;
    const QString first = home.path("first.png");
    const QString second = home.path("second.png");
    // Theme cards are named after the themes' display names, in name order: Lagoon is the second.
    ProgramRun run = run_program(program, home.environment(),
                                 {{"PELORA_SHOT", first},
                                  {"PELORA_SHOT2", second},
                                  {"PELORA_CLICK", "Settings Tab,Appearance Tab,Lagoon*"},
                                  {"PELORA_SHOT_DELAY", "150"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(close_to(titlebar_color(QImage(first)), theme_color("dark", "Tertiary")));
    EXPECT_TRUE(close_to(titlebar_color(QImage(second)), theme_color("lagoon", "Tertiary")))
        << titlebar_color(QImage(second)).name().toStdString();
    EXPECT_EQ(home.setting("themes/active_theme"), "Lagoon (quelbarworksllc)");

    // The next run starts with the chosen theme.
    run = run_program(program, home.environment(), {{"PELORA_SHOT", first}});
    EXPECT_TRUE(close_to(titlebar_color(QImage(first)), theme_color("lagoon", "Tertiary")));

    // A theme forced through the environment is shown but not remembered.
    run = run_program(program, home.environment(),
                      {{"PELORA_SHOT", first}, {"PELORA_THEME", "Light (quelbarworksllc)"}});
    EXPECT_TRUE(close_to(titlebar_color(QImage(first)), theme_color("light", "Tertiary")));
    EXPECT_EQ(home.setting("themes/active_theme"), "Lagoon (quelbarworksllc)");
}

TEST(Program, TextEntryTypesIntoAnEditorOfTheDemo)
{
    // At 1000 by 1000 the form's fields are in view and nothing animated is, so two runs differ
    // only by what was typed.
    auto run_with = [](const QString& click, QImage& first, QImage& second) {
        ProgramHome home;
        const ProgramRun run = run_program(program, home.environment(),
                                           {{"PELORA_SHOT", home.path("first.png")},
                                            {"PELORA_SHOT2", home.path("second.png")},
                                            {"PELORA_CLICK", click},
                                            {"PELORA_HEIGHT", "1000"},
                                            {"PELORA_SHOT2_DELAY", "400"}});
        first = QImage(home.path("first.png"));
        second = QImage(home.path("second.png"));
        return run.finished && run.exit_code == 0;
    };
    QImage plain_first, plain_second, typed_first, typed_second;
    ASSERT_TRUE(run_with("Name Field=", plain_first, plain_second));
    ASSERT_TRUE(run_with("Name Field=Ada=Lovelace", typed_first, typed_second));
    ASSERT_FALSE(plain_second.isNull());
    ASSERT_EQ(plain_second.size(), typed_second.size());
    EXPECT_LT(changed_share(plain_first, typed_first, plain_first.rect()), 0.0005)
        << "something in view animates";
    EXPECT_LT(changed_share(plain_first, plain_second, plain_first.rect()), 0.0005);
    EXPECT_GT(changed_share(plain_second, typed_second, plain_second.rect()), 0.001);
}

// Answers every request with one JSON manifest and remembers the paths asked for.
class ManifestServer {
public:
    explicit ManifestServer(QByteArray manifest) : manifest_(std::move(manifest))
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    paths_ << QString::fromLatin1(request.split(' ').value(1));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(manifest_.size()) + "\r\n\r\n" + manifest_);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    const QStringList& paths() const { return paths_; }

private:
    QTcpServer server_;
    QByteArray manifest_;
    QStringList paths_;
};

TEST(Program, CheckingForUpdatesOpensTheUpdateDialog)
{
    ManifestServer server(R"({"version": "9.9.9", "download_page": "http://127.0.0.1:9/download"})");
    ProgramHome home;
    const QString first = home.path("first.png");
    const QString second = home.path("second");  // extra windows are then "second.win<n>.png"
    const ProgramRun run = run_program(program, home.environment(),
                                       {{"PELORA_SHOT", first},
                                        {"PELORA_SHOT2", second},
                                        {"PELORA_UPDATE_URL", server.url("/latest.json")},
                                        {"PELORA_CLICK", "Settings Tab,Check Updates Button"},
                                        {"PELORA_SHOT_DELAY", "150"},
                                        {"PELORA_SHOT2_DELAY", "1000"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(server.paths().contains("/latest.json")) << server.paths().join(",").toStdString();
    // The dialog is a window of its own over the main one.
    const QImage dialog(home.path("second.win0.png"));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_GT(dialog.width(), 100);
    EXPECT_GT(dialog.height(), 60);
}

TEST(Program, AThemeWhoseRoleIsNoColourIsNamedWithItsFile)
{
    ProgramHome home;
    ASSERT_TRUE(QDir().mkpath(home.path("themes")));
    const QString theme = home.path("themes/odd.json");
    QFile file(theme);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"Odd": {"Foreground": 12, "Primary": "#ff202020"}})");
    file.close();
    const ProgramRun run =
        run_program(program, home.environment(),
                    {{"PELORA_SHOT", home.path("shot.png")}, {"PELORA_THEME_DIR", home.path("themes")}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QString line = "layers.theme " + theme + ": role \"Foreground\" is not a colour\n";
    EXPECT_EQ(run.out.count(line), 1) << run.out.toStdString();
    // The shipped themes are all colours and say nothing.
    EXPECT_EQ(run.out.count("is not a colour"), 1) << run.out.toStdString();
}

TEST(Program, WithoutAnyThemeReportsFailureAndExitsWithOne)
{
    // A deployed layout beside a copy of the executable, with styles but no themes.
    ProgramHome home;
    QDir root(home.path(""));
    ASSERT_TRUE(root.mkpath("bin/assets/pelora/styles"));
    ASSERT_TRUE(root.mkpath("bin/assets/pelora/themes"));
    ASSERT_TRUE(root.mkpath("bin/assets/app/styles"));
    const QString copy = root.filePath("bin/pelora");
    ASSERT_TRUE(QFile::copy(program, copy));

    const QString shot = home.path("never.png");
    const ProgramRun run = run_program(copy, home.environment(), {{"PELORA_SHOT", shot}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "Pelora: failed to initialize.\n");
    EXPECT_FALSE(QFileInfo::exists(shot));
}

}  // namespace
