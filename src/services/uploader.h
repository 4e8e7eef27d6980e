#pragma once

// File uploads for application logic: the user chooses one file, which is sent as a one-part
// multipart form. The result arrives on the GUI thread, followed by a render request.

#include <QString>

#include <functional>

namespace Pelora {

class PApp;

// Asks the user for a file to open; returns its path, or an empty text when cancelled.
using ChooseUploadFile = std::function<QString(const QString& caption, const QString& filter)>;

// Sets app's upload_hook, choosing the file with the platform's open-file dialog.
void install_qt_uploader(PApp& app);

// The same with another way of choosing the file (tests cannot click a dialog).
void install_qt_uploader(PApp& app, ChooseUploadFile choose);

}  // namespace Pelora
