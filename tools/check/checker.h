#pragma once

// The style checker: loads an application's styles and themes together with the runtime's own,
// the way the program does, and reports everything that is wrong or suspicious in them.

#include <string>
#include <vector>

#include "check/finding.h"

namespace Pelora::Check {

struct CheckRequest {
    // The runtime's assets: "styles" (with "widgets" and "mounts"), "themes" and "icons".
    std::string framework_dir;
    // Application asset directories (holding "styles", and perhaps "icons" and "media"), or style
    // directories themselves.
    std::vector<std::string> paths;
};

struct CheckReport {
    std::vector<Finding> findings;  // in file order, then line order
    std::size_t files = 0;          // style and theme files looked at
};

CheckReport check(const CheckRequest& request);

// The framework directory beside the running program ("<program dir>/assets/pelora").
std::string framework_beside_program();

}  // namespace Pelora::Check
