#include "chrome/demo_setup.h"

#include "model/app.h"

namespace Pelora {

void demo_setup(PApp& app)
{
    app.root = "App";
}

}  // namespace Pelora
