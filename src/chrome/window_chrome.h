#pragma once

// The standard window frame that applications share: title-bar tabs switching between the
// application's pane and the settings menu, the settings sidebar, the theme directories dialog
// and the update dialog. The nodes are written in style files; this wires them to behaviour.

#include <memory>
#include <string>
#include <vector>

#include "chrome/window_tabs.h"

namespace Pelora {

class PApp;

// Address of the documentation page about custom themes, opened by the dialog's learn-more button.
std::string custom_themes_page_url();

// Wires the chrome of window `window` below root layer `root`. The extra definitions are appended
// to the title-bar tabs and to the settings sidebar tabs. Returns the title-bar tabs; callers may
// drop it, since the installed click handlers keep both tab controls alive.
std::shared_ptr<WindowTabs> install_chrome(PApp& app, const std::string& root, const std::string& window,
                                           const std::vector<TabDefinition>& extra_titlebar_tabs = {},
                                           const std::vector<TabDefinition>& extra_sidebar_tabs = {});

}  // namespace Pelora
