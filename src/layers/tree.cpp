#include "layers/tree.h"

#include "layers/resolve.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Layers {

ListenerRegistry::Handle ListenerRegistry::add(std::function<void()> callback)
{
    const Handle handle = next_handle++;
    callbacks.emplace(handle, std::move(callback));
    return handle;
}

void ListenerRegistry::remove(Handle handle)
{
    callbacks.erase(handle);
}

void ListenerRegistry::notify() const
{
    if (callbacks.empty())
        return;
    // A callback may add or remove listeners; walk a snapshot.
    const auto snapshot = callbacks;
    for (const auto& [handle, callback] : snapshot)
        if (callback)
            callback();
}

// ---- LObject ----

struct LObject::Private {
    std::string name;
    std::vector<std::unique_ptr<LObject>> children;
    std::int64_t generation = 0;
    std::int64_t reorders = 0;
    LObject* parent = nullptr;
    ListenerRegistry listeners;
};

LObject::LObject(std::string name) : d(std::make_unique<Private>())
{
    d->name = std::move(name);
}

LObject::~LObject()
{
    destroy_children();
    d->listeners.notify();
}

void LObject::destroy_children()
{
    // One at a time and out of the list first, so a dying child never finds itself among them.
    while (!d->children.empty()) {
        std::unique_ptr<LObject> child = std::move(d->children.back());
        d->children.pop_back();
        ++d->generation;
        child.reset();
    }
}

const std::string& LObject::name() const
{
    return d->name;
}
void LObject::set_name(std::string name)
{
    if (d->name == name)
        return;
    d->name = std::move(name);
    // Lookups by name in the parent, and caches that follow its generation, must see the rename.
    if (d->parent) {
        ++d->parent->d->generation;
        ++d->parent->d->reorders;
    }
}
LObject* LObject::parent() const
{
    return d->parent;
}
const std::vector<std::unique_ptr<LObject>>& LObject::children() const
{
    return d->children;
}
std::int64_t LObject::generation() const
{
    return d->generation;
}
std::int64_t LObject::reorder_count() const
{
    return d->reorders;
}
ListenerRegistry& LObject::destroy_listeners()
{
    return d->listeners;
}

LObject* LObject::add_child(std::unique_ptr<LObject> child)
{
    LObject* raw = child.get();
    raw->d->parent = this;
    d->children.push_back(std::move(child));
    ++d->generation;
    return raw;
}

void LObject::reorder_layers(const std::vector<LLayer*>& order)
{
    std::unordered_map<LObject*, std::unique_ptr<LObject>> layers;
    std::vector<LObject*> original;
    for (auto& child : d->children) {
        if (dynamic_cast<LLayer*>(child.get())) {
            original.push_back(child.get());
            layers.emplace(child.get(), std::move(child));
        }
    }
    // The order list names each layer child once; anything it misses keeps its relative order.
    std::vector<LObject*> sequence;
    std::unordered_set<LObject*> placed;
    for (LLayer* layer : order)
        if (layers.count(layer) && placed.insert(layer).second)
            sequence.push_back(layer);
    for (LObject* layer : original)
        if (placed.insert(layer).second)
            sequence.push_back(layer);
    std::size_t next = 0;
    for (auto& child : d->children)
        if (!child)
            child = std::move(layers[sequence[next++]]);
    ++d->generation;
    ++d->reorders;
}

namespace {

std::string layer_path(const LLayer* layer)
{
    std::vector<const std::string*> names;
    for (const LObject* object = layer; object; object = object->parent()) {
        if (!dynamic_cast<const LLayer*>(object))
            break;
        if (!object->name().empty())
            names.push_back(&object->name());
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += **it;
    }
    return path;
}

}  // namespace

std::string LObject::path() const
{
    const LObject* holder = parent();
    if (!holder)
        return name();
    if (dynamic_cast<const LAttribute*>(holder))
        return holder->path() + "." + name();
    const std::string prefix = layer_path(static_cast<const LLayer*>(holder));
    return prefix.empty() ? name() : prefix + "/" + name();
}

std::vector<LLayer*> LObject::child_layers() const
{
    std::vector<LLayer*> layers;
    for (const auto& child : d->children)
        if (auto* layer = dynamic_cast<LLayer*>(child.get()))
            layers.push_back(layer);
    return layers;
}

std::vector<LAttribute*> LObject::child_attributes() const
{
    std::vector<LAttribute*> attributes;
    for (const auto& child : d->children)
        if (auto* attribute = dynamic_cast<LAttribute*>(child.get()))
            attributes.push_back(attribute);
    return attributes;
}

// ---- LLayer ----

namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

struct LLayer::Private {
    LLayer* base = nullptr;
    std::string reference;
    // Name indexes of the children: attributes by their last occurrence, layers by their first.
    // Appends extend them; a reorder rebuilds them.
    std::unordered_map<std::string, LAttribute*, NameHash, std::equal_to<>> attributes;
    std::unordered_map<std::string, LLayer*, NameHash, std::equal_to<>> layers;
    std::size_t indexed = 0;
    std::int64_t indexed_reorders = -1;
    std::unique_ptr<Cache> reader_cache;

    void refresh(const LLayer& self)
    {
        const auto& children = self.children();
        if (indexed_reorders != self.reorder_count() || indexed > children.size()) {
            attributes.clear();
            layers.clear();
            indexed = 0;
            indexed_reorders = self.reorder_count();
        }
        for (; indexed < children.size(); ++indexed) {
            LObject* child = children[indexed].get();
            if (auto* attribute = dynamic_cast<LAttribute*>(child))
                attributes.insert_or_assign(attribute->name(), attribute);
            else if (auto* layer = dynamic_cast<LLayer*>(child))
                layers.emplace(layer->name(), layer);
        }
    }
};

LLayer::LLayer(std::string name) : LObject(std::move(name)), d(std::make_unique<Private>()) {}
LLayer::~LLayer()
{
    // Children go while this layer's own record still exists.
    destroy_children();
}

LAttribute* LLayer::find_attribute(std::string_view name) const
{
    d->refresh(*this);
    const auto it = d->attributes.find(name);
    return it == d->attributes.end() ? nullptr : it->second;
}

LLayer* LLayer::child_layer(std::string_view name) const
{
    d->refresh(*this);
    const auto it = d->layers.find(name);
    return it == d->layers.end() ? nullptr : it->second;
}

LLayer* LLayer::find_layer(std::string_view path) const
{
    if (path.empty())
        return nullptr;
    const LLayer* layer = this;
    std::size_t start = 0;
    while (start < path.size() || start == 0) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const LLayer* found = layer->child_layer(path.substr(start, slash - start));
        if (!found)
            return nullptr;
        layer = found;
        start = slash + 1;
        if (slash == path.size())
            break;
    }
    return const_cast<LLayer*>(layer);
}

LLayer* LLayer::top_level()
{
    return const_cast<LLayer*>(std::as_const(*this).top_level());
}

const LLayer* LLayer::top_level() const
{
    const LLayer* layer = this;
    while (true) {
        auto* up = dynamic_cast<const LLayer*>(layer->parent());
        if (!up || !up->parent())
            return layer;
        layer = up;
    }
}

LLayer* LLayer::root_of()
{
    return const_cast<LLayer*>(std::as_const(*this).root_of());
}

const LLayer* LLayer::root_of() const
{
    const LLayer* layer = this;
    while (auto* up = dynamic_cast<const LLayer*>(layer->parent()))
        layer = up;
    return layer;
}

LLayer* LLayer::base() const
{
    return d->base;
}
void LLayer::set_base(LLayer* base)
{
    d->base = base;
}
const std::string& LLayer::reference() const
{
    return d->reference;
}
void LLayer::set_reference(std::string reference)
{
    d->reference = std::move(reference);
}
std::unique_ptr<LLayer::Cache>& LLayer::reader_cache() const
{
    return d->reader_cache;
}

// ---- LAttribute ----

struct LAttribute::Private {
    struct Link {
        std::string path;
        LAttribute* target = nullptr;
    };

    LAttribute* owner = nullptr;
    std::vector<LAttribute*> dependents;
    std::int64_t dependents_generation = 0;
    std::optional<Link> link;
    AttributeValue value;
    ListenerRegistry value_listeners;
    ListenerRegistry link_listeners;
    StateCache state_cache;
};

LAttribute::LAttribute(std::string name) : LObject(std::move(name)), d(std::make_unique<Private>())
{
    d->owner = this;
}

LAttribute::~LAttribute()
{
    // Dependents keep the last value they saw through this attribute.
    const auto dependents = d->dependents;
    for (LAttribute* dependent : dependents)
        dependent->clear_link();
    clear_link();
    destroy_children();
}

const AttributeValue& LAttribute::value() const
{
    return d->value;
}
bool LAttribute::linked() const
{
    return d->link.has_value();
}

std::optional<std::string> LAttribute::link_path() const
{
    if (!d->link)
        return std::nullopt;
    return d->link->path;
}

LAttribute* LAttribute::target() const
{
    return d->link ? d->link->target : nullptr;
}
const std::vector<LAttribute*>& LAttribute::dependents() const
{
    return d->dependents;
}
std::int64_t LAttribute::dependents_generation() const
{
    return d->dependents_generation;
}
ListenerRegistry& LAttribute::value_listeners()
{
    return d->value_listeners;
}
ListenerRegistry& LAttribute::link_listeners()
{
    return d->link_listeners;
}
LAttribute::StateCache& LAttribute::state_cache() const
{
    return d->state_cache;
}

LLayer* LAttribute::layer() const
{
    for (LObject* object = parent(); object; object = object->parent())
        if (auto* layer = dynamic_cast<LLayer*>(object))
            return layer;
    return nullptr;
}

namespace {

// Visits the attribute and, depth first, everything that depends on it; a dependent that left
// its target's list while the walk went on is skipped.
template <typename Visit> void walk_dependents(LAttribute* start, Visit&& visit)
{
    struct Step {
        LAttribute* attribute;
        LAttribute* via;
        std::int64_t via_generation;
    };
    std::vector<Step> stack{{start, nullptr, 0}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        // Only a list that changed since the step was queued needs searching.
        if (step.via && step.via->dependents_generation() != step.via_generation) {
            const auto& list = step.via->dependents();
            if (std::find(list.begin(), list.end(), step.attribute) == list.end())
                continue;
        }
        visit(*step.attribute);
        const auto& list = step.attribute->dependents();
        const std::int64_t generation = step.attribute->dependents_generation();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            stack.push_back(Step{*it, step.attribute, generation});
    }
}

}  // namespace

void LAttribute::notify_value()
{
    walk_dependents(this, [](LAttribute& attribute) { attribute.d->value_listeners.notify(); });
}

void LAttribute::notify_link()
{
    walk_dependents(this, [](LAttribute& attribute) { attribute.d->link_listeners.notify(); });
}

void LAttribute::set_value(AttributeValue value)
{
    if (d->link)
        clear_link();
    else if (d->value == value)
        return;
    d->value = std::move(value);
    notify_value();
}

void LAttribute::set_target(LAttribute* target)
{
    if (!d->link)
        return;
    if (LAttribute* old = d->link->target) {
        // From the back: children go last to first on teardown, so the leaving one is usually last.
        auto& list = old->d->dependents;
        const auto it = std::find(list.rbegin(), list.rend(), this);
        if (it != list.rend())
            list.erase(std::next(it).base());
        ++old->d->dependents_generation;
    }
    d->link->target = target;
    if (target) {
        target->d->dependents.push_back(this);
        ++target->d->dependents_generation;
    }
}

bool LAttribute::set_link(std::string path)
{
    if (path.empty())
        return false;
    d->value = AttributeValue{};
    set_target(nullptr);
    d->link = Private::Link{std::move(path), nullptr};
    notify_link();
    notify_value();
    return true;
}

void LAttribute::clear_link()
{
    if (!d->link)
        return;
    if (LAttribute* target = d->link->target) {
        d->value = effective_value(*target);
        set_target(nullptr);
    }
    d->link.reset();
    d->link_listeners.notify();
}

LAttribute* LAttribute::deep_copy_into(LObject& object) const
{
    auto* copy = static_cast<LAttribute*>(object.add_child(std::make_unique<LAttribute>(name())));
    copy->d->value = d->value;
    if (d->link)
        copy->set_link(d->link->path);
    for (const auto& [key, child] : state_children(*this, false))
        child->deep_copy_into(*copy);
    return copy;
}

void LAttribute::detach_for_teardown()
{
    // Only valid when every attribute of the tree is detached before any is destroyed: each side
    // of a link is then cleared by its own call, with no list searched.
    d->dependents.clear();
    d->link.reset();
}

std::string state_key(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    std::string key;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            key += ':';
        key += names[i];
    }
    return key;
}

}  // namespace Layers
