// The comparison of two render trees into patches, in the order the view applies them.

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/diff.h"

namespace Pelora {
namespace {

// The fields marked "compared" in the field list; the others never reach the view through a patch.
bool styles_differ(const Layers::ComputedStyle& a, const Layers::ComputedStyle& b)
{
// The fourth argument of each list entry is pasted onto the macro name, so a compared field
// becomes one more "|| a.x != b.x" term and a kept field expands to nothing.
#define PELORA_DIFF_compared(name) || a.name != b.name
#define PELORA_DIFF_kept(name)
#define PELORA_DIFF_FIELD(type, name, initial, diff) PELORA_DIFF_##diff(name)
    return false LAYERS_COMPUTED_STYLE_FIELDS(PELORA_DIFF_FIELD);
#undef PELORA_DIFF_FIELD
#undef PELORA_DIFF_kept
#undef PELORA_DIFF_compared
}

}  // namespace

bool nodes_differ(const RenderNode& a, const RenderNode& b)
{
    // Two nodes sharing one style record cannot differ in style, so the field by field test is
    // skipped for them.
    return a.text != b.text || a.options() != b.options() || a.selected() != b.selected() ||
           (!a.style.shares_record_with(b.style) && styles_differ(a.style, b.style));
}

RenderNode without_children(const RenderNode& node)
{
    // The children stay behind because compare sends their changes as patches of their own.
    RenderNode copy;
    copy.kind = node.kind;
    copy.name = node.name;
    copy.path = node.path;
    copy.text = node.text;
    copy.style = node.style;
    if (!node.options().empty())
        copy.set_options(node.options());
    if (!node.selected().empty())
        copy.set_selected(node.selected());
    return copy;
}

std::string parent_of(const std::string& path)
{
    // "a/b/c" gives "a/b"; a path without a slash, such as that of a root, gives an empty string.
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Sibling lists this short are matched by scanning, which beats hashing.
constexpr std::size_t small_children = 8;

void Differ::compare(const RenderNode& old_node, const RenderNode& new_node)
{
    if (old_node.kind != new_node.kind) {
        // A changed kind sends the whole new subtree, so the comparison stops here; descending as
        // well would patch children the replacement already brings.
        patches_.push_back({RenderPatch::Replace, new_node.path, parent_of(new_node.path), 0, new_node});
        return;
    }
    if (nodes_differ(old_node, new_node))
        patches_.push_back({RenderPatch::Update, new_node.path, {}, 0, without_children(new_node)});
    compare_children(old_node, new_node);
}

void Differ::compare_children(const RenderNode& old_node, const RenderNode& new_node)
{
    // The limit is on both lists together: 10 old and 6 new children make 16 and are scanned, one
    // more and they are hashed.
    if (old_node.children.size() + new_node.children.size() <= 2 * small_children)
        compare_few(old_node, new_node);
    else
        compare_many(old_node, new_node);
}
void Differ::compare_few(const RenderNode& old_node, const RenderNode& new_node)
{
    const auto& olds = old_node.children;
    const auto& news = new_node.children;
    // Scanning from the back makes the last of several old children with one name the match, the
    // same choice compare_many makes by overwriting its map entries.
    auto find_old = [&](const std::string& name) -> const RenderNode* {
        for (auto it = olds.rbegin(); it != olds.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    };
    // Removes go out before any insert, because an insert's index counts positions in the new
    // list, where the dropped siblings no longer exist.
    for (const auto& old_child : olds) {
        bool kept = false;
        for (const auto& new_child : news)
            kept = kept || new_child.name == old_child.name;
        if (!kept)
            remove(old_child);
    }
    for (std::size_t i = 0; i < news.size(); ++i) {
        if (const RenderNode* match = find_old(news[i].name))
            compare(*match, news[i]);
        else
            insert(new_node, news[i], i);
    }
}

void Differ::compare_many(const RenderNode& old_node, const RenderNode& new_node)
{
    // The keys are views into the names of the old nodes, so neither tree may change while the map
    // and the set are in use.
    std::unordered_map<std::string_view, const RenderNode*> by_name;
    by_name.reserve(old_node.children.size());
    for (const auto& old_child : old_node.children)
        by_name[old_child.name] = &old_child;
    std::unordered_set<std::string_view> new_names;
    new_names.reserve(new_node.children.size());
    for (const auto& new_child : new_node.children)
        new_names.insert(new_child.name);
    for (const auto& old_child : old_node.children)
        if (!new_names.count(old_child.name))
            remove(old_child);
    for (std::size_t i = 0; i < new_node.children.size(); ++i) {
        const RenderNode& child = new_node.children[i];
        auto match = by_name.find(child.name);
        if (match != by_name.end())
            compare(*match->second, child);
        else
            insert(new_node, child, i);
    }
}

void Differ::remove(const RenderNode& old_child)
{
    // The path alone says what to remove; the node in the patch is an empty filler.
    patches_.push_back({RenderPatch::Remove, old_child.path, {}, 0, RenderNode()});
}

void Differ::insert(const RenderNode& parent, const RenderNode& child, std::size_t index)
{
    // The child travels with its full subtree, so callers do not compare below an inserted node.
    patches_.push_back(
        {RenderPatch::Insert, child.path, parent.path, static_cast<std::int32_t>(index), child});
}

}  // namespace Pelora
