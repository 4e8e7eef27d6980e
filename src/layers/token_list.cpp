/*
 * Keeps a token list in one of two forms, compact slices of a source text or full Token records,
 * with records_in_use deciding which vector counts. For slices the order of calls matters:
 * begin_slices picks the form, tokens are appended, and adopt_source or view_source then sets the
 * base that the offsets are read against.
 */
#include "layers/token_list.h"

namespace Layers {

std::string describe(TokenKind kind, std::string_view text)
{
    const auto code = static_cast<std::int32_t>(kind);
    // Codes 0 to 13 run from Name to Inherit, the kinds shown by their text; a kind inserted among
    // them must move this bound.
    if (code >= 0 && code <= 13) {
        std::string out;
        out.reserve(text.size() + 2);
        out += '`';
        out += text;
        out += '`';
        return out;
    }
    switch (kind) {
    case TokenKind::Indent:
        return "indent";
    case TokenKind::Dedent:
        return "dedent";
    case TokenKind::LineEnd:
        return "line end";
    case TokenKind::EndOfFile:
        return "end of file";
    case TokenKind::Error:
        return "error";
    default:
        return "unknown";
    }
}

TokenList::TokenList(std::vector<Token> tokens) : records(std::move(tokens)), records_in_use(true) {}

// Call on an empty list: switching the form does not carry tokens over.
void TokenList::begin_slices(std::size_t source_size, std::size_t expected)
{
    // Offsets and line numbers of a text below 128 MiB fit in 32 bits and its sizes in 27.
    records_in_use = source_size >= (std::size_t{1} << (32 - kind_bits));
    if (records_in_use)
        records.reserve(expected);
    else
        slices.reserve(expected);
}

void TokenList::adopt_source(std::string source)
{
    if (records_in_use)
        return;
    text = std::make_unique<std::string>(std::move(source));
    // Taken after the move, since moving a short string can change where its characters lie.
    base = text->data();
}

void TokenList::view_source(std::string_view source)
{
    if (records_in_use)
        return;
    text.reset();
    base = source.data();
}

void TokenList::ensure_end_of_file()
{
    if (!empty() && last_kind() == TokenKind::EndOfFile)
        return;
    if (records_in_use || slices.empty()) {
        // An empty list becomes a list of records, like every hand-made one.
        if (!records_in_use) {
            records_in_use = true;
            text.reset();
            base = nullptr;
        }
        records.push_back(Token{{}, TokenKind::EndOfFile, records.empty() ? 1 : records.back().line});
        return;
    }
    const Slice& last = slices.back();
    // The kind goes in unshifted, which leaves the size bits at zero: an empty text just behind
    // the last token.
    slices.push_back(
        Slice{last.start + last.size(), last.line, static_cast<std::uint32_t>(TokenKind::EndOfFile)});
}

std::vector<Token> TokenList::to_tokens() const
{
    if (records_in_use)
        return records;
    std::vector<Token> out;
    out.reserve(slices.size());
    for (const Slice& slice : slices)
        out.push_back(Token{std::string(base + slice.start, slice.size()), slice.kind(),
                            static_cast<std::int64_t>(slice.line)});
    return out;
}

void TokenList::keep_text_only()
{
    if (!records_in_use)
        slices = std::vector<Slice>();
}

std::size_t TokenList::memory_bytes() const
{
    std::size_t bytes = slices.capacity() * sizeof(Slice) + records.capacity() * sizeof(Token);
    // In libstdc++ a string of up to 15 characters lives inside the object and needs no extra
    // memory.
    for (const Token& token : records)
        if (token.text.capacity() > 15)
            bytes += token.text.capacity() + 1;
    return bytes;
}

}  // namespace Layers
