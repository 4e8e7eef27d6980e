#pragma once

// Results of style evaluation reused between renders. Every entry depends only on the layer tree
// (values, links, children, bases) and the model's three scale factors, so the whole cache is
// dropped as soon as any of those may have changed: the tree counts its value, link and shape
// changes, and the counts are compared once per render.

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "layers/shared_style.h"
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

    // compute_style followed by scale_for_mobile for the layer under these states. Layers that
    // evaluate alike share one record; the layer's text is kept beside it, so that layers that
    // differ only in their texts share one too (the record's own text is empty).
    struct Styled {
        Layers::SharedStyle style;
        const std::string* text = nullptr;  // never null once made; most layers share an empty one
    };
    // The record stays valid until the next call for the same layer.
    const Styled& style(const Layers::LLayer* layer, const std::vector<std::string>& states, bool is_icon);
    // The kind chosen by the layer's own name or its base chain.
    NodeKind kind(const Layers::LLayer* layer);
    // Child layers in order, without those whose base chain (the child excluded) has a "Detail".
    const std::vector<const Layers::LLayer*>& child_layers(const Layers::LLayer* layer);

private:
    struct StyleEntry {
        const std::vector<std::string>* states = nullptr;  // one of state_sets_
        Styled styled;
    };
    static constexpr std::uint32_t no_states = 0xffffffffu;
    static constexpr std::uint8_t kind_unknown = 0xff;
    // One per layer a render asked about, 40 bytes: a long list has thousands.
    struct LayerEntry {
        const Layers::LLayer* layer = nullptr;
        // Null until asked; layers without child layers share one empty list.
        const std::vector<const Layers::LLayer*>* children = nullptr;
        // Nearly always one set of states per layer: that one here, others in more_styles_.
        Styled first;
        std::uint32_t first_states = no_states;  // index in state_list_
        std::uint8_t kind = kind_unknown;        // a NodeKind once known
        bool more = false;                       // more_styles_ holds further sets of states
    };
    LayerEntry& entry(const Layers::LLayer* layer);
    // The pooled record equal to `style` (bit for bit), added when there is none yet.
    const Layers::SharedStyle& intern(Layers::ComputedStyle&& style);
    void clear_entries();
    void watch(Layers::LLayer& root);
    void forget_root();

    // One entry per layer, in blocks whose addresses stay put as entries are added (callers hold
    // children lists while asking for more layers), found through an open-addressing table: a
    // long list's thousands of layers cost no allocation and no hash node each.
    std::deque<LayerEntry> entries_;
    std::vector<LayerEntry*> index_;  // a power of two in size, at most three quarters full
    // Texts of layers that have one; entries point at them.
    std::deque<std::string> texts_;
    // Child lists of layers that have child layers; entries point at them.
    std::deque<std::vector<const Layers::LLayer*>> children_;
    // Styles of layers asked for under more than one set of states, past the first.
    std::unordered_map<const Layers::LLayer*, std::vector<StyleEntry>> more_styles_;
    // A node asks for its layer's kind and style in turn: the second question needs no lookup.
    const Layers::LLayer* last_layer_ = nullptr;
    LayerEntry* last_entry_ = nullptr;
    // Many layers evaluate to the same record (every card of a long list, say): one copy each.
    std::unordered_multimap<std::size_t, Layers::SharedStyle> pool_;
    // The sets of states styles were asked for: few, and shared by nearly every layer; entries
    // name them by their place in state_list_.
    std::set<std::vector<std::string>> state_sets_;
    std::vector<const std::vector<std::string>*> state_list_;
    std::uint32_t state_index(const std::vector<std::string>& states);
    std::uint64_t attribute_changes_ = 0;
    std::uint64_t structure_changes_ = 0;
    Layers::LLayer* root_ = nullptr;
    Layers::ListenerRegistry::Handle root_destroy_handle_ = 0;
    double icon_scale_ = 0, font_scale_ = 0, spacing_scale_ = 0;
    std::uint64_t epoch_ = 0;
    bool dirty_ = true;
    // Shared with the root's destroy listener, which may outlive this cache.
    std::shared_ptr<bool> tree_gone_;
};

}  // namespace Pelora
