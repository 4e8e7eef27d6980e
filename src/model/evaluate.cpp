// Evaluation of the model's layers, states, per-node data, lists and active theme into a tree of
// RenderNode records, with the bookkeeping that event dispatch relies on.

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "model/evaluator.h"
#include "model/incremental_render.h"
#include "model/vocabulary.h"

namespace Pelora {
namespace {

using Fields = std::map<std::string, std::string>;
namespace Bind = Vocabulary::Bind;

// Children are reserved for every candidate; hidden ones leave slots that a tree kept between
// renders would hold for good.
void release_unused(std::vector<RenderNode>& children)
{
    // Shrinking may move the nodes, so references into the vector must not be used after this
    // call.
    if (children.capacity() > children.size())
        children.shrink_to_fit();
}

std::string_view trim(std::string_view text)
{
    // The cast matters because std::isspace is undefined for negative char values, which bytes
    // above 127 can be.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits at semicolons and drops blank pieces, so " a; ;b" yields "a" and "b". The entries are
// views into bind, whose text must outlive them.
std::vector<std::string_view> bind_entries(std::string_view bind)
{
    std::vector<std::string_view> entries;
    while (!bind.empty()) {
        auto end = bind.find(';');
        auto piece = trim(bind.substr(0, end));
        if (!piece.empty())
            entries.push_back(piece);
        if (end == std::string_view::npos)
            break;
        bind.remove_prefix(end + 1);
    }
    return entries;
}

// The remainder is written on a match only; otherwise rest keeps its former value.
bool starts_with(std::string_view text, std::string_view prefix, std::string_view& rest)
{
    if (!text.starts_with(prefix))
        return false;
    rest = text.substr(prefix.size());
    return true;
}

// The leading decimal number of a text, read without regard to the locale.
std::optional<double> leading_number(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    // std::from_chars accepts neither leading space nor a plus sign, so both are taken off first.
    // Trailing text is ignored: " +12.5px" reads as 12.5, while "px" gives no value.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

bool truthy(const std::string* value)
{
    // The test is on exact text: a missing field, "", "0" and "false" are false, but "False" and
    // "0.0" count as true.
    return value && !value->empty() && *value != "0" && *value != "false";
}

const std::string* find_field(const ItemContext& context, std::string_view name)
{
    if (!context.fields)
        return nullptr;
    auto it = context.fields->find(std::string(name));
    return it == context.fields->end() ? nullptr : &it->second;
}

template <typename Map> const typename Map::mapped_type* find_path(const Map& map, const std::string& path)
{
    // Skips the lookup for maps without entries. A returned pointer refers to the map's own value
    // and is good only while that entry exists.
    if (map.empty())
        return nullptr;
    auto it = map.find(path);
    return it == map.end() ? nullptr : &it->second;
}

bool is_text_or_icon(NodeKind kind)
{
    return kind == NodeKind::Text || kind == NodeKind::Icon;
}

void color_text_below(RenderNode& node, const std::string& color)
{
    for (auto& child : node.children) {
        if (is_text_or_icon(child.kind))
            child.style.edit().text_color = color;
        // The descent goes through children of every kind, so a text nested inside containers is
        // reached too. The given node itself is left alone and is up to the caller.
        color_text_below(child, color);
    }
}

void apply_number(const ItemContext& context, std::string_view field, RenderNode& node,
                  double Layers::ComputedStyle::*target, bool allow_zero)
{
    const std::string* value = find_field(context, field);
    if (!value || value->empty())
        return;
    auto number = leading_number(*value);
    // Zero passes only with allow_zero, and negative numbers never do. A rejected or unreadable
    // value leaves what the style already had.
    if (number && (*number > 0 || (allow_zero && *number >= 0)))
        node.style.edit().*target = *number;
}

}  // namespace

Evaluator::Evaluator(PApp& app, StyleCache& cache, BookLog& log) : app_(app), cache_(cache), log_(log)
{
    auto it = app.themes.find(app.theme_name);
    // A theme name without an entry leaves active_ null, which its users test for. Otherwise it
    // points into app.themes, so that entry must stay in place while the evaluator is in use.
    active_ = it == app.themes.end() ? nullptr : &it->second;
}

ChildMode Evaluator::child_mode(const RenderNode& node)
{
    // The theme list needs the whole bind to match, while a list matches by prefix because its
    // name follows.
    if (node.style->bind == Bind::theme_list)
        return ChildMode::ThemeList;
    if (std::string_view(node.style->bind).starts_with(Bind::list))
        return ChildMode::List;
    return ChildMode::Layers;
}

// Call this only when child_mode gives List: on a bind shorter than the prefix, substr would
// throw.
std::string Evaluator::list_name(const RenderNode& node)
{
    return node.style->bind.substr(Bind::list.size());
}

// Fills everything about the node but its children and the log. States pushed here are left on the
// stack on purpose, so that the children inherit them; build_node cuts them off afterwards.
void Evaluator::own_fields(RenderNode& node, const Layers::LLayer* layer, std::string_view name,
                           std::string_view path, StateStack& states, const ItemContext& context,
                           const Layers::Theme* theme_item)
{
    node.name.assign(name);
    node.path.assign(path);
    if (auto* extra = find_path(app_.node_states, node.path))
        states.insert(states.end(), extra->begin(), extra->end());

    node.kind = cache_.kind(layer);
    const bool is_icon = node.kind == NodeKind::Icon;
    // A first lookup is needed to learn the bind, whose state entries may add states that change
    // the style itself.
    const StyleCache::Styled* style = &cache_.style(layer, states, is_icon);

    if (context.fields) {
        bool added = false;
        // After the prefix, a rule reads state then field: "Selected:chosen" pushes "Selected"
        // when the field "chosen" is truthy. An entry without a colon is skipped.
        for (auto entry : bind_entries(style->style->bind)) {
            std::string_view rule;
            if (!starts_with(entry, Bind::state, rule))
                continue;
            auto colon = rule.find(':');
            if (colon == std::string_view::npos)
                continue;
            if (truthy(find_field(context, rule.substr(colon + 1)))) {
                states.emplace_back(rule.substr(0, colon));
                added = true;
            }
        }
        // The second lookup waits until the loop ends, so all rules come from the first style.
        // State rules that only the second style has are not applied.
        if (added)
            style = &cache_.style(layer, states, is_icon);
    }
    node.style = style->style;

    node.text = *style->text;
    // The override replaces the layer's text, but apply_binds runs later, so a bind that sets the
    // text wins over it.
    if (auto* text = find_path(app_.text_overrides, node.path))
        node.text = *text;
    // Overrides go to a private copy of the shared record.
    if (node.kind == NodeKind::Markdown && active_)
        node.style.edit().code_background = Layers::role_text(*active_, "Secondary");
    if (auto* source = find_path(app_.source_overrides, node.path))
        node.style.edit().resolved_source = *source;
    if (auto* href = find_path(app_.href_overrides, node.path))
        node.style.edit().href = *href;
    if (auto* data = find_path(app_.data_overrides, node.path))
        node.style.edit().data = *data;
    if (auto* height = find_path(app_.height_overrides, node.path))
        node.style.edit().height = *height;
    node.clear_choice();
    // In the two list modes the bind selects what the children are built from, so it is not read
    // as entries for this node.
    if (child_mode(node) == ChildMode::Layers)
        apply_binds(node, context, theme_item);
}

// build_node calls this only for nodes it keeps, so a dropped node leaves no binding, check box or
// viewport count behind. It comes before the children, which puts a parent's records ahead of
// theirs.
void Evaluator::record(RenderNode& node, const ItemContext& context)
{
    const ChildMode mode = child_mode(node);
    std::string_view target;
    if (node.kind == NodeKind::Button && starts_with(node.style->intent, Vocabulary::list_intent, target) &&
        mode == ChildMode::Layers) {
        auto bind = [&](std::string_view list, std::string_view item, std::string_view field) {
            BookRecord& record = log_.add(false);
            record.path = node.path;
            record.list = list;
            record.item = item;
            record.field = field;
        };
        // Inside a list item the whole target is the field name, and list and item come from the
        // context. Elsewhere the target must name its list after a colon: "title:Tasks" binds
        // field "title" of list "Tasks" with an empty item, and a target without a colon records
        // nothing.
        if (context.fields && !context.list.empty())
            bind(context.list, context.item, target);
        else if (auto colon = target.find(':'); colon != std::string_view::npos)
            bind(target.substr(colon + 1), std::string_view(), target.substr(0, colon));
    }
    if (node.kind == NodeKind::CheckBox) {
        BookRecord& record = log_.add(true);
        record.path = node.path;
        // The record may be a reused one, and leftover strings would make equal logs compare as
        // different.
        record.list.clear();
        record.item.clear();
        record.field.clear();
    }
    if (mode != ChildMode::Layers)
        ++data_bound_;
    if (node.style->viewport_height > 0) {
        ++viewports_;
        // The flag is set even while the content height is still unknown, so it tells that such
        // nodes exist and not that a height was computed.
        app_.has_viewport_heights = true;
        // The viewport height is a factor of the content height: 701 times 0.5 is 350.5 and rounds
        // to 351. A height override for the path takes precedence, and without a content height
        // the style's own height stays.
        if (app_.content_height > 0 && !app_.height_overrides.count(node.path))
            node.style.edit().height = std::round(app_.content_height * node.style->viewport_height);
    }
    if (node.kind == NodeKind::ComboBox) {
        if (auto* options = find_path(app_.options, node.path))
            node.set_options(*options);
        if (auto* selected = find_path(app_.selections, node.path))
            node.set_selected(*selected);
    }
}

bool Evaluator::build_node(RenderNode& node, const Layers::LLayer* layer, std::string_view name,
                           std::string_view path, StateStack& states, const ItemContext& context,
                           const Layers::Theme* theme_item, bool always)
{
    const std::size_t depth = states.size();
    own_fields(node, layer, name, path, states, context, theme_item);
    // Visibility is read after own_fields because binds can change it. With always set, a node
    // stays in the tree even if its style says invisible.
    const bool kept = always || node.style->visible;
    if (kept) {
        record(node, context);
        build_children(node, layer, states, context, theme_item);
    }
    // Drops the states this node added, once its children have used them, so that the next sibling
    // starts from the same stack.
    states.resize(depth);
    return kept;
}

void Evaluator::build_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                               const ItemContext& context, const Layers::Theme* theme_item)
{
    // A node passed in may still hold children, and the builders below only append.
    node.children.clear();
    switch (child_mode(node)) {
    case ChildMode::ThemeList:
        build_theme_items(layer, node, states);
        break;
    case ChildMode::List:
        build_list_items(layer, node, states);
        break;
    case ChildMode::Layers:
        build_layer_children(node, layer, states, context, theme_item);
        break;
    }
}

void Evaluator::build_layer_children(RenderNode& node, const Layers::LLayer* layer, StateStack& states,
                                     const ItemContext& context, const Layers::Theme* theme_item)
{
    const auto& children = cache_.child_layers(layer);
    // One slot per candidate keeps the vector from reallocating, so the built reference stays good
    // while its subtree is evaluated.
    node.children.reserve(children.size());
    std::string child_path;
    for (const Layers::LLayer* child : children) {
        child_path.assign(node.path).append("/").append(child->name());
        // Hidden paths are skipped before any style lookup, so nothing below them is evaluated or
        // logged.
        if (app_.hidden.count(child_path))
            continue;
        RenderNode& built = node.children.emplace_back();
        // An invisible child was appended before its style was known and is taken off again;
        // build_node has logged nothing for it.
        if (!build_node(built, child, child->name(), child_path, states, context, theme_item, false))
            node.children.pop_back();
    }
    release_unused(node.children);
}

void Evaluator::apply_binds(RenderNode& node, const ItemContext& context, const Layers::Theme* theme_item)
{
    if (node.style->bind.empty())
        return;
    // The style is edited below (into a private copy), so the entries must not point into it.
    const std::string bind = node.style->bind;
    // Entries apply from left to right, so when two set the same property, the later one that has
    // a value wins.
    for (auto entry : bind_entries(bind)) {
        std::string_view field;
        if (entry == Bind::active_theme_name) {
            if (active_)
                node.text = active_->name;
        } else if (entry == Bind::active_theme_publisher) {
            if (active_)
                node.text = active_->publisher;
        } else if (entry == Bind::theme_name) {
            if (theme_item)
                node.text = theme_item->name;
        } else if (entry == Bind::theme_publisher) {
            if (theme_item)
                node.text = theme_item->publisher;
        } else if (starts_with(entry, Bind::field, field)) {
            const std::string* value = find_field(context, field);
            // An icon keeps the source from its style when the field is missing or empty.
            if (node.kind == NodeKind::Icon) {
                if (value && !value->empty())
                    node.style.edit().source = *value;
            } else if (node.kind == NodeKind::Image || node.kind == NodeKind::Video) {
                Layers::ComputedStyle& s = node.style.edit();
                s.resolved_source = value ? *value : std::string();
                // Here the field alone decides visibility, overriding the style in both
                // directions: a value shows the node, a missing or empty one hides it.
                s.visible = !s.resolved_source.empty();
            } else if (value) {
                node.text = *value;
            } else {
                // A missing field hides the node, while an empty one leaves it visible with empty
                // text. Outside a list item no field is ever found, so such a node is hidden
                // there.
                node.style.edit().visible = false;
            }
        } else if (starts_with(entry, Bind::href, field)) {
            const std::string* value = find_field(context, field);
            if (value && !value->empty())
                node.style.edit().href = *value;
        } else if (starts_with(entry, Bind::max_width, field)) {
            apply_number(context, field, node, &Layers::ComputedStyle::max_width, false);
        } else if (starts_with(entry, Bind::aspect, field)) {
            apply_number(context, field, node, &Layers::ComputedStyle::aspect_ratio, false);
        } else if (starts_with(entry, Bind::indent, field)) {
            apply_number(context, field, node, &Layers::ComputedStyle::margin_left, false);
        } else if (starts_with(entry, Bind::grow, field)) {
            // Zero is a usable growth, unlike in the three entries above, where it leaves the
            // style's value in place.
            apply_number(context, field, node, &Layers::ComputedStyle::grow, true);
        } else if (starts_with(entry, Bind::placeholder, field)) {
            const std::string* value = find_field(context, field);
            if (value && !value->empty())
                node.style.edit().placeholder = *value;
        } else if (starts_with(entry, Bind::opacity, field)) {
            // Opacity 0 leaves the visible flag alone, so the node stays in the tree. Outside a
            // list item the style's opacity is kept.
            if (context.fields)
                node.style.edit().opacity = truthy(find_field(context, field)) ? 1 : 0;
        }
    }
}

void Evaluator::build_list_items(const Layers::LLayer* layer, RenderNode& node, StateStack& states)
{
    const auto& templates = cache_.child_layers(layer);
    if (templates.empty())
        return;
    const std::string name = list_name(node);
    auto list = app_.lists.find(name);
    if (list == app_.lists.end() || list->second.empty())
        return;
    // The first child layer is the template of every item and the second, if there is one, goes
    // between items. Further child layers are not used.
    const Layers::LLayer* item_template = templates[0];
    const Layers::LLayer* separator = templates.size() > 1 ? templates[1] : nullptr;
    const auto& entries = list->second;
    const std::size_t count = entries.size();
    const std::size_t depth = states.size();
    // Separators are built without fields, so binds that read a field find nothing in them.
    const ItemContext no_item;
    // Three entries with a separator make at most 5 nodes. The count is at least 1 here, so the
    // subtraction cannot wrap.
    const std::size_t most = separator ? 2 * count - 1 : count;
    node.children.reserve(most);
    ListMemo* memo = memos_ ? memos_->claim_list(node.path) : nullptr;
    if (memo) {
        // The log points into the units as they are filled: they must not move.
        memo->clear_units();
        memo->units.reserve(most);
    }
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        const ListEntry& entry = entries[i];
        const bool first = i == 0;
        const bool last = i + 1 == count;
        // The states go on before the build so that the item's style lookup sees them. A single
        // entry gets both First and Last.
        if (first)
            states.emplace_back("First");
        if (last)
            states.emplace_back("Last");
        const ItemContext context{&entry.fields.map(), name, entry.id};
        path.assign(node.path).append("/").append(entry.id);
        // The watch is created before the build and filled after it, so it encloses exactly one
        // item; keep that order.
        const UnitWatch item_watch(*this);
        build_node(node.children.emplace_back(), item_template, entry.id, path, states, context, nullptr,
                   true);
        // One unit is added for each node that stays, so units[k] describes children[k]. The loops
        // below depend on that pairing.
        if (memo)
            item_watch.fill(memo->units.emplace_back(), *memos_, false, first, last);
        // build_node returns the stack with First and Last still on it, so they are removed here,
        // before the separator could inherit them.
        states.resize(depth);
        if (separator && i + 1 < count) {
            // The separator is named after the entry it follows: entry "42" gives "42:sep". None
            // follows the last entry.
            const std::string sep_name = entry.id + ":sep";
            path.assign(node.path).append("/").append(sep_name);
            const UnitWatch separator_watch(*this);
            if (!build_node(node.children.emplace_back(), separator, sep_name, path, states, no_item, nullptr,
                            false))
                node.children.pop_back();
            else if (memo)
                separator_watch.fill(memo->units.emplace_back(), *memos_, true, false, false);
        }
    }
    release_unused(node.children);
    if (memo) {
        // Copied here rather than with each item, so that the copies lie together in one block
        // sized at once: every later render reads them all.
        auto fields_of = [&](const UnitMemo& unit, std::size_t item) {
            return unit.valid && !unit.separator ? &entries[item].fields : nullptr;
        };
        std::size_t size = 0;
        // k counts nodes and item counts entries, so item moves on only after a node that is not a
        // separator. For item, separator, item it reads 0, 1, 1, and the third node gets the
        // fields of entry 1.
        for (std::size_t k = 0, item = 0; k < memo->units.size(); ++k) {
            const UnitMemo& unit = memo->units[k];
            size += ListMemo::copied_size(node.children[k].name, fields_of(unit, item));
            item += unit.separator ? 0 : 1;
        }
        memo->copies.reserve(size);
        // This pass walks the units with the same arguments as the measuring pass, so the copies
        // fit the size reserved; change both together.
        for (std::size_t k = 0, item = 0; k < memo->units.size(); ++k) {
            UnitMemo& unit = memo->units[k];
            memo->remember(unit, node.children[k].name, fields_of(unit, item));
            item += unit.separator ? 0 : 1;
        }
        const bool unique = names_unique(
            node.children.size(), [&](std::size_t k) { return std::string_view(node.children[k].name); });
        // Sealing comes last, when the children have been shrunk into place and the units are
        // complete. The stack is back to the states the list node itself had.
        memos_->seal_list(*memo, node, *this, name, states, unique);
    }
}

void Evaluator::build_theme_items(const Layers::LLayer* layer, RenderNode& node, StateStack& states)
{
    const auto& templates = cache_.child_layers(layer);
    if (templates.empty())
        return;
    const ItemContext no_item;
    node.children.reserve(app_.themes.size());
    // Theme items are recoloured after they are built, so no memo may vouch for what is below them.
    RenderWorkspace* const memos = std::exchange(memos_, nullptr);
    for (const auto& [display, theme] : app_.themes) {
        std::string item_path = node.path + "/" + display;
        RenderNode& item = node.children.emplace_back();
        // Passing the theme makes the theme name and publisher binds show this entry and not the
        // active theme. Each item is kept whatever its visibility.
        build_node(item, templates[0], display, item_path, states, no_item, &theme, true);
        const bool active = active_ && display == app_.theme_name;
        const std::string foreground = Layers::role_text(theme, "Foreground");
        // These edits follow the build, so the theme's own colours replace whatever the template's
        // style and binds set.
        Layers::ComputedStyle& style = item.style.edit();
        style.fill = Layers::role_text(theme, "Primary");
        style.border_fill = active ? foreground : Layers::role_text(theme, "Tertiary");
        style.border_thickness = active ? 3 : 1;
        style.border_gradient = false;
        if (is_text_or_icon(item.kind))
            style.text_color = foreground;
        // The call above colours only nodes below the item, which is why the item's own text
        // colour is handled separately.
        color_text_below(item, foreground);
        // The path is moved away only here, after build_node has finished reading it.
        app_.theme_items[std::move(item_path)] = display;
    }
    // The memos must be put back, or lists evaluated after this one would go without them.
    memos_ = memos;
}

bool PApp::start_evaluation()
{
    // An unknown root stops here, before anything is cleared, so the model keeps the bookkeeping
    // of the last evaluation.
    if (!engine.find_layer(root))
        return false;
    // The cache is checked against the current layers and scales before the first style lookup;
    // evaluation reads every style through it.
    style_cache_->validate(engine.root(), mobile_icon_scale, mobile_font_scale, mobile_scale);
    // List bindings and check boxes are written from the evaluation's log when it is complete.
    theme_items.clear();
    // The flag starts false and is raised by record when a kept node has a viewport height.
    has_viewport_heights = false;
    return true;
}

RenderNode PApp::build_tree()
{
    RenderNode tree;
    if (!start_evaluation())
        return tree;
    // Evaluation pushes and pops on this copy, so the model's own states are not touched.
    StateStack active(states.begin(), states.end());
    BookLog log;
    Evaluator evaluator(*this, *style_cache_, log);
    evaluator.build_node(tree, engine.find_layer(root), engine.find_layer(root)->name(), root, active,
                         ItemContext(), nullptr, true);
    // Written once the whole tree is built, since write_to clears both maps before filling them.
    // With an unknown root this is not reached and an empty tree is returned.
    log.write_to(*this);
    // The maps now follow this evaluation, not the render's log.
    workspace_->forget_log();
    return tree;
}

}  // namespace Pelora
