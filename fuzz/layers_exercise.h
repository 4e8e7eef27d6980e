#pragma once

// What the layers fuzz targets do with one input; the layers test suite replays the committed
// corpora through the same functions.

#include "layers/engine.h"
#include "layers/lexer.h"
#include "layers/parser.h"
#include "layers/resolve.h"
#include "layers/style.h"
#include "layers/theme.h"

#include <algorithm>
#include <string>
#include <vector>

namespace LayersFuzz {

inline bool lines_in_range(const std::vector<Layers::Diagnostic>& diagnostics, std::int64_t last_line)
{
    return std::all_of(diagnostics.begin(), diagnostics.end(), [&](const Layers::Diagnostic& diagnostic) {
        return diagnostic.line >= 1 && diagnostic.line <= last_line && !diagnostic.message.empty();
    });
}

// Computes the style of the first few thousand layers under a few state sets, Mobile scaling
// included; enough for coverage without making huge inherited trees slow to replay.
inline void compute_everything(const Layers::Engine& engine)
{
    const std::vector<std::vector<std::string>> state_sets{{}, {"Checked"}, {"Mobile", "Checked", "Narrow"}};
    std::vector<const Layers::LLayer*> stack{&engine.root()};
    for (int visited = 0; !stack.empty() && visited < 2000; ++visited) {
        const Layers::LLayer* layer = stack.back();
        stack.pop_back();
        for (const auto& states : state_sets) {
            Layers::ComputedStyle style = Layers::compute_style(layer, states);
            Layers::scale_for_mobile(style, layer, states, false, 1.5, 1.25, 0.8);
        }
        for (const Layers::LLayer* child : layer->child_layers())
            stack.push_back(child);
    }
}

// Lexes, parses, and when sound applies and resolves a style text; false when an invariant breaks.
inline bool exercise_style(const std::string& text)
{
    const auto last_line = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    Layers::Lexer lexer(text);
    std::vector<Layers::Token> tokens = lexer.tokenize();
    if (tokens.empty() || tokens.back().kind != Layers::TokenKind::EndOfFile)
        return false;
    if (!lines_in_range(lexer.diagnostics, last_line))
        return false;
    Layers::Parser parser(std::move(tokens));
    const Layers::LayerDecl file = parser.parse_file();
    if (!lines_in_range(parser.diagnostics, last_line))
        return false;

    Layers::Engine engine;
    const bool sound = lexer.diagnostics.empty() && parser.diagnostics.empty();
    if (engine.load_text("fuzz.lyr", text, "Pelora") != sound)
        return false;
    engine.load_text("app.lyr", "Theme:\n  Primary: #123\nApp << Pelora/Button:\n  Fill: Theme/Primary\n",
                     "");
    engine.resolve_links();
    compute_everything(engine);
    Layers::Theme theme;
    theme.palette["Primary"] = std::string("#ff000000");
    Layers::apply_theme(engine, theme);
    compute_everything(engine);
    return true;
}

// Parses a theme file and activates it on a small style tree; false when an invariant breaks.
inline bool exercise_theme(const std::string& json)
{
    Layers::Theme theme;
    theme.name = "before";
    if (!Layers::parse_theme_file(json, theme) && theme.name != "before")
        return false;
    Layers::display_name(theme);
    Layers::role_text(theme, "Secondary");
    Layers::Engine engine;
    engine.load_text(
        "theme.lyr",
        "Theme:\n  Foreground: #000\n  Gradient.(Start, End): 0\n  Gradient.(Start, End) Color: #000\n"
        "  Primary: #000\nBox:\n  Fill.Start: Theme/Gradient.Start\n  Fill.Start Color: "
        "Theme/Gradient.Start Color\n  Fill.End Color: Theme/Gradient.End Color\n  Text Color: "
        "Theme/Foreground\n",
        "");
    engine.resolve_links();
    Layers::apply_theme(engine, theme);
    compute_everything(engine);
    return true;
}

}  // namespace LayersFuzz
