/*
 * Turns names whose words may have several alternatives into the plain strings they stand for. The
 * flat form, whose words are index spans into a FlatFile, and the syntax records both go through
 * expand_words, so the two expand alike. expand_decl_name then combines the expansions of
 * traversal, group and name into full names. References take another path: they become one path
 * string and are never multiplied.
 */
#include "layers/expand.h"

#include "layers/apply.h"

#include <algorithm>
#include <span>

namespace Layers {
namespace {

// Every name a compound of `count` words stands for, in product order; `alternatives(i)` gives the
// texts of word i. A plain word extends every name in place, keeping long names linear to build.
template <typename Alternatives>
std::vector<std::string> expand_words(std::size_t count, Alternatives&& alternatives)
{
    // The single empty name is the seed that the words extend; an empty list would leave nothing
    // to multiply.
    std::vector<std::string> names{std::string()};
    for (std::size_t w = 0; w < count; ++w) {
        // The flat form's callback returns a span by value, and this const reference keeps that
        // temporary alive for the iteration.
        const auto& word = alternatives(w);
        if (word.size() == 1) {
            const std::string_view q = word.front();
            for (auto& p : names) {
                if (!p.empty() && !q.empty())
                    p.append(" ").append(q);
                else if (p.empty())
                    p.assign(q);
            }
            continue;
        }
        // Names "a", "b" and a word with alternatives "c", "d" give "a c", "a d", "b c", "b d", so
        // later words vary fastest. A word without alternatives leaves this list empty, and the
        // whole compound then gives no names.
        std::vector<std::string> next;
        next.reserve(names.size() * word.size());
        for (const auto& p : names) {
            for (const auto& alternative : word) {
                const std::string_view q = alternative;
                // An empty alternative adds neither text nor a space, so the name built so far
                // passes through unchanged.
                if (!p.empty() && !q.empty())
                    next.push_back(p + " " + std::string(q));
                else
                    next.emplace_back(p.empty() ? q : std::string_view(p));
            }
        }
        names = std::move(next);
    }
    // Dropping the names that stayed empty is what makes a compound without words give none. Equal
    // names are kept.
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    return names;
}

}  // namespace

std::string full_name(std::string_view group, std::string_view name)
{
    std::string out;
    if (group.empty()) {
        out.assign(name);
        return out;
    }
    out.reserve(group.size() + 1 + name.size());
    out.append(group).append(".").append(name);
    return out;
}

std::vector<std::string> expand_flat(const FlatFile& file, const FlatCompound& compound)
{
    return expand_words(compound.words.count, [&](std::size_t w) {
        const FlatSpan span = file.words[compound.words.first + w].alternatives;
        return std::span<const std::string_view>(file.texts.data() + span.first, span.count);
    });
}

// True when every word has exactly one alternative, so the compound stands for at most one name.
bool is_plain(const FlatFile& file, const FlatCompound& compound)
{
    for (std::uint32_t w = 0; w < compound.words.count; ++w)
        if (file.words[compound.words.first + w].alternatives.count != 1)
            return false;
    // A compound without words also counts as plain; plain_name then answers an empty string.
    return true;
}

// The one name of a plain compound, empty when it stands for none (as expand_words would give).
std::string plain_name(const FlatFile& file, const FlatCompound& compound)
{
    // Call this for a compound that passed is_plain: the first alternative of a word is read
    // without looking at its count.
    std::string name;
    for (std::uint32_t w = 0; w < compound.words.count; ++w) {
        const std::string_view q = file.texts[file.words[compound.words.first + w].alternatives.first];
        if (!name.empty() && !q.empty())
            name.append(" ").append(q);
        else if (name.empty())
            name.assign(q);
    }
    return name;
}

bool is_plain(const FlatFile& file, const FlatName& name)
{
    if (!is_plain(file, name.group) || !is_plain(file, name.name))
        return false;
    for (std::uint32_t i = 0; i < name.traversal.count; ++i)
        if (!is_plain(file, file.compounds[name.traversal.first + i]))
            return false;
    return true;
}

// A reference as a path: each traversal piece followed by "/", then the full name.
std::string flatten_flat_reference(const FlatFile& file, const FlatName& reference)
{
    // Where a word has several alternatives, the first one is taken, since a path names one
    // target.
    std::string path;
    for (std::uint32_t i = 0; i < reference.traversal.count; ++i) {
        path += flatten_compound(file, file.compounds[reference.traversal.first + i]);
        path += '/';
    }
    path += full_name(flatten_compound(file, reference.group), flatten_compound(file, reference.name));
    return path;
}

std::vector<std::string> expand_compound(const Compound& compound)
{
    return expand_words(compound.words.size(),
                        [&](std::size_t w) -> const std::vector<std::string>& { return compound.words[w]; });
}

std::vector<ExpandedName> expand_decl_name(const DeclName& name)
{
    std::vector<ExpandedName> expanded;
    auto groups = expand_compound(name.group);
    // A missing group must still contribute one empty entry, or the loops below would produce
    // nothing; full_name then answers the name alone.
    if (groups.empty())
        groups.emplace_back();
    const auto names = expand_compound(name.name);
    if (names.empty())
        return expanded;
    // Traversal combinations with earlier segments varying slowest, then groups, then names.
    std::vector<std::vector<std::string>> combinations{{}};
    // A segment that expands to nothing empties the combinations, so the declaration stands for no
    // names. Without segments the one empty traversal stays.
    for (const auto& segment : name.traversal) {
        const auto pieces = expand_compound(segment);
        std::vector<std::vector<std::string>> next;
        for (const auto& combination : combinations) {
            for (const auto& piece : pieces) {
                next.push_back(combination);
                next.back().push_back(piece);
            }
        }
        combinations = std::move(next);
    }
    // Two traversals, one group and three names give six entries, each carrying the line of the
    // name compound.
    for (const auto& traversal : combinations)
        for (const auto& group : groups)
            for (const auto& part : names)
                expanded.push_back(ExpandedName{traversal, full_name(group, part), name.name.line});
    return expanded;
}

std::string flatten_reference(const Reference& reference)
{
    // Traversal "a", "b" with group "g" and name "n" gives "a/b/g.n".
    std::string path;
    for (const auto& piece : reference.traversal) {
        path += piece;
        path += '/';
    }
    path += full_name(reference.group, reference.name);
    return path;
}

}  // namespace Layers
