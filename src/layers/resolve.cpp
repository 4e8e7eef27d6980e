#include "layers/resolve.h"

#include "layers/engine.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Layers {
namespace {

// Walks a base chain (the layer itself first). Resolution never makes a chain loop, but a
// hand-made one must not hang a reader, so the walk gives up after an absurd length.
template <typename Visit> void walk_base_chain(const LLayer* layer, Visit&& visit)
{
    constexpr std::size_t max_steps = std::size_t{1} << 20;
    for (std::size_t steps = 0; layer && steps < max_steps; layer = layer->base(), ++steps)
        if (!visit(layer))
            return;
}

bool acceptable(const LLayer* candidate, const LLayer& layer)
{
    if (!candidate)
        return false;
    // A lineage is as deep as the nesting of the style text: a short list searched in order, kept
    // on the stack (this runs once per layer with a base).
    constexpr std::size_t shallow = 16;
    const LLayer* near[shallow];
    std::size_t depth = 0;
    bool lineage_derived = false;
    // Deep nesting, as hostile files have it, gets a hash set.
    std::unordered_set<const LLayer*> deep;
    for (const LObject* object = &layer; object; object = object->parent())
        if (auto* ancestor = object->as_layer()) {
            if (depth < shallow) {
                near[depth] = ancestor;
            } else {
                if (depth == shallow)
                    deep.insert(near, near + shallow);
                deep.insert(ancestor);
            }
            ++depth;
            lineage_derived = lineage_derived || ancestor->ever_a_base();
        }
    auto in_lineage = [&](const LLayer* link) {
        if (!deep.empty())
            return deep.count(link) > 0;
        return std::find(near, near + depth, link) != near + depth;
    };
    if (in_lineage(candidate))
        return false;
    // Past its first link a base chain holds only layers that are some layer's base: when no
    // layer of the lineage ever was one, the chain cannot lead back and need not be walked.
    if (!lineage_derived)
        return true;
    bool ok = true;
    walk_base_chain(candidate, [&](const LLayer* link) {
        ok = !in_lineage(link);
        return ok;
    });
    return ok;
}

bool chain_contains(const LLayer* start, const LLayer* wanted)
{
    bool found = false;
    walk_base_chain(start, [&](const LLayer* link) {
        found = link == wanted;
        return !found;
    });
    return found;
}

std::vector<std::string> split_path(std::string_view path)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        pieces.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return pieces;
}

std::string join(const std::vector<std::string>& pieces, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            path += '/';
        path += pieces[i];
    }
    return path;
}

// Pushes the child layers last first, so that they pop in child order.
void push_child_layers(const LLayer& layer, std::vector<LLayer*>& stack)
{
    const auto& children = layer.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (LLayer* child = (*it)->as_layer())
            stack.push_back(child);
}

// ---- inheritance ----

// Whether an attribute reads the same wherever it sits: no link in it or in its states, since a
// link resolves from the layer that holds it.
bool place_independent(const LAttribute& attribute)
{
    if (attribute.linked())
        return false;
    for (const auto& child : attribute.children())
        if (const LAttribute* state = child->as_attribute(); state && !place_independent(*state))
            return false;
    return true;
}

// A copy of the source layer that gives states the same base chain as the source, so its
// attributes that read the same anywhere need no copies.
std::unique_ptr<LLayer> copy_layer(const LLayer& source, bool read_in_place)
{
    auto copy = std::make_unique<LLayer>(source.shared_name());
    copy->set_base(source.base());
    copy->set_reference(source.shared_reference());
    copy->inherited = source.inherited;
    const auto children = source.visible_children();
    // Which attributes are read in place, decided first so both lists are made at their sizes.
    std::vector<bool> in_place(children.size(), false);
    std::size_t shared = 0;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (const auto* attribute = children[i]->as_attribute())
            if (read_in_place && place_independent(*attribute)) {
                in_place[i] = true;
                ++shared;
            }
    copy->reserve_shares(shared);
    copy->reserve_children(children.size() - shared);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const LObject* child = children[i];
        if (auto* attribute = child->as_attribute()) {
            if (in_place[i])
                copy->share_attribute(*attribute, copy->next_place());
            else
                attribute->deep_copy_into(*copy);
        } else if (auto* layer = child->as_layer()) {
            copy->add_child(copy_layer(*layer, read_in_place));
        }
    }
    return copy;
}

// Objects as copies would hold them: attributes inherited without a copy count as the copy.
std::int64_t count_objects(const LObject& tree)
{
    if (tree.children().empty() && (!tree.is_layer() || tree.as_layer()->shared_count() == 0))
        return 1;
    std::int64_t count = 0;
    std::vector<const LObject*> stack{&tree};
    while (!stack.empty()) {
        const LObject* object = stack.back();
        stack.pop_back();
        ++count;
        if (const LLayer* layer = object->as_layer(); layer && layer->shared_count() > 0) {
            for (const LObject* child : layer->visible_children())
                stack.push_back(child);
            continue;
        }
        for (const auto& child : object->children())
            stack.push_back(child.get());
    }
    return count;
}

// Takes the size of `source` from the budget; false (reported once) when it no longer fits.
bool afford(const LObject& source, InheritanceBudget& budget)
{
    const std::int64_t size = count_objects(source);
    if (budget.used + size <= budget.limit) {
        budget.used += size;
        return true;
    }
    if (!budget.reported) {
        budget.reported = true;
        log_line("engine: Inheritance copies exceed " + std::to_string(budget.limit) +
                 " objects; further inherited attributes and layers are left out.");
    }
    return false;
}

// Values by name, the last put winning; a few are searched in a list, more get a hash table.
template <typename Value> class NameTable {
public:
    void put(std::string_view name, Value value)
    {
        if (map) {
            (*map)[name] = value;
            return;
        }
        for (auto& entry : list)
            if (entry.first == name) {
                entry.second = value;
                return;
            }
        list.emplace_back(name, value);
        if (list.size() > 16) {
            map = std::make_unique<std::unordered_map<std::string_view, Value>>(list.begin(), list.end());
            list.clear();
        }
    }
    const Value* find(std::string_view name) const
    {
        if (map) {
            const auto it = map->find(name);
            return it == map->end() ? nullptr : &it->second;
        }
        for (const auto& entry : list)
            if (entry.first == name)
                return &entry.second;
        return nullptr;
    }

private:
    std::vector<std::pair<std::string_view, Value>> list;
    std::unique_ptr<std::unordered_map<std::string_view, Value>> map;
};

void merge(LLayer& base, LLayer& layer, InheritanceBudget& budget)
{
    // Keyed by views of the children's names, which merging never changes.
    NameTable<const LAttribute*> own_attributes;
    NameTable<LLayer*> own_layers;
    for (const LAttribute* attribute : layer.visible_attributes())
        own_attributes.put(attribute->name(), attribute);
    for (const auto& child : layer.children())
        if (auto* sub = child->as_layer())
            own_layers.put(sub->name(), sub);
    // Snapshots: the base may sit below the layer, so copying can grow the lists being read.
    const std::vector<const LAttribute*> base_attributes = base.visible_attributes();
    const std::vector<LLayer*> base_layers = base.child_layers();

    // Inherited attributes that read the same anywhere wait for the end, where the layer's base
    // is known: when states are read through this base, they are read in place, not copied.
    struct Pending {
        const LAttribute* source;
        std::size_t place;
    };
    std::vector<Pending> pending;

    for (const LAttribute* inherited : base_attributes) {
        const auto* const found = own_attributes.find(inherited->name());
        if (!found) {
            if (afford(*inherited, budget)) {
                if (budget.read_in_place && place_independent(*inherited))
                    pending.push_back(Pending{inherited, layer.next_place() + pending.size()});
                else
                    inherited->deep_copy_into(layer);
            }
            continue;
        }
        // An attribute the layer itself reads in place is about to be written: it takes its copy.
        LAttribute& own = (*found)->parent() == &layer ? *const_cast<LAttribute*>(*found)
                                                       : *layer.find_attribute(inherited->name());
        if (own.value().index() == 0 && !own.linked()) {
            if (auto path = inherited->link_path())
                own.set_link(std::move(*path));
            else
                own.set_value(effective_value(*inherited));
        }
        // When the own attribute already reads its states through this base, every inherited
        // state is visible to it and nothing needs copying; walking the chain would make a long
        // chain of overrides quadratic.
        if (layer.base() == &base && base.lookup_attribute(own.name()) == inherited)
            continue;
        const auto present = state_children(own, true);
        for (const auto& [key, state] : state_children(*inherited, true))
            if (!present.count(key) && afford(*state, budget))
                state->deep_copy_into(own);
    }

    NameTable<bool> seen;
    std::vector<LLayer*> order;
    for (LLayer* sub : base_layers) {
        seen.put(sub->name(), true);
        LLayer* const* found = own_layers.find(sub->name());
        if (!found) {
            if (afford(*sub, budget))
                order.push_back(
                    static_cast<LLayer*>(layer.add_child(copy_layer(*sub, budget.read_in_place))));
        } else {
            merge(*sub, **found, budget);
            order.push_back(*found);
        }
    }
    for (const auto& child : layer.children())
        if (LLayer* sub = child->as_layer(); sub && !seen.find(sub->name()))
            order.push_back(sub);
    layer.reorder_layers(order);
    // A nested layer matched by name inherits from its counterpart, unless that would loop.
    if (!layer.base() && !chain_contains(&base, &layer))
        layer.set_base(&base);
    const bool reads_through_base = layer.base() == &base;
    if (reads_through_base)
        layer.reserve_shares(pending.size());
    for (const Pending& entry : pending) {
        if (reads_through_base)
            layer.share_attribute(*entry.source, entry.place);
        else
            layer.insert_attribute_copy(*entry.source, entry.place - layer.shared_count());
    }
}

// ---- links ----

LAttribute* find_target(const LAttribute& attribute, const std::string& path)
{
    LLayer* holder = attribute.layer();
    if (!holder)
        return nullptr;
    const auto pieces = split_path(path);
    if (pieces.empty())
        return nullptr;
    const std::string& name = pieces.back();
    if (pieces.size() == 1) {
        for (LObject* object = holder; object; object = object->parent())
            if (auto* layer = object->as_layer())
                if (LAttribute* found = layer->find_attribute(name))
                    return found;
        return nullptr;
    }
    const std::string layer_path = join(pieces, pieces.size() - 1);
    LLayer* layer = holder->top_level()->find_layer(layer_path);
    if (!layer)
        layer = holder->root_of()->find_layer(layer_path);
    return layer ? layer->find_attribute(name) : nullptr;
}

class LinkResolver {
public:
    void resolve(LAttribute& attribute);

private:
    const LAttribute* chain_end(const LAttribute* start);
    bool leads_back(const LAttribute& attribute, const LAttribute* start);

    // Jumps along resolved chains found earlier in this pass. Chains only ever grow at their
    // ends while a pass runs, so a jump always lands further along the same chain.
    std::unordered_map<const LAttribute*, const LAttribute*> jumps;
};

const LAttribute* LinkResolver::chain_end(const LAttribute* start)
{
    std::vector<const LAttribute*> walked;
    const LAttribute* current = start;
    while (true) {
        if (const auto jump = jumps.find(current); jump != jumps.end() && jump->second != current) {
            walked.push_back(current);
            current = jump->second;
            continue;
        }
        if (!current->linked() || !current->target())
            break;
        walked.push_back(current);
        current = current->target();
    }
    for (const LAttribute* step : walked)
        jumps[step] = current;
    return current;
}

bool LinkResolver::leads_back(const LAttribute& attribute, const LAttribute* start)
{
    if (!attribute.target())
        return chain_end(start) == &attribute;
    // Re-pointing a resolved attribute may shorten chains: walk plainly and forget the jumps.
    jumps.clear();
    for (const LAttribute* current = start; current; current = current->target()) {
        if (current == &attribute)
            return true;
        if (!current->linked())
            break;
    }
    return false;
}

void LinkResolver::resolve(LAttribute& attribute)
{
    if (auto path = attribute.link_path()) {
        LAttribute* target = find_target(attribute, *path);
        const char* problem = nullptr;
        if (!target) {
            problem = "unresolved";
        } else if (leads_back(attribute, target)) {
            attribute.set_target(nullptr);
            problem = "cyclic";
        } else {
            attribute.set_target(target);
        }
        if (problem)
            log_line(std::string("engine: ") + problem + " link `" + *path + "` on attribute `" +
                     attribute.path() + "`.");
    }
    if (!attribute.children().empty())
        for (const auto& [key, state] : state_children(attribute, false))
            resolve(*state);
    attribute.notify_own_value_listeners();
}

// ---- states ----

std::vector<std::string> split_state_names(const std::string& key)
{
    std::vector<std::string> names;
    if (key.empty())
        return names;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = key.find(':', start);
        names.push_back(key.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            return names;
        start = colon + 1;
    }
}

void refresh_state_cache(const LAttribute& attribute)
{
    auto& cache = attribute.state_cache();
    const bool valid = !cache.watch_list.empty() &&
                       std::all_of(cache.watch_list.begin(), cache.watch_list.end(), [](const auto& watched) {
                           return watched.first->generation() == watched.second;
                       });
    if (valid)
        return;
    cache.watch_list.clear();
    cache.state_entries.clear();
    cache.watch_list.emplace_back(&attribute, attribute.generation());
    if (const LLayer* layer = attribute.layer()) {
        walk_base_chain(layer->base(), [&](const LLayer* base) {
            cache.watch_list.emplace_back(base, base->generation());
            const LAttribute* same = base->lookup_attribute(attribute.name());
            if (!same)
                return false;
            cache.watch_list.emplace_back(same, same->generation());
            return true;
        });
    }
    for (const auto& [key, state] : state_children(attribute, true))
        cache.state_entries.emplace_back(state, split_state_names(key));
}

const AttributeValue& value_under(const LAttribute& attribute, const std::vector<std::string>& active)
{
    const LAttribute* current = &attribute;
    while (true) {
        if (!active.empty())
            if (const LAttribute* state = select_state(*current, active))
                return effective_value(*state);
        if (!current->linked() || !current->target())
            return current->value();
        current = current->target();
    }
}

}  // namespace

void resolve_bases(LLayer& root)
{
    std::vector<LLayer*> stack{&root};
    while (!stack.empty()) {
        LLayer* layer = stack.back();
        stack.pop_back();
        if (!layer->base() && !layer->reference().empty()) {
            LLayer* candidate = layer->top_level()->find_layer(layer->reference());
            if (!acceptable(candidate, *layer))
                candidate = layer->root_of()->find_layer(layer->reference());
            if (acceptable(candidate, *layer))
                layer->set_base(candidate);
        }
        push_child_layers(*layer, stack);
    }
}

InheritanceBudget InheritanceBudget::for_tree(const LObject& tree)
{
    // Generous for real style trees, where inherited copies are a small multiple of what is
    // declared, yet small enough that a hostile file cannot exhaust memory.
    InheritanceBudget budget;
    budget.limit = 16 * count_objects(tree) + 100000;
    return budget;
}

void apply_inheritance(LLayer& start)
{
    InheritanceBudget budget = InheritanceBudget::for_tree(start);
    apply_inheritance(start, budget);
}

void apply_inheritance(LLayer& start, InheritanceBudget& budget)
{
    // An explicit stack: base chains and nesting can be far deeper than the call stack allows.
    struct Frame {
        LLayer* layer;
        int stage = 0;
        std::vector<LLayer*> children{};
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{&start});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        LLayer& layer = *frame.layer;
        switch (frame.stage) {
        case 0:
            if (layer.in_progress || layer.inherited) {
                stack.pop_back();
                break;
            }
            layer.in_progress = true;
            if (layer.base() && layer.base()->in_progress)
                layer.set_base(nullptr);
            frame.stage = 1;
            if (layer.base() && !layer.base()->inherited)
                stack.push_back(Frame{layer.base()});
            break;
        case 1:
            frame.children = layer.child_layers();
            frame.stage = 2;
            break;
        case 2:
            if (frame.next < frame.children.size()) {
                LLayer* child = frame.children[frame.next++];
                stack.push_back(Frame{child});
            } else {
                frame.stage = 3;
            }
            break;
        default:
            if (layer.base())
                merge(*layer.base(), layer, budget);
            layer.in_progress = false;
            layer.inherited = true;
            stack.pop_back();
            break;
        }
    }
}

void resolve_links(LLayer& root)
{
    LinkResolver resolver;
    std::vector<LLayer*> stack{&root};
    while (!stack.empty()) {
        LLayer* layer = stack.back();
        stack.pop_back();
        if (layer->shared_count() > 0) {
            // A link to an attribute the layer reads in place gives the layer its copy, which
            // lands among the children being walked; copies hold no links, so a snapshot will do.
            for (LAttribute* attribute : layer->child_attributes_held())
                resolver.resolve(*attribute);
        } else {
            for (const auto& child : layer->children())
                if (LAttribute* attribute = child->as_attribute())
                    resolver.resolve(*attribute);
        }
        push_child_layers(*layer, stack);
    }
}

const AttributeValue& effective_value(const LAttribute& attribute)
{
    const LAttribute* current = &attribute;
    while (current->linked() && current->target())
        current = current->target();
    return current->value();
}

std::map<std::string, LAttribute*> state_children(const LAttribute& attribute, bool with_inherited)
{
    std::map<std::string, LAttribute*> children;
    for (LAttribute* child : attribute.child_attributes())
        children.insert_or_assign(child->name(), child);
    if (!with_inherited)
        return children;
    const LLayer* layer = attribute.layer();
    if (!layer)
        return children;
    walk_base_chain(layer->base(), [&](const LLayer* base) {
        const LAttribute* same = base->lookup_attribute(attribute.name());
        if (!same)
            return false;
        std::map<std::string, LAttribute*> direct;
        for (LAttribute* child : same->child_attributes())
            direct.insert_or_assign(child->name(), child);
        children.merge(direct);  // keeps the names already present
        return true;
    });
    return children;
}

namespace {

// True when neither the attribute nor its namesakes along the base chain hold any child: then
// there is no variant to choose, and most attributes need no state cache at all.
bool without_variants(const LAttribute& attribute)
{
    if (!attribute.children().empty())
        return false;
    const LLayer* layer = attribute.layer();
    if (!layer)
        return true;
    bool none = true;
    walk_base_chain(layer->base(), [&](const LLayer* base) {
        const LAttribute* same = base->lookup_attribute(attribute.name());
        if (!same)
            return false;
        none = same->children().empty();
        return none;
    });
    return none;
}

}  // namespace

LAttribute* select_state(const LAttribute& attribute, const std::vector<std::string>& active)
{
    if (without_variants(attribute))
        return nullptr;
    refresh_state_cache(attribute);
    LAttribute* best = nullptr;
    std::size_t best_count = 0;
    for (const auto& [state, names] : attribute.state_cache().state_entries) {
        if (names.size() <= best_count)
            continue;
        const bool all_active = std::all_of(names.begin(), names.end(), [&](const std::string& name) {
            return std::find(active.begin(), active.end(), name) != active.end();
        });
        if (all_active) {
            best = state;
            best_count = names.size();
        }
    }
    return best;
}

std::optional<double> number_under(const LAttribute& attribute, const std::vector<std::string>& active)
{
    if (const auto* number = std::get_if<double>(&value_under(attribute, active)))
        return *number;
    return std::nullopt;
}

std::optional<std::string> text_under(const LAttribute& attribute, const std::vector<std::string>& active)
{
    if (const auto* text = std::get_if<std::string>(&value_under(attribute, active)))
        return *text;
    return std::nullopt;
}

}  // namespace Layers
