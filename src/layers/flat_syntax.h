#pragma once

// The parser's own form of a parsed file: the declarations of syntax.h held in a few flat arrays
// of small records, with texts as views into the token list. Building and freeing it costs a
// handful of allocations per file instead of several per line; the engine applies it directly,
// and the syntax records of syntax.h are made from it only for callers that ask for them.

#include "layers/syntax.h"
#include "layers/token_list.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace Layers {

inline constexpr std::uint32_t flat_none = 0xFFFFFFFFu;

// A run of consecutive entries of one of the file's arrays.
struct FlatSpan {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// A singly linked list through the `next` members of one of the file's arrays, in append order.
struct FlatList {
    std::uint32_t first = flat_none;
    std::uint32_t last = flat_none;
};

// A word: its alternatives, a span of `texts`.
struct FlatWord {
    FlatSpan alternatives;
};

// A Compound: a span of `words` and the line where it began.
struct FlatCompound {
    FlatSpan words;
    std::int64_t line = 0;
};

// A DeclName; the traversal is a span of `compounds`. A reference keeps this form too, and is
// flattened (first alternative of each word) when it is read.
struct FlatName {
    FlatSpan traversal;
    FlatCompound group;
    FlatCompound name;
};

enum class FlatValueKind : std::uint8_t { None, Bool, Number, String, Color, Reference };

// An Expression in 16 bytes: a string is an index into `texts`, a colour into `colors` and a
// reference into `references`.
struct FlatValue {
    FlatValueKind kind = FlatValueKind::None;
    bool flag = false;
    std::uint32_t index = 0;
    double number = 0;
};

// A StateValue; the states are a span of `texts`.
struct FlatClause {
    FlatSpan states;
    FlatValue value;
};

struct FlatAttribute {
    FlatName name;
    FlatValue value;
    FlatSpan clauses;
    std::uint32_t next = flat_none;
};

struct FlatGroupSet {
    FlatName name;
    FlatList attributes;
    std::uint32_t next = flat_none;
};

struct FlatStateSet {
    FlatSpan states;
    FlatList attributes;
    FlatList group_sets;
    std::uint32_t next = flat_none;
};

struct FlatLayer {
    FlatName name;
    bool has_base = false;
    FlatName base;
    FlatList layers;
    FlatList attributes;
    FlatList group_sets;
    FlatList state_sets;
    std::uint32_t next = flat_none;
};

struct FlatFile {
    FlatFile();

    // The root layer, with an empty name, stands for the file; it is always layers[0].
    const FlatLayer& root() const { return layers.front(); }

    std::vector<std::string_view> texts;
    std::vector<FlatWord> words;
    std::vector<FlatCompound> compounds;
    std::vector<Color> colors;
    std::vector<FlatName> references;
    std::vector<FlatClause> clauses;
    std::vector<FlatAttribute> attributes;
    std::vector<FlatGroupSet> group_sets;
    std::vector<FlatStateSet> state_sets;
    std::vector<FlatLayer> layers;

    // Texts that are not slices of a token (joined alternatives, unescaped strings); a deque
    // keeps every element where it is while it grows, so views into them stay valid.
    std::deque<std::string> owned;
    // The tokens whose texts the views point into; once parsing is done, only their text is kept.
    TokenList tokens;

    // Appends `index` to `list`, whose entries live in `items`.
    template <typename Item> static void link(std::vector<Item>& items, FlatList& list, std::uint32_t index)
    {
        if (list.last == flat_none)
            list.first = index;
        else
            items[list.last].next = index;
        list.last = index;
    }
    std::string_view keep(std::string text) { return owned.emplace_back(std::move(text)); }
    // Gives back what the lists reserved beyond their use: a parsed file lives on while it is
    // applied, next to the tree it builds.
    void release_spare()
    {
        texts.shrink_to_fit();
        words.shrink_to_fit();
        compounds.shrink_to_fit();
        colors.shrink_to_fit();
        references.shrink_to_fit();
        clauses.shrink_to_fit();
        attributes.shrink_to_fit();
        group_sets.shrink_to_fit();
        state_sets.shrink_to_fit();
        layers.shrink_to_fit();
    }

    std::string_view text_of(const FlatValue& value) const { return texts[value.index]; }
    const Color& color_of(const FlatValue& value) const { return colors[value.index]; }
    const FlatName& reference_of(const FlatValue& value) const { return references[value.index]; }
    FlatValue add_text(std::string_view text)
    {
        texts.push_back(text);
        return FlatValue{FlatValueKind::String, false, static_cast<std::uint32_t>(texts.size() - 1), 0};
    }
    FlatValue add_color(const Color& color)
    {
        colors.push_back(color);
        return FlatValue{FlatValueKind::Color, false, static_cast<std::uint32_t>(colors.size() - 1), 0};
    }
    FlatValue add_reference(const FlatName& name)
    {
        references.push_back(name);
        return FlatValue{FlatValueKind::Reference, false, static_cast<std::uint32_t>(references.size() - 1),
                         0};
    }
};

// The syntax records of a flat file, and a flat file that views a tree of syntax records (which
// must outlive it).
LayerDecl to_layer_decl(const FlatFile& file);
FlatFile to_flat_file(const LayerDecl& file);

// A flat reference as one string: the first alternative of each word, joined by single spaces.
std::string flatten_compound(const FlatFile& file, const FlatCompound& compound);

}  // namespace Layers
