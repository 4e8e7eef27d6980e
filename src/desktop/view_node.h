#pragma once

// ViewNode: what the view keeps for every node that has widgets, whatever its kind. The kind's own
// widgets and state belong to its controller; the wrappers, opacity and collapse state are the
// same for every kind and stay here.

#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <map>
#include <memory>
#include <string>

#include "desktop/node_controller.h"

namespace Pelora::Desktop {

struct ViewNode {
    NodeKind kind = NodeKind::Box;
    std::unique_ptr<NodeController> controller;
    // The outermost wrapper around the controller's widget (margin wrapper, then width cap), or
    // the widget itself: what sits in the parent's layout.
    QWidget* outer = nullptr;
    QVBoxLayout* margin_layout = nullptr;
    double grow = 0;
    double opacity = 1.0;
    // The node's own opacity times its parent's effective opacity.
    double effective_opacity = 1.0;
    bool collapsed = false;
    QVariantAnimation* collapse_animation = nullptr;

    QWidget* widget() const { return controller->widget(); }
    ChildBox* children() const { return controller->children(); }
};

// Ordered by path, so a node's descendants ("path/...") follow it directly.
using NodeMap = std::map<std::string, ViewNode>;

inline std::string parent_path_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

inline ViewNode* find_node(NodeMap& nodes, const std::string& path)
{
    auto found = nodes.find(path);
    return found == nodes.end() ? nullptr : &found->second;
}

inline const ViewNode* find_node(const NodeMap& nodes, const std::string& path)
{
    auto found = nodes.find(path);
    return found == nodes.end() ? nullptr : &found->second;
}

// The half-open range of keys strictly below `path` in byte order: "path/" up to "path0".
template <class Map>
std::pair<typename Map::iterator, typename Map::iterator> descendants(Map& map, const std::string& path)
{
    return {map.lower_bound(path + '/'), map.lower_bound(path + char('/' + 1))};
}

}  // namespace Pelora::Desktop
