#pragma once

#include "runtime/config.h"

namespace Pelora {

// The configuration of the demonstration application. PELORA_UPDATE_URL, when set (even to an
// empty text), replaces the manifest URL and pretends to be version 1.0.0 so that any newer
// manifest offers an update.
DesktopAppConfig demo_config();

}  // namespace Pelora
