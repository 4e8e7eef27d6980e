/*
 * Answers an application's file-choice request with a modal dialog. The installed hook calls pick,
 * which lets configure turn the request into dialog settings, blocks until the user decides and
 * passes the outcome straight to the completion.
 */
#include "services/file_pick.h"

#include <QDir>
#include <QFileDialog>

#include <string>

#include "model/app.h"

namespace Pelora {
namespace {

void configure(QFileDialog& dialog, const PickRequest& request)
{
    // Qt's own dialog behaves the same on every desktop, and it can be driven in tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.mode == "dir") {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else if (request.mode == "save") {
        // The file mode stays at Qt's default, which accepts a name that does not exist yet. Any
        // mode other than "dir" and "save", an empty one included, asks for one existing file.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.filter.empty())
        dialog.setNameFilter(QString::fromStdString(request.filter));
    // Added to the filter already set, so hidden entries appear beside the usual ones.
    if (request.show_hidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (!request.directory.empty())
        dialog.setDirectory(QString::fromStdString(request.directory));
}

std::string pick(const PickRequest& request)
{
    QFileDialog dialog(nullptr, QString::fromStdString(request.title));
    configure(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}

}  // namespace

void install_qt_file_pick(PApp& app)
{
    app.set_pick_hook([](const PickRequest& request, PApp::PickCompletion done) {
        const std::string path = pick(request);
        if (done)
            done(path);
    });
}

}  // namespace Pelora
