#pragma once

// Generated style text shaped like real style files, for the layers benchmarks.

#include <string>

namespace LayersBench {

inline std::string widget_block(int page, int index)
{
    // Names are words: a number after a space would read as a value.
    const std::string n = "P" + std::to_string(page) + "x" + std::to_string(index);
    return "    // Widget " + n +
           ": a button with states, groups and expansions\n"
           "    Widget " +
           n +
           " << Base Widget:\n"
           "        Fill: #36393f @Checked: #2f3136 @Hover & Checked: Theme/Primary\n"
           "        Text Color: Theme/Foreground\n"
           "        Corner Radii.(Top, Bottom) (Left, Right): 8\n"
           "        Margins.\n"
           "            Left: 4\n"
           "            Top: 2\n"
           "            (Right, Bottom): 4.5\n"
           "        Font.Size: 14\n"
           "        Text: \"Label number " +
           n +
           "\"\n"
           "        @Narrow & Mobile:\n"
           "            Padding.Left: 2\n"
           "            Size.Width: 120\n"
           "        Header/Title/Font.Weight: 600\n"
           "        Icon:\n"
           "            Source: \"icons/item.svg\"\n"
           "            Size.Width: 16\n"
           "                @Mobile: 24\n";
}

inline std::string page_block(int page, int widgets)
{
    std::string text = "// Page " + std::to_string(page) + "\nPage P" + std::to_string(page) + ":\n";
    for (int i = 0; i < widgets; ++i)
        text += widget_block(page, i);
    return text;
}

inline std::string preamble()
{
    return "Theme:\n    Primary: #36393f\n    Foreground: #e3e3e3\n"
           "Base Widget:\n    Fill: #202020\n    Opacity: 1\n    Layout.Direction: \"row\"\n";
}

// About `bytes` of style text: a theme, a base layer and pages of widgets.
inline std::string style_text(std::size_t bytes)
{
    std::string text = preamble();
    for (int page = 0; text.size() < bytes; ++page)
        text += page_block(page, 50);
    return text;
}

}  // namespace LayersBench
