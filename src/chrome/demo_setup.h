#pragma once

namespace Pelora {

class PApp;

// The set-up the runtime runs when an application brings none: the standard window chrome over
// the root "App" and its window "Demo Window".
void demo_setup(PApp& app);

}  // namespace Pelora
