// The file picker with Qt's own dialog, found while it is open, inspected and answered.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "dialog_driving.h"
#include "model/app.h"
#include "services/file_pick.h"
#include "support/qt_print.h"
#include "wait.h"

namespace Pelora {
namespace {

// Names the dialog's list view shows for its current directory, once it has loaded them.
QStringList listed_names(QFileDialog& dialog, int expected_count)
{
    // "listView" is the object name inside Qt's own dialog. Without such a view the result is an
    // empty list.
    auto* view = dialog.findChild<QListView*>("listView");
    if (!view)
        return {};
    QStringList names;
    // The rows appear some time after the dialog opens, so reading at once could give too few. The
    // count is a lower bound: extra rows are returned as well and make the caller's comparison
    // fail.
    wait_until([&] {
        QAbstractItemModel* model = view->model();
        return model && model->rowCount(view->rootIndex()) >= expected_count;
    });
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names << model->index(row, 0, view->rootIndex()).data().toString();
    // Sorted so that the result does not depend on the order of the view.
    names.sort();
    return names;
}

// Gives each test its own model with the picker installed, and a folder holding one subfolder, two
// plain files and one file hidden by its leading dot.
class FilePickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_qt_file_pick(app);
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir("folder");
        for (const char* name : {"notes.txt", "photo.png", ".secret"}) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }

    // Opens the picker; `act` runs once on the open dialog and must close it.
    std::vector<std::string> pick(const PickRequest& request, std::function<void(QFileDialog&)> act)
    {
        // `pick_hook` blocks in the dialog's modal loop, so the test can reach the dialog only
        // from a timer that fires inside that loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before `act` runs, because `act` may run event loops of its own, in which
            // another tick would call it a second time.
            poll.stop();
            act(*dialog);
        });
        poll.start(10);
        std::vector<std::string> results;
        // Every call of the callback is recorded, so the tests can tell one answer from none or
        // several.
        app.pick_hook(request, [&](const std::string& path) { results.push_back(path); });
        return results;
    }

    PApp app;
    QTemporaryDir dir;
};

TEST_F(FilePickTest, DirectoryModeListsOnlyFoldersAndReturnsTheChosenOne)
{
    PickRequest request;
    request.mode = "dir";
    request.title = "Choose a folder";
    request.directory = dir.path().toStdString();
    QStringList names;
    const auto results = pick(request, [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Choose a folder");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        // Canonical paths are compared because a temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        names = listed_names(dialog, 1);
        // Accepting without choosing anything returns the folder the dialog is showing.
        press_accept(dialog);
    });
    EXPECT_EQ(names, QStringList{"folder"});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(QDir(QString::fromStdString(results[0])).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST_F(FilePickTest, SaveModeReturnsATypedNameThatDoesNotExistYet)
{
    PickRequest request;
    request.mode = "save";
    request.directory = dir.path().toStdString();
    const auto results = pick(request, [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(type_file_name(dialog, "report.csv"));
        press_accept(dialog);
    });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], dir.filePath("report.csv").toStdString());
    // The picker only returns the path; creating the file is left to the caller.
    EXPECT_FALSE(QFile::exists(dir.filePath("report.csv")));
}

TEST_F(FilePickTest, OtherModesAcceptOnlyExistingFiles)
{
    // "DIR" belongs here because the mode is matched by case: only the lower-case "dir" asks for
    // folders.
    for (const std::string mode : {"", "open", "DIR"}) {
        SCOPED_TRACE(mode);
        PickRequest request;
        request.mode = mode;
        request.directory = dir.path().toStdString();
        // Two semicolons separate the filters, so this string becomes two entries in the dialog.
        request.filter = "Images (*.png);;All files (*)";
        bool stayed_open = false;
        const auto results = pick(request, [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog.nameFilters(), (QStringList{"Images (*.png)", "All files (*)"}));
            // Qt refuses a missing file with a message box; close it and see the dialog stay.
            QTimer close_warning;
            // The warning runs its own modal loop inside `press_accept`, so the timer that
            // dismisses it must be running before the button is pressed.
            QObject::connect(&close_warning, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    close_warning.stop();
                    box->reject();
                }
            });
            close_warning.start(10);
            EXPECT_TRUE(type_file_name(dialog, dir.filePath("missing.png")));
            press_accept(dialog);
            stayed_open = dialog.isVisible() && dialog.result() != QDialog::Accepted;
            // An existing file is needed now to close the dialog; while it stays open, `pick` does
            // not return.
            EXPECT_TRUE(type_file_name(dialog, dir.filePath("photo.png")));
            press_accept(dialog);
        });
        EXPECT_TRUE(stayed_open);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], dir.filePath("photo.png").toStdString());
    }
}

TEST_F(FilePickTest, HiddenFilesOnlyWhenAsked)
{
    for (const bool show_hidden : {false, true}) {
        SCOPED_TRACE(show_hidden);
        PickRequest request;
        request.directory = dir.path().toStdString();
        request.show_hidden = show_hidden;
        QStringList names;
        pick(request, [&](QFileDialog& dialog) {
            // The folder has three visible entries and one hidden one, hence 4 or 3. The dialog is
            // then cancelled, since only the listing matters here.
            names = listed_names(dialog, show_hidden ? 4 : 3);
            dialog.reject();
        });
        const QStringList expected = show_hidden ? QStringList{".secret", "folder", "notes.txt", "photo.png"}
                                                 : QStringList{"folder", "notes.txt", "photo.png"};
        EXPECT_EQ(names, expected);
    }
}

// A name is typed before cancelling to show that it is dropped. The callback still runs exactly
// once, with an empty path, so the caller learns that the picker has closed.
TEST_F(FilePickTest, CancellingGivesOneEmptyPath)
{
    PickRequest request;
    request.directory = dir.path().toStdString();
    const auto results = pick(request, [](QFileDialog& dialog) {
        type_file_name(dialog, "notes.txt");
        dialog.reject();
    });
    EXPECT_EQ(results, std::vector<std::string>{""});
}

}  // namespace
}  // namespace Pelora
