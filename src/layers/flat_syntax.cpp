/*
 * Converts between the parser's flat form and the nested syntax records, in both directions. In
 * the flat form, texts, words, compounds and clauses lie in shared vectors and are addressed by
 * spans of first index and count, while layers, attributes, group sets and state sets are chained
 * through next indexes that end at flat_none. RecordBuilder walks these spans and chains and
 * copies the texts out; Flattener appends to the same vectors and links the entries. The two
 * directions differ in ownership: the built records hold their own strings, whereas a flattened
 * file views the strings of the records it came from.
 */
#include "layers/flat_syntax.h"

namespace Layers {

// A file starts with its root layer at index 0, so to_flat_file can fill layers.front() without
// adding it first.
FlatFile::FlatFile()
{
    layers.emplace_back();
}

// Takes the first alternative of each word, so words "a" or "b" followed by "c" give "a c". The
// space depends on the word's position and not on its text: a word without alternatives still gets
// its separator.
std::string flatten_compound(const FlatFile& file, const FlatCompound& compound)
{
    std::string text;
    for (std::uint32_t w = 0; w < compound.words.count; ++w) {
        if (w > 0)
            text += ' ';
        const FlatWord& word = file.words[compound.words.first + w];
        if (word.alternatives.count > 0)
            text += file.texts[word.alternatives.first];
    }
    return text;
}

namespace {

// Flat to syntax records.
class RecordBuilder {
public:
    // Keeps a reference, so the file must outlive the builder.
    explicit RecordBuilder(const FlatFile& source) : file(source) {}

    // Copies the views into strings, which lets the finished records outlive the flat file and the
    // text it views.
    std::vector<std::string> strings(FlatSpan span) const
    {
        std::vector<std::string> out;
        out.reserve(span.count);
        for (std::uint32_t i = 0; i < span.count; ++i)
            out.emplace_back(file.texts[span.first + i]);
        return out;
    }
    Compound compound(const FlatCompound& flat) const
    {
        Compound out;
        out.line = flat.line;
        out.words.reserve(flat.words.count);
        for (std::uint32_t i = 0; i < flat.words.count; ++i)
            out.words.push_back(strings(file.words[flat.words.first + i].alternatives));
        return out;
    }
    DeclName name(const FlatName& flat) const
    {
        DeclName out;
        out.traversal.reserve(flat.traversal.count);
        for (std::uint32_t i = 0; i < flat.traversal.count; ++i)
            out.traversal.push_back(compound(file.compounds[flat.traversal.first + i]));
        out.group = compound(flat.group);
        out.name = compound(flat.name);
        return out;
    }
    // Unlike name(), this reduces each compound to one string through flatten_compound, so further
    // alternatives and the compounds' lines are not carried over.
    Reference reference(const FlatName& flat) const
    {
        Reference out;
        for (std::uint32_t i = 0; i < flat.traversal.count; ++i)
            out.traversal.push_back(flatten_compound(file, file.compounds[flat.traversal.first + i]));
        out.group = flatten_compound(file, flat.group);
        out.name = flatten_compound(file, flat.name);
        return out;
    }
    Expression value(const FlatValue& flat) const
    {
        switch (flat.kind) {
        case FlatValueKind::Bool:
            return Literal{flat.flag};
        case FlatValueKind::Number:
            return Literal{flat.number};
        case FlatValueKind::String:
            return Literal{std::string(file.text_of(flat))};
        case FlatValueKind::Color:
            return Literal{file.color_of(flat)};
        case FlatValueKind::Reference:
            return reference(file.reference_of(flat));
        // Any other kind becomes a default-constructed expression.
        default:
            return Expression{};
        }
    }
    AttributeDecl attribute(const FlatAttribute& flat) const
    {
        AttributeDecl out;
        out.name = name(flat.name);
        out.value = value(flat.value);
        out.states.reserve(flat.clauses.count);
        for (std::uint32_t i = 0; i < flat.clauses.count; ++i) {
            const FlatClause& clause = file.clauses[flat.clauses.first + i];
            out.states.push_back(StateValue{strings(clause.states), value(clause.value)});
        }
        return out;
    }
    std::vector<AttributeDecl> attributes(FlatList list) const
    {
        // The entries of one list need not be neighbours in file.attributes, because layers, group
        // sets and state sets share that vector. The next index has to be followed; counting up
        // from list.first could run into another owner's attributes.
        std::vector<AttributeDecl> out;
        for (std::uint32_t i = list.first; i != flat_none; i = file.attributes[i].next)
            out.push_back(attribute(file.attributes[i]));
        return out;
    }
    std::vector<GroupSet> group_sets(FlatList list) const
    {
        std::vector<GroupSet> out;
        for (std::uint32_t i = list.first; i != flat_none; i = file.group_sets[i].next)
            out.push_back(GroupSet{name(file.group_sets[i].name), attributes(file.group_sets[i].attributes)});
        return out;
    }
    // Calls itself for nested layers, so the recursion is as deep as the layers are nested.
    LayerDecl layer(const FlatLayer& flat) const
    {
        LayerDecl out;
        out.name = name(flat.name);
        // flat.base has meaning only under has_base; without the check, a layer with no base would
        // get an empty reference instead of none.
        if (flat.has_base)
            out.base = reference(flat.base);
        for (std::uint32_t i = flat.layers.first; i != flat_none; i = file.layers[i].next)
            out.layers.push_back(layer(file.layers[i]));
        out.attributes = attributes(flat.attributes);
        out.group_sets = group_sets(flat.group_sets);
        for (std::uint32_t i = flat.state_sets.first; i != flat_none; i = file.state_sets[i].next) {
            const FlatStateSet& set = file.state_sets[i];
            out.state_sets.push_back(
                StateSet{strings(set.states), attributes(set.attributes), group_sets(set.group_sets)});
        }
        return out;
    }

private:
    const FlatFile& file;
};

// Syntax records to flat; every text is a view into the records.
class Flattener {
public:
    // Writes into the caller's file, whose texts then point into the records, so those records
    // must stay alive and unchanged while the file is in use.
    explicit Flattener(FlatFile& target) : file(target) {}

    FlatSpan strings(const std::vector<std::string>& list)
    {
        // The span is measured before the texts are appended: with 5 texts in the file, a list of
        // two gets first 5 and count 2, covering indexes 5 and 6.
        const FlatSpan span{static_cast<std::uint32_t>(file.texts.size()),
                            static_cast<std::uint32_t>(list.size())};
        for (const auto& text : list)
            file.texts.emplace_back(text);
        return span;
    }
    FlatCompound compound(const Compound& compound)
    {
        FlatCompound out;
        out.line = compound.line;
        std::vector<FlatWord> words;
        words.reserve(compound.words.size());
        for (const auto& word : compound.words)
            words.push_back(FlatWord{strings(word)});
        // The start is read right before the insert, so the span covers exactly this compound's
        // words as one unbroken run. The traversal and clause spans below follow the same pattern.
        out.words = {static_cast<std::uint32_t>(file.words.size()), static_cast<std::uint32_t>(words.size())};
        file.words.insert(file.words.end(), words.begin(), words.end());
        return out;
    }
    FlatName name(const DeclName& name)
    {
        FlatName out;
        std::vector<FlatCompound> traversal;
        for (const auto& segment : name.traversal)
            traversal.push_back(compound(segment));
        out.traversal = {static_cast<std::uint32_t>(file.compounds.size()),
                         static_cast<std::uint32_t>(traversal.size())};
        file.compounds.insert(file.compounds.end(), traversal.begin(), traversal.end());
        out.group = compound(name.group);
        out.name = compound(name.name);
        return out;
    }
    // A reference as a name whose every compound is one word with one alternative.
    FlatName reference(const Reference& reference)
    {
        // One word of one alternative that views the reference's own text.
        auto single = [&](const std::string& text) {
            FlatCompound out;
            // An empty text gets no word at all, and flatten_compound turns that back into an
            // empty string.
            if (text.empty())
                return out;
            // Both spans name the slot about to be filled, so the sizes must be read before the
            // matching push. A text with spaces stays whole as one alternative and is not split
            // into words.
            out.words = {static_cast<std::uint32_t>(file.words.size()), 1};
            file.words.push_back(FlatWord{{static_cast<std::uint32_t>(file.texts.size()), 1}});
            file.texts.emplace_back(text);
            return out;
        };
        FlatName out;
        std::vector<FlatCompound> traversal;
        for (const auto& segment : reference.traversal)
            traversal.push_back(single(segment));
        out.traversal = {static_cast<std::uint32_t>(file.compounds.size()),
                         static_cast<std::uint32_t>(traversal.size())};
        file.compounds.insert(file.compounds.end(), traversal.begin(), traversal.end());
        out.group = single(reference.group);
        out.name = single(reference.name);
        return out;
    }
    FlatValue value(const Expression& expression)
    {
        if (const auto* reference_value = std::get_if<Reference>(&expression))
            return file.add_reference(reference(*reference_value));
        const Literal& literal = std::get<Literal>(expression);
        FlatValue out;
        // The case numbers are positions in the Literal variant and must match its order of
        // alternatives; after a reordering, std::get would throw for the wrong type. Index 0 falls
        // to the default and gives a default FlatValue.
        switch (literal.index()) {
        case 1:
            out.kind = FlatValueKind::Bool;
            out.flag = std::get<bool>(literal);
            return out;
        case 2:
            out.kind = FlatValueKind::Number;
            out.number = std::get<double>(literal);
            return out;
        case 3:
            return file.add_text(std::get<std::string>(literal));
        case 4:
            return file.add_color(std::get<Color>(literal));
        default:
            return out;
        }
    }
    void attributes(const std::vector<AttributeDecl>& list, FlatList& into)
    {
        for (const auto& decl : list) {
            FlatAttribute flat;
            flat.name = name(decl.name);
            flat.value = value(decl.value);
            std::vector<FlatClause> clauses;
            for (const auto& clause : decl.states)
                clauses.push_back(FlatClause{strings(clause.states), value(clause.value)});
            flat.clauses = {static_cast<std::uint32_t>(file.clauses.size()),
                            static_cast<std::uint32_t>(clauses.size())};
            file.clauses.insert(file.clauses.end(), clauses.begin(), clauses.end());
            // The attribute is stored complete and then linked by its index, because the vector
            // may move its elements as it grows.
            file.attributes.push_back(flat);
            FlatFile::link(file.attributes, into, static_cast<std::uint32_t>(file.attributes.size() - 1));
        }
    }
    void group_sets(const std::vector<GroupSet>& list, FlatList& into)
    {
        for (const auto& set : list) {
            FlatGroupSet flat;
            flat.name = name(set.name);
            // The attribute list has to be filled before the push below, which stores a copy of
            // flat; links made in the local afterwards would not reach the file.
            attributes(set.attributes, flat.attributes);
            file.group_sets.push_back(flat);
            FlatFile::link(file.group_sets, into, static_cast<std::uint32_t>(file.group_sets.size() - 1));
        }
    }
    // Takes the layer's index and not a reference, because adding children can reallocate
    // file.layers and would leave a reference dangling.
    void layer_body(const LayerDecl& decl, std::uint32_t index)
    {
        for (const auto& child : decl.layers) {
            FlatLayer flat;
            flat.name = name(child.name);
            flat.has_base = child.base.has_value();
            if (child.base)
                flat.base = reference(*child.base);
            // The child is stored before its own body is visited, so layers are numbered parent
            // first. If the root holds A and C, and A holds B, then A gets 1, B gets 2 and C gets
            // 3; the root's list links 1 and 3, and B hangs on A's list.
            file.layers.push_back(flat);
            const auto child_index = static_cast<std::uint32_t>(file.layers.size() - 1);
            FlatFile::link(file.layers, file.layers[index].layers, child_index);
            layer_body(child, child_index);
        }
        // The list is extended as a local copy and written back, so no reference into file.layers
        // is held during the calls.
        FlatList list = file.layers[index].attributes;
        attributes(decl.attributes, list);
        file.layers[index].attributes = list;
        list = file.layers[index].group_sets;
        group_sets(decl.group_sets, list);
        file.layers[index].group_sets = list;
        for (const auto& set : decl.state_sets) {
            FlatStateSet flat;
            flat.states = strings(set.states);
            // Attributes and group sets of a state set go into the same shared vectors as the
            // layer's own; the list heads in flat alone tell them apart, so they too are filled
            // before the push.
            attributes(set.attributes, flat.attributes);
            group_sets(set.group_sets, flat.group_sets);
            file.state_sets.push_back(flat);
            FlatFile::link(file.state_sets, file.layers[index].state_sets,
                           static_cast<std::uint32_t>(file.state_sets.size() - 1));
        }
    }

private:
    FlatFile& file;
};

}  // namespace

LayerDecl to_layer_decl(const FlatFile& file)
{
    // Starts at the root, from which the nested layers are reached. The result owns its strings
    // and does not depend on the file.
    return RecordBuilder(file).layer(file.root());
}

FlatFile to_flat_file(const LayerDecl& decl)
{
    // The returned file views the strings of decl, so decl must outlive it; passing a temporary
    // would leave the texts dangling. The links are indexes and not pointers, so they stay valid
    // when the file is moved.
    FlatFile file;
    Flattener flattener(file);
    file.layers.front().name = flattener.name(decl.name);
    file.layers.front().has_base = decl.base.has_value();
    if (decl.base)
        file.layers.front().base = flattener.reference(*decl.base);
    // The root's name and base are set above because layer_body sets these for children but not
    // for the layer it is given.
    flattener.layer_body(decl, 0);
    return file;
}

}  // namespace Layers
