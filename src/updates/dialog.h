#pragma once

// The update dialog logic. The dialog, its buttons and the version section are layers of the
// application's style files; this code only drives them by node path through the model.

#include <string>

namespace Pelora {

class PApp;

// Wires the update dialog below root layer `root` and the settings menu of window `window`:
// shows the running version, registers the button handlers, and schedules a first automatic
// check after 3 s plus periodic ones every "update.check_hours" hours (at most a week). Without
// a manifest URL it hides the check button and does nothing else.
void install_update_dialog(PApp& app, const std::string& root, const std::string& window);

}  // namespace Pelora
