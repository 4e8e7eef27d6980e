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

// Child names in order, layers marked with a trailing "/". A layer's attributes inherited without
// a copy are listed where their copies would be, unless only the objects it holds are asked for.
inline std::string child_names(const Layers::LObject& object, bool held_only = false)
{
    std::vector<const Layers::LObject*> children;
    if (const Layers::LLayer* layer = object.as_layer(); layer && !held_only)
        children = layer->visible_children();
    else
        for (const auto& child : object.children())
            children.push_back(child.get());
    std::string out;
    for (const Layers::LObject* child : children) {
        if (!out.empty())
            out += ", ";
        out += child->name();
        if (child->is_layer())
            out += "/";
    }
    return out;
}

}  // namespace LayersTest
