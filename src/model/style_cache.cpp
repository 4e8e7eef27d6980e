// Reuse of computed styles, kinds and child lists between renders, and the bookkeeping that proves
// the layer tree unchanged since they were computed.

#include "model/style_cache.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>

namespace Pelora {
namespace {

// The order must match NodeKind value for value: node_kind_layer_name indexes this table with the
// enum, and kind_of_name casts an index back to it.
constexpr std::string_view kind_names[] = {"Box",   "Text",  "Button",   "Icon",     "Editor",
                                           "Image", "Video", "Markdown", "QR",       "Check Box",
                                           "Link",  "Host",  "Scanner",  "Combo Box"};

// On no match `kind` keeps its old value, which lets StyleCache::kind start from Box and try one
// base after another.
bool kind_of_name(const std::string& name, NodeKind& kind)
{
    for (std::size_t i = 0; i < std::size(kind_names); ++i) {
        if (name == kind_names[i]) {
            kind = static_cast<NodeKind>(i);
            return true;
        }
    }
    return false;
}

// Exact on purpose: the slightest change of a factor drops the cache, and a NaN, unequal even to
// itself, does so on every render.
bool same_factor(double a, double b)
{
    return a == b;
}

// Equality for sharing: doubles compare by their bits, so that 0 and -0 stay apart and a NaN
// matches only the very same NaN; sharing must never change a value.
bool same_field(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
template <typename T> bool same_field(const T& a, const T& b)
{
    return a == b;
}

// The macro expands to one test per field of the style's field list. A field left off that list
// would not be compared, and intern would merge two styles that differ only there.
bool same_style(const Layers::ComputedStyle& a, const Layers::ComputedStyle& b)
{
#define PELORA_SAME_FIELD(type, name, initial, diff)                                                         \
    if (!same_field(a.name, b.name))                                                                         \
        return false;
    LAYERS_COMPUTED_STYLE_FIELDS(PELORA_SAME_FIELD)
#undef PELORA_SAME_FIELD
    return true;
}

// Hashes the same bits that same_field compares, so doubles equal by that test hash alike.
std::size_t field_hash(double value)
{
    return std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(value));
}
template <typename T> std::size_t field_hash(const T& value)
{
    return std::hash<T>()(value);
}

// Multiplying before each field is mixed in makes the result depend on field order. Overflow just
// wraps, and a collision costs no more than an extra same_style call in intern.
std::size_t style_hash(const Layers::ComputedStyle& style)
{
    std::size_t hash = 0;
#define PELORA_HASH_FIELD(type, name, initial, diff) hash = hash * 1000003u ^ field_hash(style.name);
    LAYERS_COMPUTED_STYLE_FIELDS(PELORA_HASH_FIELD)
#undef PELORA_HASH_FIELD
    return hash;
}

// Resolution keeps base chains acyclic; the bound only keeps a damaged tree from hanging a render.
constexpr int max_base_depth = 4096;

}  // namespace

std::string_view node_kind_layer_name(NodeKind kind)
{
    // A negative value becomes huge as a size_t, so one bound check covers both ends; whatever
    // falls outside reads as "Box".
    auto index = static_cast<std::size_t>(kind);
    return index < std::size(kind_names) ? kind_names[index] : kind_names[0];
}

StyleCache::StyleCache() : tree_gone_(std::make_shared<bool>(false)) {}

StyleCache::~StyleCache()
{
    forget_root();
}

// Nothing is freed here: records already handed out stay usable, and the epoch stays the same,
// until the next validate().
void StyleCache::invalidate()
{
    dirty_ = true;
}

void StyleCache::validate(Layers::LLayer& root, double icon_scale, double font_scale, double spacing_scale)
{
    // The address alone does not identify the tree, since a new root may be allocated where a
    // destroyed one stood; the gone flag tells the two apart.
    bool keep =
        !dirty_ && !*tree_gone_ && root_ == &root && Layers::attribute_change_count() == attribute_changes_ &&
        Layers::structure_change_count() == structure_changes_ && same_factor(icon_scale, icon_scale_) &&
        same_factor(font_scale, font_scale_) && same_factor(spacing_scale, spacing_scale_);
    if (keep)
        return;
    // These go together: entries hold indexes into state_list_, which in turn points into
    // state_sets_, so keeping one without the others would leave stale references.
    clear_entries();
    pool_.clear();
    state_sets_.clear();
    state_list_.clear();
    ++epoch_;
    // Must precede watch(), which overwrites the root and the handle needed to take the old
    // listener off.
    forget_root();
    watch(root);
    icon_scale_ = icon_scale;
    font_scale_ = font_scale;
    spacing_scale_ = spacing_scale;
    dirty_ = false;
}

void StyleCache::watch(Layers::LLayer& root)
{
    root_ = &root;
    tree_gone_ = std::make_shared<bool>(false);
    // The listener captures the flag rather than the cache, so it can still run after the cache is
    // gone. Each watch makes a new flag, because an old one may already be true.
    root_destroy_handle_ = root.destroy_listeners().add([gone = tree_gone_] { *gone = true; });
    attribute_changes_ = Layers::attribute_change_count();
    structure_changes_ = Layers::structure_change_count();
}

void StyleCache::forget_root()
{
    // Once the tree is gone root_ dangles, and its listeners went with it, so only the pointer is
    // dropped.
    if (root_ && !*tree_gone_)
        root_->destroy_listeners().remove(root_destroy_handle_);
    root_ = nullptr;
}

void StyleCache::clear_entries()
{
    entries_.clear();
    texts_.clear();
    children_.clear();
    more_styles_.clear();
    // The table keeps its size for the next render but loses its pointers into the cleared deque.
    // The last-entry shortcut below must go too, or entry() would return a destroyed record.
    std::fill(index_.begin(), index_.end(), nullptr);
    last_layer_ = nullptr;
    last_entry_ = nullptr;
}

StyleCache::LayerEntry& StyleCache::entry(const Layers::LLayer* layer)
{
    static_assert(std::size(kind_names) < kind_unknown);
    if (layer == last_layer_ && last_entry_)
        return *last_entry_;
    // Layers are allocated with a common alignment: mix the address so that neighbours spread.
    auto slot_of = [](const Layers::LLayer* key, std::size_t mask) {
        // Multiplying by a large odd number carries the address's low bits upwards; the slot is
        // then taken from bit 32 on, where they have mixed.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9e3779b97f4a7c15u) >> 32) & mask;
    };
    std::size_t mask = index_.size() - 1;
    std::size_t slot = 0;
    if (!index_.empty()) {
        for (slot = slot_of(layer, mask); index_[slot]; slot = (slot + 1) & mask) {
            if (index_[slot]->layer == layer) {
                last_layer_ = layer;
                last_entry_ = index_[slot];
                return *last_entry_;
            }
        }
    }
    // With 64 slots, 48 entries fit (4 * 48 is not above 192) and the 49th doubles the table to
    // 128. The free slots this guarantees are what ends the probing loops. An empty table starts
    // at 64.
    if (4 * (entries_.size() + 1) > 3 * index_.size()) {
        std::vector<LayerEntry*> grown(index_.empty() ? 64 : 2 * index_.size(), nullptr);
        mask = grown.size() - 1;
        for (LayerEntry& kept : entries_) {
            std::size_t at = slot_of(kept.layer, mask);
            while (grown[at])
                at = (at + 1) & mask;
            grown[at] = &kept;
        }
        index_ = std::move(grown);
        // The slot found earlier belonged to the old table, so probing starts over.
        for (slot = slot_of(layer, mask); index_[slot]; slot = (slot + 1) & mask) {
        }
    }
    LayerEntry& fresh = entries_.emplace_back();
    fresh.layer = layer;
    index_[slot] = &fresh;
    last_layer_ = layer;
    last_entry_ = &fresh;
    return fresh;
}

// The argument is moved from only when no equal record exists. The returned reference survives
// later insertions, as rehashing does not move the map's elements.
const Layers::SharedStyle& StyleCache::intern(Layers::ComputedStyle&& style)
{
    const std::size_t hash = style_hash(style);
    auto [begin, end] = pool_.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
        if (same_style(*it->second, style))
            return it->second;
    }
    return pool_.emplace(hash, Layers::SharedStyle(std::move(style)))->second;
}

std::uint32_t StyleCache::state_index(const std::vector<std::string>& states)
{
    // A handful of sets: the last one asked for is nearly always the one.
    for (std::size_t i = state_list_.size(); i-- > 0;)
        if (*state_list_[i] == states)
            return static_cast<std::uint32_t>(i);
    state_list_.push_back(&*state_sets_.insert(states).first);
    return static_cast<std::uint32_t>(state_list_.size() - 1);
}

const StyleCache::Styled& StyleCache::style(const Layers::LLayer* layer,
                                            const std::vector<std::string>& states, bool is_icon)
{
    // is_icon is not part of the key, so a given layer must be asked with the same value each
    // time.
    LayerEntry& cached = entry(layer);
    if (cached.first_states != no_states && *state_list_[cached.first_states] == states)
        return cached.first;
    std::vector<StyleEntry>* more = nullptr;
    if (cached.more) {
        more = &more_styles_[layer];
        for (const auto& other : *more) {
            if (*other.states == states)
                return other.styled;
        }
    }
    const std::uint32_t index = state_index(states);
    Styled* fresh = &cached.first;
    if (cached.first_states != no_states) {
        if (!more)
            more = &more_styles_[layer];
        cached.more = true;
        StyleEntry& added = more->emplace_back();
        added.states = state_list_[index];
        fresh = &added.styled;
    } else {
        cached.first_states = index;
    }
    Layers::ComputedStyle style = Layers::compute_style(layer, states);
    Layers::scale_for_mobile(style, layer, states, is_icon, icon_scale_, font_scale_, spacing_scale_);
    static const std::string no_text;
    // The text leaves the style before interning: two layers alike except for "Ann" and "Bob" then
    // share one pooled record and differ only in this pointer.
    fresh->text = style.text.empty() ? &no_text : &texts_.emplace_back(std::move(style.text));
    style.text.clear();
    fresh->style = intern(std::move(style));
    return *fresh;
}

NodeKind StyleCache::kind(const Layers::LLayer* layer)
{
    auto& cached = entry(layer);
    if (cached.kind == kind_unknown) {
        NodeKind kind = NodeKind::Box;
        int depth = 0;
        // The nearest match wins, the layer's own name first: a layer named "Icon" that is based
        // on "Box" is an Icon. A chain without any known name stays Box.
        for (const Layers::LLayer* at = layer; at && depth < max_base_depth; at = at->base(), ++depth) {
            if (kind_of_name(at->name(), kind))
                break;
        }
        cached.kind = static_cast<std::uint8_t>(kind);
    }
    return static_cast<NodeKind>(cached.kind);
}

const std::vector<const Layers::LLayer*>& StyleCache::child_layers(const Layers::LLayer* layer)
{
    // Pointing at this shared list also marks a childless layer as answered, so it is not scanned
    // again.
    static const std::vector<const Layers::LLayer*> none;
    auto& cached = entry(layer);
    if (!cached.children) {
        std::vector<const Layers::LLayer*> children;
        for (const Layers::LLayer* child : layer->child_layers()) {
            bool detail = false;
            int depth = 0;
            for (const Layers::LLayer* at = child->base(); at && !detail && depth < max_base_depth;
                 at = at->base(), ++depth)
                detail = at->name() == "Detail";
            if (!detail)
                children.push_back(child);
        }
        cached.children = children.empty() ? &none : &children_.emplace_back(std::move(children));
    }
    return *cached.children;
}

}  // namespace Pelora
