#pragma once

// Persistent per-user data (the active theme and the model's store) and the deployed asset layout.

#include <QString>

#include <string>

#include "runtime/config.h"

namespace Pelora {

class PApp;

// When <exe dir>/assets/pelora/styles exists, points the configuration's directories at the
// deployed asset tree beside the executable; otherwise leaves the development layout alone.
void apply_deployed_assets(DesktopAppConfig& config, const std::string& executable_dir);

// The start theme: PELORA_THEME when set, otherwise the persisted "themes/active_theme".
std::string start_theme_name(const std::string& default_theme);

// Qt reads a damaged settings file without complaint but keeps only part of it (an unterminated
// quote swallows every section after it), and the first write would then replace the file with
// that part. So, before anything is written, a file that did not read in full is copied beside
// itself as FILE.unreadable (one line on standard error says so). Returns the copy's path, or
// empty when the file read cleanly, is missing, or the same copy already exists.
QString keep_unreadable_settings();

// Fills the model's store from the "store" settings group (direct children only).
void load_persisted_store(PApp& app);

// Persists store writes under "store/" + key; an empty value removes the key.
void install_store_hook(PApp& app);

// Persists every change of the active theme as "themes/active_theme".
void install_theme_hook(PApp& app);

}  // namespace Pelora
