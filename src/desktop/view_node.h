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
    bool collapsed = false;
    // The width cap is a CapItem in the parent's layout (holding `outer`), of this width.
    bool cap_item = false;
    int cap_width = 0;
    std::unique_ptr<NodeController> controller;
    // The outermost widget of the node: a width-cap container, else the margin wrapper, else
    // the widget itself. It is what sits in the parent's layout, alone or inside a cap item.
    QWidget* outer = nullptr;
    double grow = 0;
    double opacity = 1.0;
    // The node's own opacity times its parent's effective opacity.
    double effective_opacity = 1.0;

    QWidget* widget() const { return controller->widget(); }
    ChildBox* children() const { return controller->children(); }

    // The layout of the margin wrapper, if the node has one.
    QVBoxLayout* margin_layout() const { return rare_ ? rare_->margin_layout : nullptr; }
    void set_margin_layout(QVBoxLayout* layout)
    {
        if (layout || rare_)
            rare().margin_layout = layout;
    }
    // The animation folding or unfolding the node, while one runs.
    QVariantAnimation* collapse_animation() const { return rare_ ? rare_->collapse_animation : nullptr; }
    void set_collapse_animation(QVariantAnimation* animation)
    {
        if (animation || rare_)
            rare().collapse_animation = animation;
    }

private:
    // Few nodes have a margin wrapper or a running fold: the two pointers live apart, so that
    // the record of every node of a long list is one allocation size class smaller.
    struct Rare {
        QVBoxLayout* margin_layout = nullptr;
        QVariantAnimation* collapse_animation = nullptr;
    };
    Rare& rare()
    {
        if (!rare_)
            rare_ = std::make_unique<Rare>();
        return *rare_;
    }

    std::unique_ptr<Rare> rare_;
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
