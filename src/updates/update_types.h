#pragma once

// Records of the update checker: where to look, and what one check found.

#include <string>

namespace Pelora {

// Read from the model's store each time the update logic is installed.
struct UpdateConfig {
    std::string manifest_url;  // "update.manifest_url"
    std::string platform_key;  // "update.platform_key", for example "windows-x86_64"
    int check_hours = 24;      // "update.check_hours"
};

// The single outcome of one check.
struct UpdateResult {
    bool ok = false;            // the manifest was fetched and understood
    std::string error;          // why, when not ok
    bool available = false;     // the manifest's version is newer than the running one
    std::string version;        // the manifest's "version"
    std::string notes_url;      // release notes page
    std::string download_page;  // general download page
    std::string download_url;   // this platform's download, else download_page
};

}  // namespace Pelora
