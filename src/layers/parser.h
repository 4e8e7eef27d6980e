#pragma once

#include "layers/diagnostic.h"
#include "layers/lexer.h"
#include "layers/syntax.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Layers {

// Recursive descent over the tokens of one file. Faults become Diagnostics; the parser then
// resynchronises at the end of the line or at the Dedent that closes the current block.
class Parser {
public:
    // The token list must end with EndOfFile, as the lexer's always does.
    explicit Parser(std::vector<Token> tokens);

    // Parses every statement and moves the root declaration out. Call once.
    LayerDecl parse_file();

    std::vector<Diagnostic> diagnostics;

private:
    const Token& current() const;
    const Token& peek(std::size_t offset) const;
    const Token& advance();
    bool match(TokenKind kind);
    bool at(TokenKind kind) const { return current().kind == kind; }
    void report(std::string message);
    void report_at(std::int64_t line, std::string message);
    void report_unexpected(const char* expectation);
    void skip_line();
    void skip_block();

    template <typename Statement> void parse_block(const char* kind, Statement&& statement);
    void parse_statement(LayerDecl& into);
    void parse_layer(LayerDecl& decl);
    void parse_group_set(GroupSet& set);
    void parse_attribute(AttributeDecl& decl);
    void parse_state_set_statement(StateSet& set);
    void parse_group_set_statement(GroupSet& set);
    StateValue parse_state_clause();
    std::vector<std::string> parse_state_names();
    Expression parse_expression();
    double convert_number(const Token& token);
    std::string unescape(const Token& token);
    DeclName parse_decl_name();
    Compound parse_compound();
    void parse_expansion(std::vector<std::string>& word);
    Reference parse_reference();

    // Guards against input that would exhaust the stack or multiply into an unbounded tree.
    bool too_deep(std::int64_t extra);
    void charge(std::uint64_t cost);
    std::uint64_t expansion_count(const DeclName& name) const;

    std::vector<Token> tokens;
    std::uint64_t pos = 0;
    LayerDecl root;

    std::int64_t depth = 0;
    std::vector<std::uint64_t> multipliers{1};
    std::uint64_t expansion_budget = 0;
    std::uint64_t used_budget = 0;
    bool depth_reported = false;
    bool budget_reported = false;
};

} // namespace Layers
