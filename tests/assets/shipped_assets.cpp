/*
 * Loads the style and theme files from the source tree for the asset tests and flattens layer
 * structures into plain lists. The styles go into a fresh engine whose standard output is
 * captured, so tests can look for diagnostics afterwards. Themes are parsed one by one without an
 * engine.
 */
#include "shipped_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace assets_test {

namespace fs = std::filesystem;

const fs::path& framework_dir()
{
    static const fs::path dir = fs::path(PELORA_SOURCE_DIR) / "assets" / "pelora";
    return dir;
}

const fs::path& app_dir()
{
    static const fs::path dir = fs::path(PELORA_SOURCE_DIR) / "assets" / "demo";
    return dir;
}

LoadedStyles load_shipped_styles()
{
    LoadedStyles loaded;
    // Capture has to begin before the first load and end after link resolution, or messages from
    // either step would be missing from the output.
    testing::internal::CaptureStdout();
    loaded.engine->load_directory((framework_dir() / "styles" / "widgets").string(), "Pelora");
    loaded.engine->load_directory((framework_dir() / "styles" / "mounts").string(), "");
    loaded.engine->load_directory((app_dir() / "styles").string(), "");
    loaded.engine->resolve_links();
    loaded.output = testing::internal::GetCapturedStdout();
    return loaded;
}

std::vector<ShippedTheme> load_shipped_themes()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(framework_dir() / "themes"))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes failures appear in the same order
    // everywhere.
    std::sort(files.begin(), files.end());

    std::vector<ShippedTheme> themes;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ShippedTheme shipped;
        shipped.file = file.filename().string();
        // The failure is not fatal: the entry is still added, and the other files are still read.
        if (!Layers::parse_theme_file(text.str(), shipped.theme))
            ADD_FAILURE() << shipped.file << " is not a theme file";
        themes.push_back(std::move(shipped));
    }
    return themes;
}

std::vector<std::string> base_chain(const Layers::LLayer* layer)
{
    std::vector<std::string> names;
    // The limit of 64 names ends the walk even if bases form a cycle. A null layer gives an empty
    // list.
    for (; layer && names.size() < 64; layer = layer->base())
        names.push_back(layer->name());
    return names;
}

std::vector<const Layers::LLayer*> all_layers(const Layers::LLayer& layer)
{
    std::vector<const Layers::LLayer*> out;
    for (const auto* child : layer.child_layers()) {
        out.push_back(child);
        const auto below = all_layers(*child);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

}  // namespace assets_test
