#include "chrome/demo_setup.h"

#include "chrome/window_chrome.h"
#include "model/app.h"

namespace Pelora {

namespace {

// The one piece of the demonstration that style files cannot say: a combo box's choices.
const char* const density_combo = "App/Demo Window/App Pane/Content/Input Section/Density Row/Density Combo";

}  // namespace

void demo_setup(PApp& app)
{
    app.root = "App";
    // The returned tabs are held by their click handlers.
    install_chrome(app, "App", "Demo Window");
    app.set_options(density_combo,
                    {{"compact", "Compact"}, {"comfortable", "Comfortable"}, {"spacious", "Spacious"}});
    app.set_selection(density_combo, "comfortable");
}

}  // namespace Pelora
