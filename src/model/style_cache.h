#pragma once

// Results of style evaluation reused between renders. Every entry depends only on the layer tree
// (values, links, children, bases) and the model's three scale factors, so the whole cache is
// dropped as soon as any of those may have changed: attribute value and link changes move the
// tree's change count, structural changes show in the objects' generations; both are compared with
// a snapshot once per render.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "layers/style.h"
#include "layers/tree.h"
#include "model/render_node.h"

namespace Pelora {

class StyleCache {
public:
    StyleCache();
    ~StyleCache();
    StyleCache(const StyleCache&) = delete;
    StyleCache& operator=(const StyleCache&) = delete;

    // Forget everything; the next validate() starts over.
    void invalidate();

    // Call before a render: keeps the entries only when nothing they depend on changed.
    void validate(Layers::LLayer& root, double icon_scale, double font_scale, double spacing_scale);
    // Changes every time the entries are dropped: equal epochs mean an unchanged layer tree.
    std::uint64_t epoch() const { return epoch_; }

    // compute_style followed by scale_for_mobile for the layer under these states.
    const Layers::ComputedStyle& style(const Layers::LLayer* layer, const std::vector<std::string>& states,
                                       bool is_icon);
    // The kind chosen by the layer's own name or its base chain.
    NodeKind kind(const Layers::LLayer* layer);
    // Child layers in order, without those whose base chain (the child excluded) has a "Detail".
    const std::vector<const Layers::LLayer*>& child_layers(const Layers::LLayer* layer);

private:
    struct StyleEntry {
        std::vector<std::string> states;
        Layers::ComputedStyle style;
    };
    struct LayerEntry {
        bool kind_known = false;
        NodeKind kind = NodeKind::Box;
        bool children_known = false;
        std::vector<const Layers::LLayer*> children;
        std::vector<std::unique_ptr<StyleEntry>> styles;
    };
    LayerEntry& entry(const Layers::LLayer* layer);
    void take_snapshot(Layers::LLayer& root);
    void forget_root();
    bool structure_unchanged() const;

    std::unordered_map<const Layers::LLayer*, LayerEntry> layers_;
    // A rename moves the parent's generation, so names need no snapshot of their own; only the
    // root, which has no parent, keeps its name.
    struct Snapshot {
        const Layers::LObject* object;
        std::int64_t generation;
        const Layers::LLayer* layer;  // the object as a layer, or null
        const Layers::LLayer* base;   // its base when the snapshot was taken
    };

    std::vector<Snapshot> snapshots_;
    std::string root_name_;
    std::uint64_t attribute_changes_ = 0;
    Layers::LLayer* root_ = nullptr;
    Layers::ListenerRegistry::Handle root_destroy_handle_ = 0;
    double icon_scale_ = 0, font_scale_ = 0, spacing_scale_ = 0;
    std::uint64_t epoch_ = 0;
    bool dirty_ = true;
    // Shared with the root's destroy listener, which may outlive this cache.
    std::shared_ptr<bool> tree_gone_;
};

}  // namespace Pelora
