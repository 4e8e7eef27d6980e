#pragma once

// The update checker: fetches the manifest through the model's HTTP hook, records the time of the
// fetch in the store and reports whether a newer version exists. It keeps no state of its own.

#include <functional>

#include "updates/update_types.h"

namespace Pelora {

class PApp;

using UpdateCompletion = std::function<void(const UpdateResult&)>;

// Reads "update.manifest_url", "update.platform_key" and "update.check_hours" from the store.
UpdateConfig read_update_config(const PApp& app);

// Calls `done` exactly once: at once for a configuration error, otherwise when the HTTP hook
// delivers its response. Uses only manifest_url and platform_key of `config`.
void check_for_updates(PApp& app, const UpdateConfig& config, UpdateCompletion done);

// Leading-integer conversion: optional white space and sign, then digits; anything else stops
// it, and text without digits gives 0. Values beyond the int range saturate.
int parse_leading_int(const std::string& text);

}  // namespace Pelora
