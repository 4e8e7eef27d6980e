/*
 * Turns the tokens of one style file into the flat arrays of a FlatFile, whose entries refer to
 * each other by index and span rather than by pointer. parse_flat() loops over parse_statement(),
 * which reads a name first and lets the tokens after it decide between layer, attribute and group
 * set; bodies recurse through parse_block(). Name parts are appended to shared arrays as they are
 * read, so the order of the appends is what keeps each span contiguous. Expansions stay
 * unexpanded, and only their would-be size is charged to a budget. Faults add a diagnostic and
 * parsing resumes further on.
 */
#include "layers/parser.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace Layers {
namespace {

// Far beyond any real style file, well within the stack of every thread.
constexpr std::int64_t max_depth = 256;
// Cap for all cost arithmetic. Two capped values add up to at most 2^41, so the sum in charge()
// cannot wrap a 64-bit integer.
constexpr std::uint64_t saturation = std::uint64_t{1} << 40;

// Returns a * b, or the cap once the product would pass it. Dividing first avoids the overflow:
// for b = 4 the limit on a is 2^38, and any larger a gives the cap without multiplying. The early
// return for zero also keeps the division from dividing by zero.
std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return a > saturation / b ? saturation : a * b;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Any other character counts as 0, so a malformed digit darkens a channel instead of failing.
    return 0;
}

// #rgb, #argb, #rrggbb and #aarrggbb; alpha comes first, and the six-digit form is opaque.
Color convert_color(std::string_view text)
{
    // Drops the leading `#`; an empty text has none to drop and falls through to the default
    // colour below.
    const std::string_view given = text.substr(text.empty() ? 0 : 1);
    char digits[8];
    std::size_t size = given.size();
    if (size == 3 || size == 4) {
        for (std::size_t i = 0; i < size; ++i)
            digits[i * 2] = digits[i * 2 + 1] = given[i];
        // Short forms double each digit, so three digits now take the opaque path below, while
        // four already carry their alpha.
        size *= 2;
    } else if (size == 6 || size == 8) {
        given.copy(digits, size);
    } else {
        return Color{};
    }
    if (size == 6) {
        // The ranges overlap and the digits move right, so the copy must run from the back. `#1af`
        // becomes `11aaff`, then `ff11aaff`, which gives Color{255, 17, 170, 255}.
        std::copy_backward(digits, digits + 6, digits + 8);
        digits[0] = digits[1] = 'f';
    }
    auto pair = [&](int i) { return hex_value(digits[i * 2]) * 16 + hex_value(digits[i * 2 + 1]); };
    return Color{pair(0), pair(1), pair(2), pair(3)};
}

}  // namespace

Parser::Parser(std::vector<Token> input) : Parser(TokenList(std::move(input))) {}

Parser::Parser(TokenList input)
{
    file.tokens = std::move(input);
    file.tokens.ensure_end_of_file();
    // Must follow ensure_end_of_file(): current() and peek() clamp to this index, and with an
    // empty list the subtraction would wrap around.
    last = file.tokens.size() - 1;
    // Expansions may multiply declarations, but never far beyond what the text could spell out.
    expansion_budget = file.tokens.size() * 8 + 65536;
    // Typical style text has about one name word per three tokens and one attribute per ten.
    const std::size_t count = file.tokens.size();
    file.texts.reserve(count / 3 + 16);
    file.words.reserve(count / 3 + 16);
    file.attributes.reserve(count / 10 + 4);
}

// Returns the token it steps over. At EndOfFile the position stays put, so loops that call this
// must test for EndOfFile themselves or they would spin.
TokenView Parser::advance()
{
    const TokenView token = current();
    if (token.kind != TokenKind::EndOfFile)
        ++pos;
    return token;
}

bool Parser::match(TokenKind kind)
{
    if (current().kind != kind)
        return false;
    advance();
    return true;
}

void Parser::report(std::string message)
{
    report_at(current().line, std::move(message));
}

void Parser::report_at(std::int64_t line, std::string message)
{
    diagnostics.push_back(Diagnostic{line, std::move(message)});
}

void Parser::report_unexpected(const char* expectation)
{
    const TokenView token = current();
    report("Found unexpected " + describe(token.kind, token.text) + "; expected " + expectation);
}

// Resynchronises after a fault by consuming everything up to and including the next LineEnd. At
// EndOfFile nothing is consumed.
void Parser::skip_line()
{
    while (!at(TokenKind::LineEnd) && !at(TokenKind::EndOfFile))
        advance();
    match(TokenKind::LineEnd);
}

// Drops the rest of a block whose Indent has already been consumed, which is why the level starts
// at 1. An inner Indent raises it to 2 and its Dedent brings it back to 1; the next Dedent reaches
// 0, is consumed too, and ends the skip.
void Parser::skip_block()
{
    std::int64_t level = 1;
    while (!at(TokenKind::EndOfFile)) {
        const TokenKind kind = advance().kind;
        if (kind == TokenKind::Indent)
            ++level;
        else if (kind == TokenKind::Dedent && --level == 0)
            return;
    }
}

// Adds the cost of one declaration and reports the first time the budget is passed. Parsing goes
// on regardless, and the flag keeps later declarations from repeating the message. A file of 1000
// tokens may spend 1000 * 8 + 65536 = 73536.
void Parser::charge(std::uint64_t cost)
{
    used_budget = std::min(used_budget + cost, saturation);
    if (used_budget > expansion_budget && !budget_reported) {
        budget_reported = true;
        report("Found expansions that multiply into too many declarations; write fewer alternatives.");
    }
}

// Number of names one compound spells out: the product of the alternatives of its words. `(a, b)
// (c, d, e)` gives 2 * 3 = 6, a plain word counts as 1, and a compound without words gives 1, so
// an absent group leaves the total unchanged.
std::uint64_t Parser::compound_product(const FlatCompound& compound) const
{
    std::uint64_t product = 1;
    for (std::uint32_t i = 0; i < compound.words.count; ++i)
        product = saturating_multiply(
            product, std::max<std::uint64_t>(file.words[compound.words.first + i].alternatives.count, 1));
    return product;
}

std::uint64_t Parser::expansion_count(const FlatName& name) const
{
    std::uint64_t product = saturating_multiply(compound_product(name.group), compound_product(name.name));
    for (std::uint32_t i = 0; i < name.traversal.count; ++i)
        product = saturating_multiply(product, compound_product(file.compounds[name.traversal.first + i]));
    return product;
}

// Tests whether `extra` more levels still fit, without entering them. The message appears once per
// file, but each call past the limit returns true, so the caller has to skip the input itself.
bool Parser::too_deep(std::int64_t extra)
{
    if (depth + extra <= max_depth)
        return false;
    if (!depth_reported) {
        depth_reported = true;
        report("Found nesting deeper than " + std::to_string(max_depth) +
               " levels; flatten the declarations.");
    }
    return true;
}

LayerDecl Parser::parse_file()
{
    return to_layer_decl(parse_flat());
}

FlatFile Parser::parse_flat()
{
    while (!at(TokenKind::EndOfFile)) {
        // A statement that consumes nothing would be parsed again forever; comparing positions
        // detects that and forces one token forward.
        const std::uint64_t before = pos;
        parse_statement(0);
        if (pos == before) {
            report("Failed to progress parsing file statement; proceeding unconditionally.");
            advance();
        }
    }
    // The parsed file views the token texts, but needs the tokens themselves no longer.
    file.tokens.keep_text_only();
    file.release_spare();
    return std::move(file);
}

// Parses an indented body, calling `statement` at least once and then until the closing Dedent.
// Expects to stand on the LineEnd before the Indent. On each way out the block or the faulty line
// has been consumed, so callers do no recovery of their own.
template <typename Statement> void Parser::parse_block(const char* kind, Statement&& statement)
{
    if (!at(TokenKind::LineEnd) || peek(1).kind != TokenKind::Indent) {
        report_unexpected("indented attributes.");
        skip_line();
        return;
    }
    advance();
    advance();
    // Tested before depth is raised, so a block at depth 255 may open one more and a block at
    // depth 256 may not. The Indent is already gone at this point, as skip_block() requires.
    if (too_deep(1)) {
        skip_block();
        return;
    }
    ++depth;
    do {
        const std::uint64_t before = pos;
        statement();
        if (pos == before) {
            report(std::string("Failed to progress parsing ") + kind + "; proceeding unconditionally.");
            advance();
        }
    } while (!at(TokenKind::Dedent) && !at(TokenKind::EndOfFile));
    --depth;
    if (match(TokenKind::Dedent))
        return;
    // Reached only at EndOfFile, because the loop above stops at nothing else but a Dedent.
    const TokenView token = current();
    report("Found unexpected " + describe(token.kind, token.text) + "; expected dedent to close " + kind +
           ".");
    skip_block();
}

// `into` and `layer` are indices: the layer array grows while a body is parsed.
void Parser::parse_statement(std::uint32_t into)
{
    if (at(TokenKind::At)) {
        advance();
        FlatStateSet set;
        set.states = parse_state_names();
        if (!match(TokenKind::Colon))
            report_unexpected("`:` after state-set states.");
        parse_block("state-set", [&] { parse_state_set_statement(set); });
        file.state_sets.push_back(set);
        FlatFile::link(file.state_sets, file.layers[into].state_sets,
                       static_cast<std::uint32_t>(file.state_sets.size() - 1));
        return;
    }
    const FlatName name = parse_decl_name();
    // Each traversal segment counts as a level, so `a/b/c` needs room for two more even though it
    // opens no block.
    if (too_deep(static_cast<std::int64_t>(name.traversal.count))) {
        skip_line();
        return;
    }
    if (name.name.words.count > 0) {
        // A name is an attribute only if a colon follows with something after it on the same line.
        // `width: 4` is one; `panel`, `panel:` at the line end and `panel << base:` are all
        // layers.
        if (!at(TokenKind::Colon) || peek(1).kind == TokenKind::LineEnd) {
            // The layer is stored before its body is parsed, because nested statements link
            // themselves into it by index. Attributes and sets are built in a local and stored
            // once complete.
            file.layers.emplace_back().name = name;
            const auto index = static_cast<std::uint32_t>(file.layers.size() - 1);
            parse_layer(index);
            FlatFile::link(file.layers, file.layers[into].layers, index);
        } else {
            FlatAttribute attribute;
            attribute.name = name;
            parse_attribute(attribute);
            file.attributes.push_back(attribute);
            FlatFile::link(file.attributes, file.layers[into].attributes,
                           static_cast<std::uint32_t>(file.attributes.size() - 1));
        }
    } else if (name.group.words.count == 0) {
        report("Expected a name.");
        skip_line();
    } else {
        // A group without a name after the dot, as in `font.` at the line end, opens a group set
        // for the indented attributes below it.
        FlatGroupSet set;
        set.name = name;
        parse_group_set(set);
        file.group_sets.push_back(set);
        FlatFile::link(file.group_sets, file.layers[into].group_sets,
                       static_cast<std::uint32_t>(file.group_sets.size() - 1));
    }
}

// Declarations inside the set are repeated for each spelling of its name, so the product is pushed
// for the duration of the body. The set itself charges nothing; an attribute inside `(a, b).`
// costs twice its own count.
void Parser::parse_group_set(FlatGroupSet& set)
{
    multipliers.push_back(saturating_multiply(multipliers.back(), expansion_count(set.name)));
    parse_block("group-set", [&] { parse_group_set_statement(set); });
    multipliers.pop_back();
}

// Reads what follows a layer name: an optional `<<` base, then either a colon with a body or the
// line end. The layer's own count is charged first and then becomes the multiplier of its body.
// `(a, b):` holding `(c, d, e)` charges 2 and then 2 * 3 = 6, 8 in all.
void Parser::parse_layer(std::uint32_t layer)
{
    const std::uint64_t count =
        saturating_multiply(multipliers.back(), expansion_count(file.layers[layer].name));
    charge(count);
    if (at(TokenKind::Inherit)) {
        advance();
        if (!at(TokenKind::Name)) {
            report_unexpected("reference after `<<`.");
        } else {
            const FlatName base = parse_reference();
            file.layers[layer].base = base;
            file.layers[layer].has_base = true;
        }
    }
    if (at(TokenKind::Colon)) {
        advance();
        multipliers.push_back(count);
        parse_block("layer definition", [&] { parse_statement(layer); });
        multipliers.pop_back();
    } else if (at(TokenKind::LineEnd)) {
        advance();
    } else {
        report_unexpected("line end after layer declaration.");
        skip_line();
    }
}

// Reads the colon, the value and any state clauses, given inline as in `width: 4 @hover: 5` or one
// per line in an indented block. The caller stores the result, even when a fault leaves the value
// empty.
void Parser::parse_attribute(FlatAttribute& decl)
{
    // Only a group-set statement can get here without a name; the other callers have tested for
    // one.
    if (decl.name.name.words.count == 0)
        report("Expected an attribute name.");
    if (!at(TokenKind::Colon)) {
        report_unexpected("a colon `:` after attribute declaration.");
        skip_line();
        return;
    }
    advance();
    decl.value = parse_expression();
    // parse_expression() has already reported the fault and consumed nothing, so the bad token
    // goes with the rest of the line.
    if (decl.value.kind == FlatValueKind::None) {
        skip_line();
        return;
    }
    // The clauses of one attribute are contiguous: parsing a value appends no clause.
    decl.clauses.first = static_cast<std::uint32_t>(file.clauses.size());
    if (at(TokenKind::At)) {
        while (at(TokenKind::At))
            file.clauses.push_back(parse_state_clause());
        if (!match(TokenKind::LineEnd)) {
            report_unexpected("a line end after inline states.");
            skip_line();
        }
    } else if (at(TokenKind::LineEnd) && peek(1).kind == TokenKind::Indent) {
        advance();
        advance();
        while (at(TokenKind::At)) {
            file.clauses.push_back(parse_state_clause());
            // Leftover tokens are not skipped here. Unless another `@` follows, they end the loop,
            // and the Dedent check below drops the rest of the block.
            if (!match(TokenKind::LineEnd))
                report_unexpected("a line end after indented state.");
        }
        if (!match(TokenKind::Dedent)) {
            report_unexpected("dedent to close block of states.");
            skip_block();
        }
    } else if (!match(TokenKind::LineEnd)) {
        report_unexpected("a line end after attribute.");
        skip_line();
    }
    decl.clauses.count = static_cast<std::uint32_t>(file.clauses.size()) - decl.clauses.first;
    // One unit for the plain value and one for each clause. `(a, b): 1 @hover: 2` under a
    // multiplier of 3 costs 3 * 2 * 2 = 12.
    charge(saturating_multiply(saturating_multiply(multipliers.back(), expansion_count(decl.name)),
                               decl.clauses.count + 1));
}

// The caller must have seen the `@`, which is dropped unchecked. A missing colon is reported, but
// the value is still tried.
FlatClause Parser::parse_state_clause()
{
    advance();
    FlatClause clause;
    clause.states = parse_state_names();
    if (!match(TokenKind::Colon))
        report_unexpected("`:` after state's state names.");
    clause.value = parse_expression();
    return clause;
}

// Collects names separated by `&` into one span of the text array; nothing else appends there
// meanwhile. A gap is reported and left out, so `a & & b` gives two names and one diagnostic. The
// span may be empty.
FlatSpan Parser::parse_state_names()
{
    FlatSpan names{texts_size(), 0};
    while (true) {
        if (at(TokenKind::Name)) {
            file.texts.push_back(advance().text);
            ++names.count;
        } else {
            report_unexpected("a state name.");
        }
        if (!match(TokenKind::Ampersand))
            return names;
    }
}

// Accepts attributes and group sets but no layers: a name always goes to parse_attribute(), which
// reports a missing colon. Since the set already stands for a state, attributes with state clauses
// of their own are rejected.
void Parser::parse_state_set_statement(FlatStateSet& set)
{
    const FlatName name = parse_decl_name();
    if (name.name.words.count > 0) {
        FlatAttribute attribute;
        attribute.name = name;
        parse_attribute(attribute);
        if (attribute.clauses.count > 0) {
            report_at(attribute.name.name.line, "Found invalid inline state in state-set attribute.");
        } else {
            file.attributes.push_back(attribute);
            FlatFile::link(file.attributes, set.attributes,
                           static_cast<std::uint32_t>(file.attributes.size() - 1));
        }
    } else if (name.group.words.count == 0) {
        report("Expected a name.");
        skip_line();
    } else {
        FlatGroupSet group;
        group.name = name;
        parse_group_set(group);
        // The group-set parser allows clauses, so offenders are filtered out afterwards by
        // relinking the rest into a new list. `next` is read before the link is cleared, or the
        // walk would lose the remainder. Rejected attributes stay in the array but no list reaches
        // them.
        FlatList kept;
        for (std::uint32_t i = group.attributes.first; i != flat_none;) {
            FlatAttribute& attribute = file.attributes[i];
            const std::uint32_t next = attribute.next;
            if (attribute.clauses.count > 0) {
                report_at(attribute.name.name.line,
                          "Found invalid inline state in group-set attribute within a state-set.");
            } else {
                attribute.next = flat_none;
                FlatFile::link(file.attributes, kept, i);
            }
            i = next;
        }
        group.attributes = kept;
        file.group_sets.push_back(group);
        FlatFile::link(file.group_sets, set.group_sets,
                       static_cast<std::uint32_t>(file.group_sets.size() - 1));
    }
}

void Parser::parse_group_set_statement(FlatGroupSet& set)
{
    const FlatName name = parse_decl_name();
    bool valid = true;
    if (name.traversal.count > 0) {
        report("Found invalid traversal in group-set attribute declaration.");
        valid = false;
    }
    if (name.group.words.count > 0) {
        report("Found invalid group in group-set attribute declaration.");
        valid = false;
    }
    // The attribute is parsed even when its name was rejected, so that its tokens are consumed and
    // the next statement starts on a fresh line.
    FlatAttribute attribute;
    attribute.name = name;
    parse_attribute(attribute);
    if (valid) {
        file.attributes.push_back(attribute);
        FlatFile::link(file.attributes, set.attributes,
                       static_cast<std::uint32_t>(file.attributes.size() - 1));
    }
}

FlatValue Parser::parse_expression()
{
    const TokenView token = current();
    FlatValue value;
    switch (token.kind) {
    case TokenKind::Name:
        return file.add_reference(parse_reference());
    case TokenKind::Bool:
        advance();
        value.kind = FlatValueKind::Bool;
        value.flag = token.text == "true";
        return value;
    case TokenKind::Number:
        advance();
        value.kind = FlatValueKind::Number;
        value.number = convert_number(token);
        return value;
    case TokenKind::String:
        advance();
        return file.add_text(unescape(token));
    case TokenKind::Color:
        advance();
        return file.add_color(convert_color(token.text));
    default:
        // The token is left in place, and callers tell the failure by the kind None.
        report("Found " + describe(token.kind, token.text) + " where expression was expected.");
        return value;
    }
}

double Parser::convert_number(const TokenView& token)
{
    const std::string_view text = token.text;
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // The lexer allows no exponent, so an out-of-range text with a non-zero integer part
        // overflows, and one without rounds towards zero.
        const std::size_t digits_start = (!text.empty() && text[0] == '-') ? 1 : 0;
        // Without a point the whole text is the integer part. In `0.00…1` the first character that
        // is not `0` is the point itself, so the test below is false and the value rounds to zero;
        // in `1000…` it is index 0, ahead of the point, so the number is too large.
        const std::size_t point = std::min(text.find('.'), text.size());
        const bool large = text.find_first_not_of('0', digits_start) < point;
        if (large) {
            report_at(token.line,
                      "Found `" + std::string(text) + "`; this number is too large to represent.");
            return 0;
        }
        return digits_start == 1 ? -0.0 : 0.0;
    }
    // The whole text has to be used up: `1.2.3` would stop after `1.2` and is refused.
    if (error != std::errc() || end != last) {
        report_at(token.line, "Found `" + std::string(text) + "` where number was expected.");
        return 0;
    }
    return value;
}

// A text without escapes is a view of the token itself.
std::string_view Parser::unescape(const TokenView& token)
{
    const std::string_view text = token.text;
    if (text.size() < 2)
        return {};
    // Cuts off the first and last characters, the quotes; a shorter text than two characters has
    // already returned as empty.
    const std::string_view inner = text.substr(1, text.size() - 2);
    if (inner.find('\\') == std::string_view::npos)
        return inner;
    std::string out;
    out.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == inner.size()) {
            out += c;
            continue;
        }
        const char next = inner[++i];
        switch (next) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        default:
            report_at(token.line, std::string("Found unknown escape `\\") + next +
                                      "`; expected \\\", \\\\, \\n, or \\t.");
            // An unknown escape keeps both characters, so `\q` still reads `\q` in the result.
            out += '\\';
            out += next;
            break;
        }
    }
    // The view must outlive this function, so the file takes over the built string.
    return file.keep(std::move(out));
}

// Splits a name into traversal, group and final name; `a/b.c` gives the segment `a`, the group `b`
// and the name `c`, while `a/b` gives the segment `a` and the name `b`. Group and name may come
// back without words, and callers judge whether that is an error.
FlatName Parser::parse_decl_name()
{
    // Traversal segments go straight to the compound array; no other compound is stored while
    // a name is read, so they stay contiguous.
    const auto list_start = static_cast<std::uint32_t>(file.compounds.size());
    FlatCompound first = parse_compound();
    while (match(TokenKind::Slash)) {
        file.compounds.push_back(first);
        first = parse_compound();
    }
    FlatName name;
    if (match(TokenKind::Dot)) {
        name.group = first;
        name.name = parse_compound();
        if (at(TokenKind::Slash)) {
            report("Found `/` after `.`; traversal must precede grouping.");
            // The misplaced segments are parsed only to consume them and are not attached to the
            // name.
            while (match(TokenKind::Slash))
                parse_compound();
        }
        if (name.group.words.count == 0)
            report_at(name.group.line, "Expected a name in group.");
    } else {
        name.name = first;
    }
    // Closes the gaps left by empty segments in place. `a//b` stores `a` and an empty segment; the
    // second is reported, and the resize leaves a span of one.
    std::uint32_t kept = list_start;
    for (std::uint32_t i = list_start; i < file.compounds.size(); ++i) {
        const FlatCompound segment = file.compounds[i];
        if (segment.words.count == 0)
            report_at(segment.line, "Expected a name in traversal.");
        else
            file.compounds[kept++] = segment;
    }
    file.compounds.resize(kept);
    name.traversal = FlatSpan{list_start, kept - list_start};
    return name;
}

// Reads adjacent words and parenthesised expansions as one compound, so `big (red, blue) button`
// has three words. Zero words is a valid result here.
FlatCompound Parser::parse_compound()
{
    // An expansion stores only texts, so the words of one compound stay contiguous.
    FlatCompound compound;
    compound.line = current().line;
    compound.words.first = static_cast<std::uint32_t>(file.words.size());
    while (true) {
        if (at(TokenKind::LeftParen)) {
            FlatWord word;
            parse_expansion(word);
            file.words.push_back(word);
        } else if (at(TokenKind::Name)) {
            // The span is taken before the text is appended, so it points at the slot the text is
            // about to fill.
            file.words.push_back(FlatWord{FlatSpan{texts_size(), 1}});
            file.texts.push_back(advance().text);
        } else {
            break;
        }
    }
    compound.words.count = static_cast<std::uint32_t>(file.words.size()) - compound.words.first;
    return compound;
}

// Reads the alternatives between parentheses into one span of the text array. Duplicates are
// reported and dropped, so `(a, a)` counts as a single alternative. An empty alternative is kept:
// `(, big)` has two.
void Parser::parse_expansion(FlatWord& word)
{
    word.alternatives = FlatSpan{texts_size(), 0};
    // Expansions are usually a handful of alternatives; only a long one pays for a hash set.
    std::unordered_set<std::string_view> seen;
    auto duplicate = [&](std::string_view text) {
        // The iterators are made anew on each call because appending texts may reallocate the
        // array.
        const auto begin = file.texts.begin() + word.alternatives.first;
        const auto end = begin + word.alternatives.count;
        if (word.alternatives.count < 16)
            return std::find(begin, end, text) != end;
        // The set stays empty up to 16 alternatives. The check of the next one fills it with those
        // already stored, and from then on each accepted text is inserted as well.
        if (seen.empty())
            seen.insert(begin, end);
        return seen.count(text) > 0;
    };
    do {
        // Drops the opening parenthesis on the first round and a comma on later ones.
        advance();
        // The run of names joined by single spaces; a single name stays a view of its token.
        std::string_view text;
        std::string joined;
        bool is_joined = false;
        while (at(TokenKind::Name)) {
            const std::string_view name = advance().text;
            if (!is_joined) {
                if (text.empty()) {
                    text = name;
                    continue;
                }
                joined.assign(text);
                is_joined = true;
            }
            if (!joined.empty())
                joined += ' ';
            joined += name;
        }
        if (is_joined)
            text = joined;
        if (duplicate(text)) {
            report("Found duplicate expansion alternative `" + std::string(text) + "`.");
        } else {
            // Has to precede both inserts below: until now the text views the local string, which
            // ends with this round of the loop.
            if (is_joined)
                text = file.keep(std::move(joined));
            if (!seen.empty())
                seen.insert(text);
            file.texts.push_back(text);
            ++word.alternatives.count;
        }
    } while (at(TokenKind::Comma));
    if (!match(TokenKind::RightParen))
        report_unexpected("`)` to close the expansion.");
}

// Uses the declaration grammar for a base or a value and then reports what a reference may not
// contain. The name is returned even when a fault was found.
FlatName Parser::parse_reference()
{
    const FlatName name = parse_decl_name();
    auto check = [this](const FlatCompound& compound, bool must_have_words) {
        if (must_have_words && compound.words.count == 0)
            report_at(compound.line, "Expected a name in reference.");
        for (std::uint32_t i = 0; i < compound.words.count; ++i)
            if (file.words[compound.words.first + i].alternatives.count > 1)
                report_at(compound.line,
                          "Found expansion in reference; expansions are only allowed in declaration names.");
    };
    for (std::uint32_t i = 0; i < name.traversal.count; ++i)
        check(file.compounds[name.traversal.first + i], true);
    // A reference without a dot has no group, so only the final name is required.
    check(name.group, false);
    check(name.name, true);
    return name;
}

}  // namespace Layers
