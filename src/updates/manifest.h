#pragma once

// The update manifest: a JSON object naming the latest version and where to get it.
//
//   {"version": "3.2.0", "notes_url": "https://...", "download_page": "https://...",
//    "platforms": {"windows-x86_64": {"url": "https://..."}}}
//
// The manifest comes from the network, so it is treated as hostile: nothing in it can throw or
// crash the parser, and only absolute http and https addresses are taken from it. Any other
// address (file:, a custom scheme, a relative path) reads as absent, because the desktop's URL
// handler could start a local program for it.

#include <string>
#include <string_view>

#include "updates/update_types.h"

namespace Pelora {

// Fills version, notes_url, download_page and download_url of `result` from `body`. On failure
// returns false and puts the reason into result.error; ok and available are left untouched.
bool parse_manifest(std::string_view body, std::string_view platform_key, UpdateResult& result);

// True for an absolute "http://" or "https://" address with a host and no control characters.
bool is_web_url(std::string_view url);

}  // namespace Pelora
