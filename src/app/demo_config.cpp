#include "app/demo_config.h"

#include <cstdlib>

namespace Pelora {

DesktopAppConfig demo_config()
{
    DesktopAppConfig config;
    config.organization = "quelbarworks";
    config.app_name = "Pelora";
    config.window_title = "Pelora Demo";
    config.icon = "logo_pelora_badge";
    config.app_id = "pelorademo";
    config.default_theme = "Dark (quelbarworksllc)";
    // The source tree's own assets; a deployed asset tree beside the executable takes over.
    config.framework_dir = PELORA_DEV_FRAMEWORK_DIR;
    config.style_dirs = {PELORA_DEV_APP_DIR "/styles"};
    config.version = "3.1.1";
    config.update_manifest_url = PELORA_DOWNLOAD_HOST "/downloads/pelora/latest.json";
    if (const char* url = std::getenv("PELORA_UPDATE_URL")) {
        config.version = "1.0.0";
        config.update_manifest_url = url;
    }
    return config;
}

}  // namespace Pelora
