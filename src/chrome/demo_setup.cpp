#include "chrome/demo_setup.h"

#include "chrome/window_chrome.h"
#include "model/app.h"

namespace Pelora {

void demo_setup(PApp& app)
{
    app.root = "App";
    // The returned tabs are held by their click handlers.
    install_chrome(app, "App", "Demo Window");
}

}  // namespace Pelora
