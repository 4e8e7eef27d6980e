#include "layers/parser.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace Layers {
namespace {

// Far beyond any real style file, well within the stack of every thread.
constexpr std::int64_t max_depth = 256;
constexpr std::uint64_t saturation = std::uint64_t{1} << 40;

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return a > saturation / b ? saturation : a * b;
}

std::uint64_t compound_product(const Compound& compound)
{
    std::uint64_t product = 1;
    for (const auto& word : compound.words)
        product = saturating_multiply(product, std::max<std::uint64_t>(word.size(), 1));
    return product;
}

bool is_none(const Expression& expression)
{
    const auto* literal = std::get_if<Literal>(&expression);
    return literal && literal->index() == 0;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

Color convert_color(const std::string& text)
{
    std::string digits = text.substr(text.empty() ? 0 : 1);
    if (digits.size() == 3 || digits.size() == 4) {
        std::string doubled;
        for (char c : digits) {
            doubled += c;
            doubled += c;
        }
        digits = doubled;
    }
    if (digits.size() == 6)
        digits = "ff" + digits;
    if (digits.size() != 8)
        return Color{};
    auto pair = [&](int i) { return hex_value(digits[i * 2]) * 16 + hex_value(digits[i * 2 + 1]); };
    return Color{pair(0), pair(1), pair(2), pair(3)};
}

} // namespace

Parser::Parser(std::vector<Token> input) : tokens(std::move(input))
{
    if (tokens.empty() || tokens.back().kind != TokenKind::EndOfFile)
        tokens.push_back(Token{{}, TokenKind::EndOfFile, tokens.empty() ? 1 : tokens.back().line});
    // Expansions may multiply declarations, but never far beyond what the text could spell out.
    expansion_budget = tokens.size() * 8 + 65536;
}

const Token& Parser::current() const
{
    return tokens[std::min<std::uint64_t>(pos, tokens.size() - 1)];
}

const Token& Parser::peek(std::size_t offset) const
{
    return tokens[std::min<std::uint64_t>(pos + offset, tokens.size() - 1)];
}

const Token& Parser::advance()
{
    const Token& token = current();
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
    report("Found unexpected " + describe_token(current()) + "; expected " + expectation);
}

void Parser::skip_line()
{
    while (!at(TokenKind::LineEnd) && !at(TokenKind::EndOfFile))
        advance();
    match(TokenKind::LineEnd);
}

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

void Parser::charge(std::uint64_t cost)
{
    used_budget = std::min(used_budget + cost, saturation);
    if (used_budget > expansion_budget && !budget_reported) {
        budget_reported = true;
        report("Found expansions that multiply into too many declarations; write fewer alternatives.");
    }
}

std::uint64_t Parser::expansion_count(const DeclName& name) const
{
    std::uint64_t product = saturating_multiply(compound_product(name.group), compound_product(name.name));
    for (const auto& segment : name.traversal)
        product = saturating_multiply(product, compound_product(segment));
    return product;
}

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
    while (!at(TokenKind::EndOfFile)) {
        const std::uint64_t before = pos;
        parse_statement(root);
        if (pos == before) {
            report("Failed to progress parsing file statement; proceeding unconditionally.");
            advance();
        }
    }
    return std::move(root);
}

template <typename Statement> void Parser::parse_block(const char* kind, Statement&& statement)
{
    if (!at(TokenKind::LineEnd) || peek(1).kind != TokenKind::Indent) {
        report_unexpected("indented attributes.");
        skip_line();
        return;
    }
    advance();
    advance();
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
    report(std::string("Found unexpected ") + describe_token(current()) + "; expected dedent to close " +
           kind + ".");
    skip_block();
}

void Parser::parse_statement(LayerDecl& into)
{
    if (at(TokenKind::At)) {
        advance();
        StateSet set;
        set.states = parse_state_names();
        if (!match(TokenKind::Colon))
            report_unexpected("`:` after state-set states.");
        parse_block("state-set", [&] { parse_state_set_statement(set); });
        into.state_sets.push_back(std::move(set));
        return;
    }
    DeclName name = parse_decl_name();
    if (too_deep(static_cast<std::int64_t>(name.traversal.size()))) {
        skip_line();
        return;
    }
    if (!name.name.words.empty()) {
        if (!at(TokenKind::Colon) || peek(1).kind == TokenKind::LineEnd) {
            LayerDecl layer;
            layer.name = std::move(name);
            parse_layer(layer);
            into.layers.push_back(std::move(layer));
        } else {
            AttributeDecl attribute;
            attribute.name = std::move(name);
            parse_attribute(attribute);
            into.attributes.push_back(std::move(attribute));
        }
    } else if (name.group.words.empty()) {
        report("Expected a name.");
        skip_line();
    } else {
        GroupSet set;
        set.name = std::move(name);
        parse_group_set(set);
        into.group_sets.push_back(std::move(set));
    }
}

void Parser::parse_group_set(GroupSet& set)
{
    multipliers.push_back(saturating_multiply(multipliers.back(), expansion_count(set.name)));
    parse_block("group-set", [&] { parse_group_set_statement(set); });
    multipliers.pop_back();
}

void Parser::parse_layer(LayerDecl& decl)
{
    const std::uint64_t count = saturating_multiply(multipliers.back(), expansion_count(decl.name));
    charge(count);
    if (at(TokenKind::Inherit)) {
        advance();
        if (!at(TokenKind::Name))
            report_unexpected("reference after `<<`.");
        else
            decl.base = parse_reference();
    }
    if (at(TokenKind::Colon)) {
        advance();
        multipliers.push_back(count);
        parse_block("layer definition", [&] { parse_statement(decl); });
        multipliers.pop_back();
    } else if (at(TokenKind::LineEnd)) {
        advance();
    } else {
        report_unexpected("line end after layer declaration.");
        skip_line();
    }
}

void Parser::parse_attribute(AttributeDecl& decl)
{
    if (decl.name.name.words.empty())
        report("Expected an attribute name.");
    if (!at(TokenKind::Colon)) {
        report_unexpected("a colon `:` after attribute declaration.");
        skip_line();
        return;
    }
    advance();
    decl.value = parse_expression();
    if (is_none(decl.value)) {
        skip_line();
        return;
    }
    if (at(TokenKind::At)) {
        while (at(TokenKind::At))
            decl.states.push_back(parse_state_clause());
        if (!match(TokenKind::LineEnd)) {
            report_unexpected("a line end after inline states.");
            skip_line();
        }
    } else if (at(TokenKind::LineEnd) && peek(1).kind == TokenKind::Indent) {
        advance();
        advance();
        while (at(TokenKind::At)) {
            decl.states.push_back(parse_state_clause());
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
    charge(saturating_multiply(saturating_multiply(multipliers.back(), expansion_count(decl.name)),
                               decl.states.size() + 1));
}

StateValue Parser::parse_state_clause()
{
    advance();
    StateValue clause;
    clause.states = parse_state_names();
    if (!match(TokenKind::Colon))
        report_unexpected("`:` after state's state names.");
    clause.value = parse_expression();
    return clause;
}

std::vector<std::string> Parser::parse_state_names()
{
    std::vector<std::string> names;
    while (true) {
        if (at(TokenKind::Name))
            names.push_back(advance().text);
        else
            report_unexpected("a state name.");
        if (!match(TokenKind::Ampersand))
            return names;
    }
}

void Parser::parse_state_set_statement(StateSet& set)
{
    DeclName name = parse_decl_name();
    if (!name.name.words.empty()) {
        AttributeDecl attribute;
        attribute.name = std::move(name);
        parse_attribute(attribute);
        if (!attribute.states.empty())
            report_at(attribute.name.name.line, "Found invalid inline state in state-set attribute.");
        else
            set.attributes.push_back(std::move(attribute));
    } else if (name.group.words.empty()) {
        report("Expected a name.");
        skip_line();
    } else {
        GroupSet group;
        group.name = std::move(name);
        parse_group_set(group);
        std::vector<AttributeDecl> kept;
        for (auto& attribute : group.attributes) {
            if (!attribute.states.empty())
                report_at(attribute.name.name.line,
                          "Found invalid inline state in group-set attribute within a state-set.");
            else
                kept.push_back(std::move(attribute));
        }
        group.attributes = std::move(kept);
        set.group_sets.push_back(std::move(group));
    }
}

void Parser::parse_group_set_statement(GroupSet& set)
{
    DeclName name = parse_decl_name();
    bool valid = true;
    if (!name.traversal.empty()) {
        report("Found invalid traversal in group-set attribute declaration.");
        valid = false;
    }
    if (!name.group.words.empty()) {
        report("Found invalid group in group-set attribute declaration.");
        valid = false;
    }
    AttributeDecl attribute;
    attribute.name = std::move(name);
    parse_attribute(attribute);
    if (valid)
        set.attributes.push_back(std::move(attribute));
}

Expression Parser::parse_expression()
{
    const Token& token = current();
    switch (token.kind) {
    case TokenKind::Name:
        return parse_reference();
    case TokenKind::Bool:
        advance();
        return Literal{token.text == "true"};
    case TokenKind::Number: {
        advance();
        return Literal{convert_number(token)};
    }
    case TokenKind::String:
        advance();
        return Literal{unescape(token)};
    case TokenKind::Color:
        advance();
        return Literal{convert_color(token.text)};
    default:
        report("Found " + describe_token(token) + " where expression was expected.");
        return Expression{};
    }
}

double Parser::convert_number(const Token& token)
{
    const std::string& text = token.text;
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // The lexer allows no exponent, so an out-of-range text with a non-zero integer part
        // overflows, and one without rounds towards zero.
        const std::size_t digits_start = (!text.empty() && text[0] == '-') ? 1 : 0;
        const std::size_t point = std::min(text.find('.'), text.size());
        const bool large = text.find_first_not_of('0', digits_start) < point;
        if (large) {
            report_at(token.line, "Found `" + text + "`; this number is too large to represent.");
            return 0;
        }
        return digits_start == 1 ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != last) {
        report_at(token.line, "Found `" + text + "` where number was expected.");
        return 0;
    }
    return value;
}

std::string Parser::unescape(const Token& token)
{
    const std::string& text = token.text;
    if (text.size() < 2)
        return {};
    const std::string_view inner(text.data() + 1, text.size() - 2);
    std::string out;
    out.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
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
            out += '\\';
            out += next;
            break;
        }
    }
    return out;
}

DeclName Parser::parse_decl_name()
{
    // Most names have no traversal; the list of further compounds is only built for those that do.
    Compound first = parse_compound();
    std::vector<Compound> list;
    while (match(TokenKind::Slash)) {
        list.push_back(std::move(first));
        first = parse_compound();
    }
    DeclName name;
    if (match(TokenKind::Dot)) {
        name.group = std::move(first);
        name.name = parse_compound();
        if (at(TokenKind::Slash)) {
            report("Found `/` after `.`; traversal must precede grouping.");
            while (match(TokenKind::Slash))
                parse_compound();
        }
        if (name.group.words.empty())
            report_at(name.group.line, "Expected a name in group.");
    } else {
        name.name = std::move(first);
    }
    for (auto& segment : list) {
        if (segment.words.empty())
            report_at(segment.line, "Expected a name in traversal.");
        else
            name.traversal.push_back(std::move(segment));
    }
    return name;
}

Compound Parser::parse_compound()
{
    Compound compound;
    compound.line = current().line;
    while (true) {
        if (at(TokenKind::LeftParen)) {
            std::vector<std::string> word;
            parse_expansion(word);
            compound.words.push_back(std::move(word));
        } else if (at(TokenKind::Name)) {
            // A consumed token is never read again, so its text can move into the word.
            compound.words.emplace_back().push_back(std::move(tokens[pos].text));
            advance();
        } else {
            return compound;
        }
    }
}

void Parser::parse_expansion(std::vector<std::string>& word)
{
    // Expansions are usually a handful of alternatives; only a long one pays for a hash set.
    std::unordered_set<std::string> seen;
    auto duplicate = [&](const std::string& text) {
        if (word.size() < 16)
            return std::find(word.begin(), word.end(), text) != word.end();
        if (seen.empty())
            seen.insert(word.begin(), word.end());
        return !seen.insert(text).second;
    };
    do {
        advance();
        std::string text;
        while (at(TokenKind::Name)) {
            if (!text.empty())
                text += ' ';
            text += advance().text;
        }
        if (duplicate(text))
            report("Found duplicate expansion alternative `" + text + "`.");
        else
            word.push_back(std::move(text));
    } while (at(TokenKind::Comma));
    if (!match(TokenKind::RightParen))
        report_unexpected("`)` to close the expansion.");
}

Reference Parser::parse_reference()
{
    const DeclName name = parse_decl_name();
    auto flatten = [this](const Compound& compound, bool must_have_words) {
        if (must_have_words && compound.words.empty())
            report_at(compound.line, "Expected a name in reference.");
        std::string text;
        bool first = true;
        for (const auto& word : compound.words) {
            if (word.size() > 1)
                report_at(compound.line,
                          "Found expansion in reference; expansions are only allowed in declaration names.");
            if (!first)
                text += ' ';
            first = false;
            if (!word.empty())
                text += word.front();
        }
        return text;
    };
    Reference reference;
    for (const auto& segment : name.traversal)
        reference.traversal.push_back(flatten(segment, true));
    reference.group = flatten(name.group, false);
    reference.name = flatten(name.name, true);
    return reference;
}

} // namespace Layers
