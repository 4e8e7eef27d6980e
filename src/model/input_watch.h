#pragma once

// What changed in the model's per-node data and in the global inputs of evaluation since the last
// render. The model's maps are plain public members that application logic writes at will, so the
// only proof that a path's data is unchanged is a comparison with a copy taken at the last render.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/app.h"

namespace Pelora {

class InputWatch {
public:
    // Compares the model's inputs with the copies of the last scan and takes new copies.
    void scan(const PApp& app);

    // True when data of `path` or of any path below it (path + "/" ...) changed in the last scan.
    bool touches(std::string_view path) const;
    // True when `map` holds a key below `path` (path + "/" ...).
    template <typename Map> static bool has_key_below(const Map& map, std::string_view path);

    // Changes whenever an input that any node may read changed: the active theme as evaluation
    // sees it.
    std::uint64_t generation() const { return generation_; }
    // True when the content height changed in the last scan; only nodes with viewport heights
    // read it, so a window that merely got its size changes nothing else.
    bool height_changed() const { return height_changed_; }

private:
    struct ThemeView {
        bool active = false;
        std::string name;
        std::string publisher;
        std::string secondary;
        bool operator==(const ThemeView&) const = default;
    };

    std::vector<std::string> changed_;  // sorted, without repeats
    std::map<std::string, std::string> text_, source_, href_, data_, selections_;
    std::map<std::string, double> height_;
    std::set<std::string> hidden_;
    std::map<std::string, std::set<std::string>> node_states_;
    std::map<std::string, OptionList> options_;
    ThemeView theme_;
    double content_height_ = 0;
    bool scanned_ = false;
    bool height_changed_ = true;
    std::uint64_t generation_ = 0;
};

template <typename Map> bool InputWatch::has_key_below(const Map& map, std::string_view path)
{
    // Keys below `path` sort after every key that is `path` followed by a byte smaller than "/".
    for (auto it = map.lower_bound(std::string(path)); it != map.end(); ++it) {
        std::string_view key = it->first;
        if (!key.starts_with(path))
            return false;
        if (key.size() > path.size()) {
            if (key[path.size()] == '/')
                return true;
            if (static_cast<unsigned char>(key[path.size()]) > '/')
                return false;
        }
    }
    return false;
}

}  // namespace Pelora
