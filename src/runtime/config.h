#pragma once

// The one record through which an application tells the runtime who it is and where its assets are.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Pelora {

class PApp;

struct DesktopAppConfig {
    std::string organization;  // empty: the settings store uses app_name instead
    std::string app_name = "Pelora App";
    std::string window_title = "Pelora App";
    std::string icon;    // a ".png" file in the icon directories, otherwise an SVG icon name
    std::string app_id;  // desktop file name, set only when non-empty
    std::string version;
    std::string update_manifest_url;  // empty: no update defaults in the store
    std::string update_platform;      // empty: the running platform's own key
    std::int32_t update_check_hours = 24;
    std::string default_theme = "Dark (quelbarworksllc)";
    std::string framework_dir;  // the runtime's own "/styles", "/themes" and "/icons"
    std::vector<std::string> style_dirs;
    std::vector<std::string> icon_dirs;
    std::vector<std::string> media_roots;
    std::function<void(PApp&)> setup;  // empty: the demonstration set-up
};

// Runs the whole desktop program and answers the process exit code. The argument count is
// handed on by reference because Qt may consume its own command-line options.
int run_desktop(int& argc, char** argv, const DesktopAppConfig& config);

}  // namespace Pelora
