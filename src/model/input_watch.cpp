// Change detection between renders: a merge walk over each per-node map and its copy, collecting
// the keys whose entries appeared, vanished or changed, then bringing the copy up to date.

#include "model/input_watch.h"

#include <algorithm>

#include "layers/theme.h"

namespace Pelora {
namespace {

const std::string& key_of(const std::string& key)
{
    return key;
}
template <typename K, typename V> const std::string& key_of(const std::pair<const K, V>& entry)
{
    return entry.first;
}

bool same_entry(const std::string&, const std::string&)
{
    return true;
}
template <typename K, typename V>
bool same_entry(const std::pair<const K, V>& a, const std::pair<const K, V>& b)
{
    return a.second == b.second;  // doubles compare exactly, so a NaN always counts as changed
}

template <typename Container> void refresh(Container& copy, const Container& now, const std::string& key)
{
    auto it = now.find(key);
    if (it == now.end())
        copy.erase(key);
    else if constexpr (requires { it->second; })
        copy.insert_or_assign(key, it->second);
    else
        copy.insert(key);
}

// Appends the keys in which `now` and `copy` differ, then makes `copy` equal to `now`.
template <typename Container>
void collect(const Container& now, Container& copy, std::vector<std::string>& changed)
{
    const std::size_t first = changed.size();
    auto a = now.begin();
    auto b = copy.begin();
    while (a != now.end() || b != copy.end()) {
        if (b == copy.end() || (a != now.end() && key_of(*a) < key_of(*b))) {
            changed.push_back(key_of(*a++));
        } else if (a == now.end() || key_of(*b) < key_of(*a)) {
            changed.push_back(key_of(*b++));
        } else {
            if (!same_entry(*a, *b))
                changed.push_back(key_of(*a));
            ++a;
            ++b;
        }
    }
    for (std::size_t i = first; i < changed.size(); ++i)
        refresh(copy, now, changed[i]);
}

}  // namespace

void InputWatch::scan(const PApp& app)
{
    changed_.clear();
    collect(app.text_overrides, text_, changed_);
    collect(app.source_overrides, source_, changed_);
    collect(app.href_overrides, href_, changed_);
    collect(app.data_overrides, data_, changed_);
    collect(app.height_overrides, height_, changed_);
    collect(app.hidden, hidden_, changed_);
    collect(app.node_states, node_states_, changed_);
    collect(app.options, options_, changed_);
    collect(app.selections, selections_, changed_);
    std::sort(changed_.begin(), changed_.end());
    changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());

    // Exactly what evaluation reads of the active theme outside theme lists.
    ThemeView theme;
    auto it = app.themes.find(app.theme_name);
    if (it != app.themes.end()) {
        theme.active = true;
        theme.name = it->second.name;
        theme.publisher = it->second.publisher;
        theme.secondary = Layers::role_text(it->second, "Secondary");
    }
    // Exact comparison: a NaN height always counts as changed.
    height_changed_ = !scanned_ || !(app.content_height == content_height_);
    content_height_ = app.content_height;
    if (!scanned_ || !(theme == theme_)) {
        ++generation_;
        theme_ = std::move(theme);
    }
    scanned_ = true;
}

bool InputWatch::touches(std::string_view path) const
{
    if (changed_.empty())
        return false;
    auto it = std::lower_bound(changed_.begin(), changed_.end(), path,
                               [](const std::string& key, std::string_view p) { return key < p; });
    for (; it != changed_.end(); ++it) {
        std::string_view key = *it;
        if (!key.starts_with(path))
            return false;
        if (key.size() == path.size() || key[path.size()] == '/')
            return true;
        if (static_cast<unsigned char>(key[path.size()]) > '/')
            return false;
    }
    return false;
}

}  // namespace Pelora
