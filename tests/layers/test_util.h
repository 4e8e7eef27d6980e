#pragma once

#include "layers/apply.h"
#include "layers/lexer.h"
#include "layers/parser.h"
#include "layers/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LayersTest {

// Lexes, parses and applies one sound style text to `target`.
inline void apply_text(const std::string& text, Layers::LLayer& target)
{
    Layers::Lexer lexer(text);
    Layers::Parser parser(lexer.tokenize());
    const Layers::LayerDecl file = parser.parse_file();
    ASSERT_TRUE(lexer.diagnostics.empty()) << text;
    ASSERT_TRUE(parser.diagnostics.empty()) << parser.diagnostics.front().message;
    Layers::apply_file(file, target);
}

// Child names in order, layers marked with a trailing "/".
inline std::string child_names(const Layers::LObject& object)
{
    std::string out;
    for (const auto& child : object.children()) {
        if (!out.empty())
            out += ", ";
        out += child->name();
        if (dynamic_cast<const Layers::LLayer*>(child.get()))
            out += "/";
    }
    return out;
}

}  // namespace LayersTest
