#pragma once

#include "layers/diagnostic.h"
#include "layers/flat_syntax.h"
#include "layers/lexer.h"
#include "layers/syntax.h"
#include "layers/token_list.h"

#include <algorithm>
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
    // The lexer's compact list (Lexer::take_token_list), read without copying token texts.
    explicit Parser(TokenList tokens);

    // Parses every statement and moves the root declaration out. Call once.
    LayerDecl parse_file();
    // Parses like parse_file() into the compact form the engine applies. Call once, instead of
    // parse_file().
    FlatFile parse_flat();

    std::vector<Diagnostic> diagnostics;

private:
    TokenView current() const { return file.tokens.at(std::min<std::uint64_t>(pos, last)); }
    TokenView peek(std::size_t offset) const
    {
        return file.tokens.at(std::min<std::uint64_t>(pos + offset, last));
    }
    TokenView advance();
    bool match(TokenKind kind);
    bool at(TokenKind kind) const { return current().kind == kind; }
    void report(std::string message);
    void report_at(std::int64_t line, std::string message);
    void report_unexpected(const char* expectation);
    void skip_line();
    void skip_block();

    template <typename Statement> void parse_block(const char* kind, Statement&& statement);
    void parse_statement(std::uint32_t into);
    void parse_layer(std::uint32_t layer);
    void parse_group_set(FlatGroupSet& set);
    void parse_attribute(FlatAttribute& decl);
    void parse_state_set_statement(FlatStateSet& set);
    void parse_group_set_statement(FlatGroupSet& set);
    FlatClause parse_state_clause();
    FlatSpan parse_state_names();
    FlatValue parse_expression();
    double convert_number(const TokenView& token);
    std::string_view unescape(const TokenView& token);
    FlatName parse_decl_name();
    FlatCompound parse_compound();
    void parse_expansion(FlatWord& word);
    FlatName parse_reference();
    std::uint32_t texts_size() const { return static_cast<std::uint32_t>(file.texts.size()); }

    // Guards against input that would exhaust the stack or multiply into an unbounded tree.
    bool too_deep(std::int64_t extra);
    void charge(std::uint64_t cost);
    std::uint64_t expansion_count(const FlatName& name) const;
    std::uint64_t compound_product(const FlatCompound& compound) const;

    // Holds the tokens too; its root layer is filled by the statements of the file.
    FlatFile file;
    std::uint64_t last = 0;  // index of the final EndOfFile
    std::uint64_t pos = 0;

    std::int64_t depth = 0;
    std::vector<std::uint64_t> multipliers{1};
    std::uint64_t expansion_budget = 0;
    std::uint64_t used_budget = 0;
    bool depth_reported = false;
    bool budget_reported = false;
};

}  // namespace Layers
