// Tasks: a small task list written against the Pelora SDK. The interface is in assets/styles; the
// logic in task_board.cpp talks to it through the application model only.

#include "runtime/config.h"
#include "task_board.h"

int main(int argc, char** argv)
{
    Pelora::DesktopAppConfig config;
    config.organization = "Pelora Examples";
    config.app_name = "Tasks";
    config.window_title = "Tasks";
    config.icon = "check";
    config.version = TASKS_VERSION;
    config.default_theme = "Light (quelbarworksllc)";
    // The assets are found beside the executable, where pelora_add_application puts them.
    config.setup = [](Pelora::PApp& app) { Tasks::install(app); };
    return Pelora::run_desktop(argc, argv, config);
}
