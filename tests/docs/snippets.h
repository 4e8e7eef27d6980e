#pragma once

// Reads the examples out of a Markdown document. A Layers example is a fenced block tagged "lyr";
// the fenced block tagged "expect" right after it says what loading it gives:
//
//   states Narrow Checked                      global states for what follows
//   list tasks t1: title=Buy milk; done=1      an entry of a model list
//   style Card @Checked: Fill = #ff303030      an attribute's value in the computed style
//   diagnostic Found tab                       loading reports a line holding this text
//   tree App                                   the render tree of root App, as the lines below:
//   App (Box)                                  name, kind and, when there is one, the "text",
//       Title (Text) "Hello"                   children indented by four spaces
//
// A "tree" takes every line after it up to the end of the block.

#include <string>
#include <vector>

namespace Pelora::Docs {

struct Snippet {
    int line = 0;  // of the opening fence of the Layers block
    std::string source;
    bool has_expectation = false;
    std::vector<std::string> expectation;  // the lines of the "expect" block
};

std::vector<Snippet> read_snippets(const std::string& markdown);

// Every fenced block with the given tag ("json", say): the line of its opening fence and its text.
struct Block {
    int line = 0;
    std::string text;
};
std::vector<Block> read_blocks(const std::string& markdown, const std::string& tag);

}  // namespace Pelora::Docs
