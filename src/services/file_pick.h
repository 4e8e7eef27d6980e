#pragma once

// Choosing a file, a save location or a directory for application logic, with Qt's own modal
// file dialog.

namespace Pelora {

class PApp;

// Sets app's pick_hook. The hook shows the dialog and calls its completion once, before it
// returns, with the chosen path or an empty text.
void install_qt_file_pick(PApp& app);

}  // namespace Pelora
