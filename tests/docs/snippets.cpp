/*
 * Cuts the fenced blocks out of a Markdown text in one pass over its lines, noting for each the
 * 1-based line of its opening fence. One reader pairs a Layers block with the expectation that
 * follows it, the other collects the blocks of a single tag; they share no state. Only a line that
 * begins with three backticks is a fence, so an indented one counts as ordinary text.
 */
#include "docs/snippets.h"

#include <sstream>

namespace Pelora::Docs {

std::vector<Snippet> read_snippets(const std::string& markdown)
{
    std::vector<Snippet> snippets;
    std::istringstream in(markdown);
    std::string line;
    int number = 0;
    // Which block the reader is in, and whether the last Layers block still waits for its
    // expectation (only blank lines and prose may stand between them).
    enum class Block { None, Layers, Expect, Other } block = Block::None;
    bool awaiting = false;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the \r of a CRLF line ending, and a tag read as "lyr\r" would match
        // nothing.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const bool fence = line.starts_with("```");
        if (block == Block::None) {
            if (!fence)
                continue;
            const std::string tag = line.substr(3);
            if (tag == "lyr") {
                snippets.push_back({number, {}, false, {}});
                block = Block::Layers;
            } else if (tag == "expect" && awaiting) {
                snippets.back().has_expectation = true;
                block = Block::Expect;
            } else {
                block = Block::Other;
            }
            // Opening any block uses up the wait, so an "expect" after a "cpp" block falls to
            // Other.
            awaiting = false;
            continue;
        }
        if (fence) {
            awaiting = block == Block::Layers;
            block = Block::None;
            continue;
        }
        if (block == Block::Layers)
            snippets.back().source += line + "\n";
        else if (block == Block::Expect)
            snippets.back().expectation.push_back(line);
    }
    return snippets;
}

std::vector<Block> read_blocks(const std::string& markdown, const std::string& tag)
{
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    std::string line;
    int number = 0;
    bool inside = false;  // in any fenced block
    bool wanted = false;  // in one with the tag
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("```")) {
            // On a closing fence inside is still true, so this gives false and the collecting
            // stops.
            wanted = !inside && line.substr(3) == tag;
            if (wanted)
                blocks.push_back({number, {}});
            inside = !inside;
        } else if (inside && wanted) {
            blocks.back().text += line + "\n";
        }
    }
    return blocks;
}

}  // namespace Pelora::Docs
