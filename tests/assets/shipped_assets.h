#pragma once

// The asset files that ship with the program, loaded the way the runtime loads them.

#include "layers/engine.h"
#include "layers/theme.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace assets_test {

const std::filesystem::path& framework_dir();  // assets/pelora
const std::filesystem::path& app_dir();        // assets/demo

struct LoadedStyles {
    std::unique_ptr<Layers::Engine> engine = std::make_unique<Layers::Engine>();
    std::string output;  // everything the engine printed on standard output while loading
};

// The runtime's widget layers into "Pelora", its mounts and the demo's styles into the root, then
// the links: the order of the application model.
LoadedStyles load_shipped_styles();

// Every shipped theme file, read with the runtime's theme reader; `file` names it in messages.
struct ShippedTheme {
    std::string file;
    Layers::Theme theme;
};
std::vector<ShippedTheme> load_shipped_themes();

// Names of the base layers along `layer`'s chain, the layer itself first.
std::vector<std::string> base_chain(const Layers::LLayer* layer);

// Every layer below `layer`, depth first.
std::vector<const Layers::LLayer*> all_layers(const Layers::LLayer& layer);

}  // namespace assets_test
