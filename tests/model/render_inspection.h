#pragma once

// The model's own tests look at how much of a render was reused; PApp lets this one type see its
// render workspace.

#include "model/app.h"
#include "model/incremental_render.h"

namespace Pelora {

struct RenderInspection {
    static const RenderWorkspace& workspace(const PApp& app) { return *app.workspace_; }
};

}  // namespace Pelora
