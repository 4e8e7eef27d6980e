/*
 * Exercises the user's theme directories from the dialog's buttons down to the saved setting. A
 * test loads a fixture app, installs the service with a picker that answers from a queue, and
 * clicks through render and dispatch; it then compares the published list, the app's themes and
 * the QSettings entry. Settings and environment belong to the whole process, so the fixture resets
 * both and keeps its files in temporary directories. Whatever a test puts in the setting or in
 * PELORA_THEME_DIR has to be there before install(), which picks it up. The last test opens the
 * real folder dialog and closes it from a timer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/theme_sources.h"
#include "layers/theme.h"
#include "model/app.h"
#include "support/qt_print.h"

namespace Pelora {
namespace {

const std::string fixtures = std::string(PELORA_FIXTURES) + "/chrome";
const std::string body = "App/Theme Directories Dialog/Body";
const std::string add_button = body + "/Add Button";
const std::string base_theme = "Base (Fixture)";  // the one theme shipped beside the styles
const QString settings_key = QStringLiteral("themes/directories");

// A failed ASSERT leaves only this helper, not the calling test, which then goes on without the
// file. The file is closed when the function returns, so the bytes are on disk before a scan
// starts.
void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The app lists such a theme under its name and publisher together: "Night" becomes "Night
// (User)". The strings are pasted into the JSON as they are, so they must not contain quotes or
// backslashes.
void write_theme(const QString& dir, const QString& file, const std::string& name, const std::string& primary)
{
    write_file(dir + "/" + file,
               QByteArray::fromStdString("{\"" + name +
                                         "\": {\"_meta\": {\"publisher\": \"User\"}, \"Primary\": \"" +
                                         primary + "\"}}"));
}

std::vector<std::string> ids(const PApp& app)
{
    std::vector<std::string> out;
    auto it = app.lists.find("themeSources");
    if (it != app.lists.end())
        for (const auto& entry : it->second)
            out.push_back(entry.id);
    return out;
}

std::string label(const PApp& app, const std::string& id)
{
    for (const auto& entry : app.lists.at("themeSources"))
        if (entry.id == id)
            return entry.fields.at("label");
    return "(no entry)";
}

// Builds a new QSettings on each call, which finds the store through the names given in SetUp(). A
// missing key and a stored empty list both come back empty; tests that care about the difference
// ask contains().
QStringList saved()
{
    return QSettings().value(settings_key).toStringList();
}

// The id holds the path exactly as it was picked, so the same directory with and without a
// trailing slash has two ids.
std::string id_of(const QString& path)
{
    return "dir:" + path.toStdString();
}

class ThemeSourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings_dir_.isValid());
        ASSERT_TRUE(themes_.isValid());
        // The path must be set before the first QSettings is built, as existing objects do not
        // follow it. Some platforms ignore it for the native format; there the test's own
        // organization name and the clear() keep runs apart.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir_.path());
        QCoreApplication::setOrganizationName("pelora-theme-sources-test");
        QCoreApplication::setApplicationName("theme-sources");
        QSettings().clear();
        qunsetenv("PELORA_THEME_DIR");
    }
    void TearDown() override { qunsetenv("PELORA_THEME_DIR"); }

    // A model over the chrome fixture with its one shipped theme; the dialog is left visible.
    static void load(PApp& app, bool with_shipped_theme = true)
    {
        const std::string themes = with_shipped_theme ? fixtures + "/framework/themes" : fixtures + "/none";
        app.load(themes, fixtures + "/framework", "", {fixtures + "/app"});
        app.root = "App";
    }

    // Installs the service with a picker that answers the next queued path.
    void install(PApp& app)
    {
        // The picker captures the fixture, so an app must not outlive it; the tests keep theirs as
        // locals. An empty queue answers an empty path, the same as a cancelled dialog, and is
        // still counted in picks_.
        install_theme_sources(app, [this] {
            ++picks_;
            QString next = answers_.isEmpty() ? QString() : answers_.takeFirst();
            return next;
        });
    }

    // Clicks the dialog's add button as a user would, through the rendered list binding.
    void click_add(PApp& app, const QString& answer)
    {
        // The answer is queued first because the picker runs inside the dispatch. Rendering comes
        // before the click so that it lands on a tree showing the current list.
        answers_.append(answer);
        app.render();
        app.dispatch(add_button, "click");
    }

    static void click_remove(PApp& app, const QString& path)
    {
        app.render();
        // The id contains slashes of its own: for /tmp/a the node path ends in "Source
        // List/dir:/tmp/a/Remove Button".
        app.dispatch(body + "/Source List/" + id_of(path) + "/Remove Button", "click");
    }

    QTemporaryDir settings_dir_;
    QTemporaryDir themes_;
    QStringList answers_;
    int picks_ = 0;
};

TEST_F(ThemeSourcesTest, AddedDirectoryAndItsThemesComeBackAfterRestart)
{
    const QString dir = themes_.path();
    write_theme(dir, "night.json", "Night", "#ff000080");
    write_theme(dir, "dawn.json", "Dawn", "#ffff8000");
    // From here on nothing may become a theme: a file cut short, an object without themes, an
    // upper-case suffix, another suffix and a file one directory down. Only night.json and
    // dawn.json count.
    write_file(dir + "/broken.json", "{\"Half\": ");
    write_file(dir + "/empty.json", "{}");
    write_theme(dir, "upper.JSON", "Upper", "#ff111111");
    write_theme(dir, "notes.txt", "Notes", "#ff222222");
    ASSERT_TRUE(QDir(dir).mkdir("nested"));
    write_theme(dir + "/nested", "deep.json", "Deep", "#ff333333");

    {
        // The inner scope destroys this app before the next one starts, so the second can know the
        // directory only from the setting.
        PApp app;
        load(app);
        install(app);
        EXPECT_TRUE(ids(app).empty());
        click_add(app, dir);
        EXPECT_EQ(picks_, 1);
        EXPECT_EQ(ids(app), std::vector<std::string>{id_of(dir)});
        EXPECT_EQ(label(app, id_of(dir)), QDir(dir).dirName().toStdString());
        EXPECT_EQ(saved(), QStringList{dir});
        std::vector<std::string> names;
        for (const auto& [name, theme] : app.themes)
            names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{base_theme, "Dawn (User)", "Night (User)"}));
    }

    PApp restarted;
    load(restarted);
    install(restarted);
    EXPECT_EQ(ids(restarted), std::vector<std::string>{id_of(dir)});
    EXPECT_EQ(restarted.themes.count("Night (User)"), 1u);
    EXPECT_EQ(restarted.themes.count("Dawn (User)"), 1u);
    EXPECT_EQ(restarted.themes.count("Deep (User)"), 0u);
    EXPECT_EQ(saved(), QStringList{dir});
}

TEST_F(ThemeSourcesTest, CancelledPickerChangesNothing)
{
    PApp app;
    load(app);
    install(app);
    click_add(app, QString());
    EXPECT_EQ(picks_, 1);
    EXPECT_TRUE(ids(app).empty());
    // saved() would be empty for a stored empty list too; contains() shows that nothing was
    // written at all.
    EXPECT_FALSE(QSettings().contains(settings_key));
    EXPECT_EQ(app.themes.size(), 1u);
}

// A theme file beyond the size limit in a user's directory is skipped unread, with one line; the
// other themes of the directory still load.
TEST_F(ThemeSourcesTest, OversizedThemeFilesAreSkippedWithOneLine)
{
    write_theme(themes_.path(), "small.json", "Small", "#ff010203");
    QFile huge(themes_.filePath("huge.json"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused. resize() extends the file
    // without the test having to build its content.
    ASSERT_TRUE(huge.resize(static_cast<qint64>(Layers::theme_file_limit) + 1));
    huge.close();
    qputenv("PELORA_THEME_DIR", themes_.path().toUtf8());

    PApp app;
    load(app);
    // Capturing starts after load(), so only what install() prints is compared, and as a whole: a
    // second line would fail the test.
    testing::internal::CaptureStderr();
    install(app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "themes: " + huge.fileName().toStdString() + ": the file is larger than 8 MB; skipped.\n");
    EXPECT_EQ(app.themes.count("Small (User)"), 1u);
    EXPECT_EQ(app.themes.size(), 2u);
}

TEST_F(ThemeSourcesTest, EnvironmentDirectoryIsListedButNeverSaved)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    write_theme(themes_.path(), "env.json", "Env", "#ff010203");
    qputenv("PELORA_THEME_DIR", themes_.path().toUtf8());

    PApp app;
    load(app);
    install(app);
    EXPECT_EQ(ids(app), std::vector<std::string>{id_of(themes_.path())});
    EXPECT_EQ(app.themes.count("Env (User)"), 1u);
    EXPECT_FALSE(QSettings().contains(settings_key));

    // Adding the listed directory again changes nothing, not even the setting.
    click_add(app, themes_.path());
    EXPECT_EQ(ids(app).size(), 1u);
    EXPECT_FALSE(QSettings().contains(settings_key));

    click_add(app, other.path());
    EXPECT_EQ(ids(app).size(), 2u);
    EXPECT_EQ(saved(), QStringList{other.path()});

    // Removing it takes it out of the list for the rest of the run.
    click_remove(app, themes_.path());
    EXPECT_EQ(ids(app), std::vector<std::string>{id_of(other.path())});
    EXPECT_EQ(app.themes.count("Env (User)"), 0u);
    EXPECT_EQ(saved(), QStringList{other.path()});
}

TEST_F(ThemeSourcesTest, SavedAndEnvironmentDirectoryIsListedOnceAndStaysSaved)
{
    write_theme(themes_.path(), "both.json", "Both", "#ff040506");
    QSettings().setValue(settings_key, QStringList{themes_.path()});
    qputenv("PELORA_THEME_DIR", themes_.path().toUtf8());

    PApp app;
    load(app);
    install(app);
    EXPECT_EQ(ids(app), std::vector<std::string>{id_of(themes_.path())});
    EXPECT_EQ(saved(), QStringList{themes_.path()});

    // It came from the setting first, so a later save keeps it.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    click_add(app, other.path());
    // The list is kept sorted by path, and temporary directories have random names, so the
    // expected order has to be worked out at run time.
    QStringList expected{themes_.path(), other.path()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(saved(), expected);
}

// Start-up only reads the setting: a run that stops while scanning must not shorten it.
TEST_F(ThemeSourcesTest, StartUpLeavesTheSavedListAsItWas)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    // Out of order, with an empty entry and a duplicate: four stored entries give two listed ones.
    // The setting must still read back as these four until the user changes something.
    QStringList stored{second.path(), first.path(), QString(), second.path()};
    QSettings().setValue(settings_key, stored);

    PApp app;
    load(app);
    install(app);
    EXPECT_EQ(saved(), stored);
    QStringList listed{first.path(), second.path()};
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(ids(app), (std::vector<std::string>{id_of(listed[0]), id_of(listed[1])}));

    // The next change saves the list in its tidy form.
    click_remove(app, first.path());
    EXPECT_EQ(saved(), QStringList{second.path()});
}

TEST_F(ThemeSourcesTest, RemovingTheActiveThemesDirectoryActivatesAnotherTheme)
{
    write_theme(themes_.path(), "night.json", "Night", "#ff000080");
    PApp app;
    load(app);
    install(app);
    click_add(app, themes_.path());
    ASSERT_TRUE(app.select_theme("Night (User)"));
    app.render();
    ASSERT_TRUE(app.last_tree);
    EXPECT_EQ(app.last_tree->style->fill, "#ff000080");

    std::vector<std::string> persisted;
    // Set only after Night was selected, so the vector records just the switch that the removal
    // causes, and exactly one call is expected.
    app.set_theme_hook([&persisted](const std::string& name) { persisted.push_back(name); });
    click_remove(app, themes_.path());
    EXPECT_EQ(app.themes.count("Night (User)"), 0u);
    EXPECT_EQ(app.theme_name, base_theme);
    EXPECT_EQ(persisted, std::vector<std::string>{base_theme});
    EXPECT_TRUE(ids(app).empty());
    EXPECT_EQ(saved(), QStringList{});
    app.render();
    EXPECT_EQ(app.last_tree->style->fill, "#ff101010");
}

TEST_F(ThemeSourcesTest, TheLastThemeIsNeverRemoved)
{
    write_theme(themes_.path(), "a.json", "Alpha", "#ff0000aa");
    write_theme(themes_.path(), "b.json", "Beta", "#ff0000bb");
    QSettings().setValue(settings_key, QStringList{themes_.path()});

    PApp app;
    load(app, false);  // no shipped theme: the directory's two are all the model has
    install(app);
    ASSERT_EQ(app.themes.size(), 2u);
    click_remove(app, themes_.path());
    // The directory had two themes and one stays, as the app must keep a theme to draw with. The
    // list entry and the setting go all the same.
    EXPECT_EQ(app.themes.size(), 1u);
    EXPECT_TRUE(ids(app).empty());
    EXPECT_EQ(saved(), QStringList{});
}

TEST_F(ThemeSourcesTest, LabelsAndMissingDirectories)
{
    const QString missing = themes_.path() + "/gone/away";
    const QString trailing = themes_.path() + "/";
    write_theme(themes_.path(), "t.json", "Trail", "#ff0000cc");

    PApp app;
    load(app);
    install(app);
    click_add(app, missing);
    click_add(app, trailing);
    EXPECT_EQ(label(app, id_of(missing)), "away");
    // Nothing follows the last slash that could serve as a label, so the whole path is shown.
    EXPECT_EQ(label(app, id_of(trailing)), trailing.toStdString());
    EXPECT_EQ(app.themes.count("Trail (User)"), 1u);
    QStringList expected{missing, trailing};
    // The trailing path is a prefix of the missing one and sorts first, although it was added
    // second. The missing directory is listed and saved like any other.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(ids(app), (std::vector<std::string>{id_of(expected[0]), id_of(expected[1])}));
}

TEST_F(ThemeSourcesTest, OtherListsActionsAndIdsAreIgnored)
{
    write_theme(themes_.path(), "keep.json", "Keep", "#ff0000dd");
    PApp app;
    load(app);
    bool earlier_called = false;
    // Set before install(), which takes the hook's place without passing calls on: even an action
    // on another list must not reach this one.
    app.set_list_action_hook(
        [&](const std::string&, const std::string&, const std::string&) { earlier_called = true; });
    install(app);
    click_add(app, themes_.path());
    ASSERT_TRUE(app.list_action_hook);

    const std::string id = id_of(themes_.path());
    // Each call has one thing wrong: the list, the action, the id, then the list again for an add.
    // That last one must not open the picker, so picks_ stays at the one from click_add().
    app.list_action_hook("otherList", id, "remove");
    app.list_action_hook("themeSources", id, "rename");
    app.list_action_hook("themeSources", "dir:/not/listed", "remove");
    app.list_action_hook("otherList", "", "add");
    EXPECT_FALSE(earlier_called);
    EXPECT_EQ(picks_, 1);
    EXPECT_EQ(ids(app), std::vector<std::string>{id});
    EXPECT_EQ(app.themes.count("Keep (User)"), 1u);
}

TEST_F(ThemeSourcesTest, PublishingNotifiesTheListListener)
{
    std::vector<size_t> sizes;
    PApp app;
    load(app);
    // Registered before install() because installing already publishes the empty list, the leading
    // 0 in the expected sizes.
    app.on_list("themeSources",
                [&sizes](const std::vector<ListEntry>& entries) { sizes.push_back(entries.size()); });
    install(app);
    click_add(app, themes_.path());
    click_remove(app, themes_.path());
    EXPECT_EQ(sizes, (std::vector<size_t>{0, 1, 0}));
}

// The real folder dialog, inspected while it is open; cancelling it answers an empty path and
// accepting it answers the chosen directory.
TEST_F(ThemeSourcesTest, FolderDialogAsksForADirectory)
{
    struct Seen {
        QString title;
        bool directory_mode = false;
        bool dirs_only = false;
    };
    auto run_dialog = [](const QString& choose, Seen& seen) {
        bool opened = false;
        QTimer poll;
        poll.setInterval(10);
        // pick_theme_directory() blocks until the dialog closes, so the dialog can be reached only
        // from its own event loop. Ticks that come before it is up find no active modal file
        // dialog and wait for the next one.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            opened = true;
            seen.title = dialog->windowTitle();
            seen.directory_mode = dialog->fileMode() == QFileDialog::Directory;
            seen.dirs_only = dialog->testOption(QFileDialog::ShowDirsOnly);
            if (choose.isEmpty()) {
                dialog->reject();
                return;
            }
            // The choice goes into the name field, as a user types it. selectFile() would leave
            // that field alone once it has the focus, and whether it has it by now depends on when
            // the window system got round to activating the dialog.
            const auto fields = dialog->findChildren<QLineEdit*>();
            EXPECT_EQ(fields.size(), 1);
            // EXPECT does not stop the handler, and the timer is already stopped. Without this
            // reject the dialog would stay open and the test would hang.
            if (fields.size() != 1) {
                dialog->reject();
                return;
            }
            fields.front()->setText(choose);
            // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
            // still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the choice
        });
        poll.start();
        const QString chosen = pick_theme_directory();
        poll.stop();
        EXPECT_TRUE(opened);
        return chosen;
    };

    Seen seen;
    EXPECT_TRUE(run_dialog(QString(), seen).isEmpty());
    EXPECT_EQ(seen.title, QStringLiteral("Add Theme Directory"));
    EXPECT_TRUE(seen.directory_mode);
    EXPECT_TRUE(seen.dirs_only);

    Seen second;
    const QString chosen = run_dialog(themes_.path(), second);
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link.
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(themes_.path()).canonicalFilePath());
    EXPECT_FALSE(chosen.isEmpty());
}

}  // namespace
}  // namespace Pelora
