#include "layers/apply.h"

#include "layers/style.h"
#include "layers/tree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Layers {
namespace {

std::string full_name(const std::string& group, const std::string& name)
{
    return group.empty() ? name : group + "." + name;
}

// Every combination of the traversal segments' expansions, earlier segments varying slowest.
std::vector<std::vector<std::string>> expand_traversal(const std::vector<Compound>& traversal)
{
    std::vector<std::vector<std::string>> combinations{{}};
    for (const auto& segment : traversal) {
        const auto names = expand_compound(segment);
        std::vector<std::vector<std::string>> next;
        for (const auto& combination : combinations) {
            for (const auto& name : names) {
                next.push_back(combination);
                next.back().push_back(name);
            }
        }
        combinations = std::move(next);
    }
    return combinations;
}

std::vector<std::string> expand_group(const Compound& group)
{
    auto groups = expand_compound(group);
    if (groups.empty())
        groups.emplace_back();
    return groups;
}

AttributeValue convert(const Literal& literal)
{
    switch (literal.index()) {
    case 1:
        return std::get<bool>(literal);
    case 2:
        return std::get<double>(literal);
    case 3:
        return std::get<std::string>(literal);
    case 4:
        return format_color(std::get<Color>(literal));
    default:
        return AttributeValue{};
    }
}

LLayer& child_layer(LLayer& layer, const std::string& name)
{
    if (LLayer* child = layer.child_layer(name))
        return *child;
    return *static_cast<LLayer*>(layer.add_child(std::make_unique<LLayer>(name)));
}

LLayer& walk(LLayer& layer, const std::vector<std::string>& traversal)
{
    LLayer* current = &layer;
    for (const auto& segment : traversal)
        current = &child_layer(*current, segment);
    return *current;
}

LAttribute& attribute_in(LLayer& layer, const std::string& name)
{
    if (LAttribute* found = layer.find_attribute(name))
        return *found;
    return *static_cast<LAttribute*>(layer.add_child(std::make_unique<LAttribute>(name)));
}

void set_from(LAttribute& attribute, const Expression& expression)
{
    if (const auto* reference = std::get_if<Reference>(&expression)) {
        attribute.set_link(flatten_reference(*reference));
        return;
    }
    attribute.clear_link();
    attribute.set_value(convert(std::get<Literal>(expression)));
}

// Applies the statements of one file; the inline set lets an attribute's own state clause win
// over a state-set within the same file.
class Application {
public:
    void apply_layer_body(const LayerDecl& decl, LLayer& layer);

private:
    void apply_attribute(const AttributeDecl& decl, LLayer& layer);
    void apply_layer(const LayerDecl& decl, LLayer& layer);
    void apply_group_set(const GroupSet& set, LLayer& layer);
    void apply_state_set(const StateSet& set, LLayer& layer);
    void apply_state(LAttribute& attribute, const std::vector<std::string>& states, const Expression& value,
                     bool is_inline);

    template <typename Each> void for_each_group_attribute(const GroupSet& set, LLayer& layer, Each&& each);

    std::unordered_set<LAttribute*> inline_set;
    // State children by name for attributes with many of them, kept in step with what this
    // application adds; a handful are found faster by a plain scan.
    std::unordered_map<LAttribute*, std::unordered_map<std::string, LAttribute*>> state_index;
};

void Application::apply_layer_body(const LayerDecl& decl, LLayer& layer)
{
    struct Entry {
        std::int64_t line;
        int kind;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(decl.state_sets.size() + decl.attributes.size() + decl.layers.size() +
                    decl.group_sets.size());
    for (std::size_t i = 0; i < decl.state_sets.size(); ++i) {
        const StateSet& set = decl.state_sets[i];
        std::int64_t line = 0;
        bool first = true;
        auto consider = [&](std::int64_t candidate) {
            if (first || candidate < line)
                line = candidate;
            first = false;
        };
        for (const auto& attribute : set.attributes)
            consider(attribute.name.name.line);
        for (const auto& group : set.group_sets)
            consider(group.name.name.line);
        entries.push_back({line, 0, i});
    }
    for (std::size_t i = 0; i < decl.attributes.size(); ++i)
        entries.push_back({decl.attributes[i].name.name.line, 1, i});
    for (std::size_t i = 0; i < decl.layers.size(); ++i)
        entries.push_back({decl.layers[i].name.name.line, 2, i});
    for (std::size_t i = 0; i < decl.group_sets.size(); ++i)
        entries.push_back({decl.group_sets[i].name.name.line, 3, i});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.line < b.line; });

    for (const Entry& entry : entries) {
        switch (entry.kind) {
        case 0:
            apply_state_set(decl.state_sets[entry.index], layer);
            break;
        case 1:
            apply_attribute(decl.attributes[entry.index], layer);
            break;
        case 2:
            apply_layer(decl.layers[entry.index], layer);
            break;
        default:
            apply_group_set(decl.group_sets[entry.index], layer);
            break;
        }
    }
}

void Application::apply_attribute(const AttributeDecl& decl, LLayer& layer)
{
    for (const auto& expanded : expand_decl_name(decl.name)) {
        LAttribute& attribute = attribute_in(walk(layer, expanded.traversal), expanded.full_name);
        set_from(attribute, decl.value);
        for (const auto& clause : decl.states)
            apply_state(attribute, clause.states, clause.value, true);
    }
}

void Application::apply_layer(const LayerDecl& decl, LLayer& layer)
{
    for (const auto& expanded : expand_decl_name(decl.name)) {
        LLayer& holder = walk(layer, expanded.traversal);
        LLayer* child = holder.find_layer(expanded.full_name);
        if (!child)
            child = static_cast<LLayer*>(holder.add_child(std::make_unique<LLayer>(expanded.full_name)));
        if (decl.base)
            child->set_reference(flatten_reference(*decl.base));
        apply_layer_body(decl, *child);
    }
}

template <typename Each>
void Application::for_each_group_attribute(const GroupSet& set, LLayer& layer, Each&& each)
{
    const auto groups = expand_group(set.name.group);
    for (const auto& traversal : expand_traversal(set.name.traversal)) {
        for (const auto& group : groups) {
            for (const auto& attribute : set.attributes) {
                for (const auto& name : expand_compound(attribute.name.name)) {
                    LAttribute& target = attribute_in(walk(layer, traversal), full_name(group, name));
                    each(attribute, target);
                }
            }
        }
    }
}

void Application::apply_group_set(const GroupSet& set, LLayer& layer)
{
    for_each_group_attribute(set, layer, [this](const AttributeDecl& decl, LAttribute& attribute) {
        set_from(attribute, decl.value);
        for (const auto& clause : decl.states)
            apply_state(attribute, clause.states, clause.value, true);
    });
}

void Application::apply_state_set(const StateSet& set, LLayer& layer)
{
    for (const auto& decl : set.attributes) {
        for (const auto& expanded : expand_decl_name(decl.name)) {
            LAttribute& attribute = attribute_in(walk(layer, expanded.traversal), expanded.full_name);
            apply_state(attribute, set.states, decl.value, false);
        }
    }
    for (const auto& group : set.group_sets) {
        for_each_group_attribute(group, layer, [&](const AttributeDecl& decl, LAttribute& attribute) {
            apply_state(attribute, set.states, decl.value, false);
        });
    }
}

void Application::apply_state(LAttribute& attribute, const std::vector<std::string>& states,
                              const Expression& value, bool is_inline)
{
    const std::string key = state_key(states);
    LAttribute* child = nullptr;
    auto indexed = state_index.find(&attribute);
    if (indexed == state_index.end() && attribute.children().size() > 16) {
        auto& names = state_index[&attribute];
        for (LAttribute* candidate : attribute.child_attributes())
            names.insert_or_assign(candidate->name(), candidate);
        indexed = state_index.find(&attribute);
    }
    if (indexed != state_index.end()) {
        const auto found = indexed->second.find(key);
        child = found == indexed->second.end() ? nullptr : found->second;
    } else {
        for (const auto& candidate : attribute.children())
            if (auto* state = dynamic_cast<LAttribute*>(candidate.get()); state && state->name() == key)
                child = state;
    }
    if (!child) {
        child = static_cast<LAttribute*>(attribute.add_child(std::make_unique<LAttribute>(key)));
        if (indexed != state_index.end())
            indexed->second.emplace(key, child);
    }
    if (is_inline) {
        set_from(*child, value);
        inline_set.insert(child);
    } else if (!inline_set.count(child)) {
        set_from(*child, value);
    }
}

} // namespace

std::vector<std::string> expand_compound(const Compound& compound)
{
    std::vector<std::string> names{std::string()};
    for (const auto& word : compound.words) {
        if (word.size() == 1) {
            // A plain word extends every name in place, keeping long names linear to build.
            const std::string& q = word.front();
            for (auto& p : names) {
                if (!p.empty() && !q.empty())
                    p.append(" ").append(q);
                else if (p.empty())
                    p = q;
            }
            continue;
        }
        std::vector<std::string> next;
        next.reserve(names.size() * word.size());
        for (const auto& p : names) {
            for (const auto& q : word) {
                if (!p.empty() && !q.empty())
                    next.push_back(p + " " + q);
                else
                    next.push_back(p.empty() ? q : p);
            }
        }
        names = std::move(next);
    }
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    return names;
}

std::vector<ExpandedName> expand_decl_name(const DeclName& name)
{
    std::vector<ExpandedName> expanded;
    const auto groups = expand_group(name.group);
    const auto names = expand_compound(name.name);
    if (names.empty())
        return expanded;
    for (const auto& traversal : expand_traversal(name.traversal))
        for (const auto& group : groups)
            for (const auto& part : names)
                expanded.push_back(ExpandedName{traversal, full_name(group, part), name.name.line});
    return expanded;
}

std::string flatten_reference(const Reference& reference)
{
    std::string path;
    for (const auto& piece : reference.traversal) {
        path += piece;
        path += '/';
    }
    path += full_name(reference.group, reference.name);
    return path;
}

void apply_file(const LayerDecl& file, LLayer& target)
{
    Application application;
    application.apply_layer_body(file, target);
}

} // namespace Layers
