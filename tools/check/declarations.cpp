/*
 * Flattens a parsed style file into plain lists of layers and attributes, with a record for each
 * concrete name a declaration expands to. A Walker starts at the file's root with the target path,
 * and layer_body() and layer() call each other down the nested layers, passing on the path reached
 * so far. Results are appended to one shared Declarations object.
 */
#include "check/declarations.h"

#include "layers/expand.h"

namespace Pelora::Check {
namespace {

using Layers::flat_none;
using Layers::FlatFile;

std::string join(const std::string& parent, const std::string& child)
{
    // Without a parent the child stands alone, so paths under the root get no leading slash.
    return parent.empty() ? child : parent + "/" + child;
}

class Walker {
public:
    Walker(const FlatFile& source, Declarations& found) : file(source), out(found) {}

    // Sibling lists are followed through `next` until flat_none, unlike traversals and clauses,
    // which are runs given by first and count.
    void layer_body(const Layers::FlatLayer& decl, const std::string& path)
    {
        for (auto i = decl.attributes.first; i != flat_none; i = file.attributes[i].next)
            attribute(file.attributes[i], path);
        for (auto i = decl.group_sets.first; i != flat_none; i = file.group_sets[i].next)
            group_set(file.group_sets[i], path);
        // The state itself is not recorded: attributes set in it become records of their own under
        // the same layer path.
        for (auto i = decl.state_sets.first; i != flat_none; i = file.state_sets[i].next) {
            const auto& set = file.state_sets[i];
            for (auto a = set.attributes.first; a != flat_none; a = file.attributes[a].next)
                attribute(file.attributes[a], path);
            for (auto g = set.group_sets.first; g != flat_none; g = file.group_sets[g].next)
                group_set(file.group_sets[g], path);
        }
        for (auto i = decl.layers.first; i != flat_none; i = file.layers[i].next)
            layer(file.layers[i], path);
    }

private:
    DeclaredValue value_of(const Layers::FlatValue& value) const
    {
        // Kinds other than string and reference leave both fields empty, yet still take their
        // place in `values`.
        DeclaredValue declared;
        if (value.kind == Layers::FlatValueKind::String)
            declared.text.emplace(file.text_of(value));
        else if (value.kind == Layers::FlatValueKind::Reference)
            declared.link = Layers::flatten_flat_reference(file, file.reference_of(value));
        return declared;
    }

    // Every layer path the traversal of a name stands for, below `path`.
    std::vector<std::string> traversals(Layers::FlatSpan traversal, const std::string& path) const
    {
        // Starting from the path itself makes an empty traversal yield just that path. Each step
        // multiplies the list: from "A", a step expanding to b and c, then one expanding to d,
        // give "A/b/d" and "A/c/d". A step that expands to nothing empties the list, so nothing is
        // recorded.
        std::vector<std::string> paths{path};
        for (std::uint32_t i = 0; i < traversal.count; ++i) {
            std::vector<std::string> next;
            for (const auto& piece : Layers::expand_flat(file, file.compounds[traversal.first + i]))
                for (const auto& prefix : paths)
                    next.push_back(join(prefix, piece));
            paths = std::move(next);
        }
        return paths;
    }

    std::vector<std::string> names_of(const Layers::FlatCompound& compound) const
    {
        auto names = Layers::expand_flat(file, compound);
        // One empty name keeps the callers' loops running once; otherwise attributes without a
        // group would be lost.
        if (names.empty())
            names.emplace_back();
        return names;
    }

    AttributeDeclaration record_of(const Layers::FlatAttribute& decl) const
    {
        // Layer and name stay empty here; the callers fill them in for each expanded name.
        AttributeDeclaration record;
        record.line = decl.name.name.line;
        record.values.push_back(value_of(decl.value));
        for (std::uint32_t i = 0; i < decl.clauses.count; ++i)
            record.values.push_back(value_of(file.clauses[decl.clauses.first + i].value));
        return record;
    }

    void attribute(const Layers::FlatAttribute& decl, const std::string& path)
    {
        AttributeDeclaration record = record_of(decl);
        for (const auto& holder : traversals(decl.name.traversal, path)) {
            for (const auto& group : names_of(decl.name.group)) {
                for (const auto& name : Layers::expand_flat(file, decl.name.name)) {
                    record.layer = holder;
                    record.name = Layers::full_name(group, name);
                    out.attributes.push_back(record);
                }
            }
        }
    }

    // Inside a group set only the attribute's own name counts, prefixed by the set's group.
    void group_set(const Layers::FlatGroupSet& set, const std::string& path)
    {
        for (const auto& holder : traversals(set.name.traversal, path)) {
            for (const auto& group : names_of(set.name.group)) {
                for (auto a = set.attributes.first; a != flat_none; a = file.attributes[a].next) {
                    AttributeDeclaration record = record_of(file.attributes[a]);
                    record.layer = holder;
                    for (const auto& name : Layers::expand_flat(file, file.attributes[a].name.name)) {
                        record.name = Layers::full_name(group, name);
                        out.attributes.push_back(record);
                    }
                }
            }
        }
    }

    void layer(const Layers::FlatLayer& decl, const std::string& path)
    {
        for (const auto& holder : traversals(decl.name.traversal, path)) {
            for (const auto& name : Layers::expand_flat(file, decl.name.name)) {
                LayerDeclaration record;
                record.line = decl.name.name.line;
                record.path = join(holder, name);
                if (decl.has_base)
                    record.base = Layers::flatten_flat_reference(file, decl.base);
                // Recorded before its body is walked, so a parent comes ahead of its children in
                // the list.
                out.layers.push_back(record);
                // The body is walked again for each expanded name, so nested declarations repeat
                // with the same line under different paths.
                layer_body(decl, record.path);
            }
        }
    }

    // Both members are references, so the file and the result must outlive the walker.
    const FlatFile& file;
    Declarations& out;
};

}  // namespace

Declarations collect_declarations(const FlatFile& file, const std::string& target)
{
    Declarations out;
    Walker(file, out).layer_body(file.root(), target);
    return out;
}

}  // namespace Pelora::Check
