#pragma once

// The update checker: fetches the manifest through the model's HTTP hook, records the time of the
// fetch in the store and reports whether a newer version exists. It keeps no state of its own.

#include <cstddef>
#include <functional>

#include "updates/update_types.h"

namespace Pelora {

class PApp;

// A manifest is a few hundred bytes; the request asks the HTTP service for no more than this,
// and a longer body is refused without being parsed.
constexpr std::size_t manifest_body_limit = std::size_t{1} << 20;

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
