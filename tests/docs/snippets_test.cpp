// Every Layers example of the user documents loads without a diagnostic (unless its expectation
// names one) and gives the computed style and render tree that its expectation states.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "docs/snippets.h"
#include "layers/style.h"
#include "layers/theme.h"
#include "model/app.h"

namespace Pelora::Docs {
namespace {

using Layers::ComputedStyle;
using Layers::format_number;

// A file that cannot be opened gives an empty string, which check_document reports as a failure.
// Binary mode passes line endings through unchanged.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Strips spaces only; tabs stay. Text made of nothing but spaces returns early, because substr
// throws when it is given npos as its start.
std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits at whitespace and treats a run of it as one break, so empty text gives no words. That is
// how a bare "states" line clears the global states.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Attribute names as style files write them, with the computed field each one ends up in.
using Reader = std::function<std::string(const ComputedStyle&)>;
// Captures a pointer to member by value, so the returned reader can be applied to any computed
// style later. The result is text, so an expectation must write a number exactly as format_number
// prints it.
Reader number(double ComputedStyle::*field)
{
    return [field](const ComputedStyle& s) { return format_number(s.*field); };
}
Reader text(std::string ComputedStyle::*field)
{
    return [field](const ComputedStyle& s) { return s.*field; };
}
// Booleans read as "1" or "0", so an expectation says "Visible = 1" and would fail with "true".
Reader flag(bool ComputedStyle::*field)
{
    return [field](const ComputedStyle& s) { return std::string(s.*field ? "1" : "0"); };
}

// Built on the first call and kept until the program ends, which lets find_reader hand out
// pointers into it. An attribute without a row here makes check_style fail, so a document that
// shows a new one needs a row added.
const std::vector<std::pair<std::string, Reader>>& attributes()
{
    static const std::vector<std::pair<std::string, Reader>> table = {
        {"Fill", text(&ComputedStyle::fill)},
        {"Border/Fill", text(&ComputedStyle::border_fill)},
        {"Border/Thickness", number(&ComputedStyle::border_thickness)},
        {"Corner Radii.Top Left", number(&ComputedStyle::radius_top_left)},
        {"Corner Radii.Top Right", number(&ComputedStyle::radius_top_right)},
        {"Corner Radii.Bottom Left", number(&ComputedStyle::radius_bottom_left)},
        {"Corner Radii.Bottom Right", number(&ComputedStyle::radius_bottom_right)},
        {"Text Color", text(&ComputedStyle::text_color)},
        {"Margins.Left", number(&ComputedStyle::margin_left)},
        {"Margins.Top", number(&ComputedStyle::margin_top)},
        {"Margins.Right", number(&ComputedStyle::margin_right)},
        {"Margins.Bottom", number(&ComputedStyle::margin_bottom)},
        {"Padding.Left", number(&ComputedStyle::padding_left)},
        {"Padding.Top", number(&ComputedStyle::padding_top)},
        {"Padding.Right", number(&ComputedStyle::padding_right)},
        {"Padding.Bottom", number(&ComputedStyle::padding_bottom)},
        {"Font.Family", text(&ComputedStyle::font_family)},
        {"Font.Size", number(&ComputedStyle::font_size)},
        {"Font.Weight", number(&ComputedStyle::font_weight)},
        {"Layout.Direction", text(&ComputedStyle::direction)},
        {"Layout.Align", text(&ComputedStyle::align)},
        {"Layout.Justify", text(&ComputedStyle::justify)},
        {"Layout.Scroll", text(&ComputedStyle::scroll)},
        {"Layout.Spacing", number(&ComputedStyle::spacing)},
        {"Layout.Grow", number(&ComputedStyle::grow)},
        {"Layout.Shrink", number(&ComputedStyle::shrink)},
        {"Size.Width", number(&ComputedStyle::width)},
        {"Size.Height", number(&ComputedStyle::height)},
        {"Size.Max Width", number(&ComputedStyle::max_width)},
        {"Size.Height Viewport", number(&ComputedStyle::viewport_height)},
        {"Aspect Ratio", number(&ComputedStyle::aspect_ratio)},
        {"Opacity", number(&ComputedStyle::opacity)},
        {"Visible", flag(&ComputedStyle::visible)},
        {"Collapsed", flag(&ComputedStyle::collapsed)},
        {"Transform.Offset X", number(&ComputedStyle::offset_x)},
        {"Transform.Offset Y", number(&ComputedStyle::offset_y)},
        {"Transform.Rotation", number(&ComputedStyle::rotation)},
        {"Intent", text(&ComputedStyle::intent)},
        {"Overlay", text(&ComputedStyle::overlay)},
        {"Secret", flag(&ComputedStyle::secret)},
        {"Multiline", flag(&ComputedStyle::multiline)},
        {"Read Only", flag(&ComputedStyle::read_only)},
        {"Wrap", flag(&ComputedStyle::wrap)},
        {"Fit", text(&ComputedStyle::fit)},
        {"Autoplay", flag(&ComputedStyle::autoplay)},
        {"Loop", flag(&ComputedStyle::loop)},
        {"Muted", flag(&ComputedStyle::muted)},
        {"Controls", flag(&ComputedStyle::controls)},
        {"Text", text(&ComputedStyle::text)},
        {"Placeholder", text(&ComputedStyle::placeholder)},
        {"Source", text(&ComputedStyle::source)},
        {"Data", text(&ComputedStyle::data)},
        {"Href", text(&ComputedStyle::href)},
        {"Tag", text(&ComputedStyle::tag)},
        {"Anchor", text(&ComputedStyle::anchor)},
        {"Bind", text(&ComputedStyle::bind)},
    };
    return table;
}

// Compares the whole name, case, dots and spaces included, and gives null when no row has it. The
// loop binds by reference; with a copy, the returned address would dangle.
const Reader* find_reader(const std::string& attribute)
{
    for (const auto& [name, reader] : attributes())
        if (name == attribute)
            return &reader;
    return nullptr;
}

// Writes a node before its children, so the lines come out in the order a "tree" expectation lists
// them. Empty text leaves out the quotes altogether, and text is printed without escaping.
void print_tree(const RenderNode& node, int depth, std::vector<std::string>& lines)
{
    std::string line(static_cast<std::size_t>(depth) * 4, ' ');
    line += node.name + " (" + std::string(node_kind_layer_name(node.kind)) + ")";
    if (!node.text.empty())
        line += " \"" + node.text + "\"";
    lines.push_back(line);
    for (const RenderNode& child : node.children)
        print_tree(child, depth + 1, lines);
}

// Makes one multi-line string of the lines, so that GoogleTest can show a mismatch between two
// trees as a diff.
std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// One example loaded the way the runtime loads an application: the runtime's own styles first,
// the example as the application's only style file, a theme with the default palette.
struct Loaded {
    explicit Loaded(const std::string& source)
    {
        static int counter = 0;
        // The process id keeps test programs running at the same time apart, and the counter keeps
        // the examples of one process apart, so no example loads the styles of another.
        dir = std::filesystem::temp_directory_path() /
              ("pelora-docs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before load reads it.
        std::ofstream(dir / "example.lyr", std::ios::binary) << source;
        // The capture spans load alone, so log holds just what loading printed. GoogleTest allows
        // one stdout capture at a time, so it has to end before the next example is loaded.
        testing::internal::CaptureStdout();
        app.load(std::string(PELORA_FIXTURES) + "/docs/themes",
                 std::string(PELORA_SOURCE_DIR) + "/assets/pelora/styles", "Docs (pelora)", {dir.string()});
        log = testing::internal::GetCapturedStdout();
    }
    ~Loaded()
    {
        // The overload with an error code reports a failed removal instead of throwing; an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
    PApp app;
    std::string log;
};

// Splits one line and compares a single attribute. "Card @Checked: Fill = #ff303030" gives the
// target "Card", the extra state "Checked", the attribute "Fill" and the expected text
// "#ff303030". A failed assertion leaves this function only, so check_snippet goes on with the
// next line.
void check_style(Loaded& loaded, const std::vector<std::string>& global_states, const std::string& rest)
{
    // "<layer path>[ @A & B]: <attribute> = <value>"
    const auto colon = rest.find(": ");
    // Searching from the colon on skips an equals sign in the layer path. Without a colon the
    // search starts at npos and finds nothing, so the assertion below catches both cases.
    const auto equals = rest.find(" = ", colon);
    ASSERT_TRUE(colon != std::string::npos && equals != std::string::npos)
        << "malformed style line: " << rest;
    std::string target = rest.substr(0, colon);
    // A copy, so that the states after "@" hold for this line only and come on top of the global
    // ones.
    std::vector<std::string> states = global_states;
    if (const auto at = target.find(" @"); at != std::string::npos) {
        // The "&" must stand between spaces to be skipped: "A & B" adds A and B, while "A&B" would
        // be one state of that name.
        for (const auto& word : words(target.substr(at + 2)))
            if (word != "&")
                states.push_back(word);
        target = target.substr(0, at);
    }
    const std::string attribute = trim(rest.substr(colon + 2, equals - colon - 2));
    // Kept untrimmed, so spaces at the end of the line are part of the expected value.
    const std::string expected = rest.substr(equals + 3);
    const Reader* reader = find_reader(attribute);
    ASSERT_NE(reader, nullptr) << "no such attribute in the computed style: " << attribute;
    const Layers::LLayer* layer = loaded.app.engine.find_layer(target);
    ASSERT_NE(layer, nullptr) << "no layer " << target;
    EXPECT_EQ((*reader)(Layers::compute_style(layer, states)), expected) << "style " << rest;
}

// Loads the example once and then follows its expectation from top to bottom. States and list
// entries change the loaded application, so a style or tree line sees just what stands above it. A
// failed assertion here gives up the rest of this example, and check_document moves on to the
// next.
void check_snippet(const Snippet& snippet)
{
    ASSERT_TRUE(snippet.has_expectation) << "a Layers example without an expect block after it";
    ASSERT_FALSE(snippet.expectation.empty()) << "an empty expect block";
    Loaded loaded(snippet.source);
    std::vector<std::string> states;
    bool expects_diagnostic = false;
    for (std::size_t i = 0; i < snippet.expectation.size(); ++i) {
        const std::string& line = snippet.expectation[i];
        // Without a space find gives npos and the whole line is the command, with an empty rest. A
        // blank line thus becomes an empty command and fails as unknown.
        const std::string command = line.substr(0, line.find(' '));
        const std::string rest = line.size() > command.size() ? line.substr(command.size() + 1) : "";
        if (command == "states") {
            states = words(rest);
            // Replaces the earlier global states. They are kept twice: the local list goes to
            // check_style, the application's own set is there for build_tree.
            loaded.app.states = {states.begin(), states.end()};
        } else if (command == "list") {
            // "<list> <id>: field=value; field=value"
            const auto colon = rest.find(": ");
            // "tasks t1: title=Buy milk; done=1" gives the head "tasks", "t1" and two fields.
            // Without a colon the whole rest is the head, and the entry has no fields.
            const auto head = words(rest.substr(0, colon));
            ASSERT_EQ(head.size(), 2u) << "malformed list line: " << line;
            ListEntry entry{head[1], {}};
            std::istringstream fields(colon == std::string::npos ? "" : rest.substr(colon + 2));
            // A value cannot hold a semicolon, since each one ends a field. One at the very end of
            // the line adds no further field.
            for (std::string field; std::getline(fields, field, ';');) {
                const auto eq = field.find('=');
                ASSERT_NE(eq, std::string::npos) << "malformed field: " << field;
                // The name is trimmed because a space usually follows the semicolon; the value
                // keeps its spaces.
                entry.fields[trim(field.substr(0, eq))] = field.substr(eq + 1);
            }
            // Appends, so entries keep the order of their lines, and several lines can fill the
            // same list.
            loaded.app.lists[head[0]].push_back(entry);
        } else if (command == "style") {
            check_style(loaded, states, rest);
        } else if (command == "diagnostic") {
            // One such line lifts the demand below for an empty log from the whole example.
            expects_diagnostic = true;
            EXPECT_NE(loaded.log.find(rest), std::string::npos) << "no diagnostic holding: " << rest << "\n"
                                                                << loaded.log;
        } else if (command == "tree") {
            loaded.app.root = rest;
            std::vector<std::string> actual;
            print_tree(loaded.app.build_tree(), 0, actual);
            // Starts at the line after the command: with "tree" at index 2, the expected tree runs
            // from index 3 to the end.
            const std::vector<std::string> expected(snippet.expectation.begin() + static_cast<long>(i) + 1,
                                                    snippet.expectation.end());
            EXPECT_EQ(joined(actual), joined(expected)) << "tree " << rest;
            // The lines left are the tree itself and would fail as unknown commands. The log check
            // after the loop still runs.
            break;
        } else {
            ADD_FAILURE() << "unknown expectation: " << line;
        }
    }
    if (!expects_diagnostic)
        EXPECT_EQ(loaded.log, "") << "the example reports diagnostics";
}

// The opening fences of Layers blocks, counted the plain way.
std::size_t layers_fences(const std::string& markdown)
{
    std::size_t count = 0;
    std::istringstream in(markdown);
    for (std::string line; std::getline(in, line);)
        count += line == "```lyr" ? 1 : 0;
    return count;
}

void check_document(const std::string& name)
{
    const std::string path = std::string(PELORA_SOURCE_DIR) + "/docs/" + name;
    const std::string markdown = read_file(path);
    ASSERT_FALSE(markdown.empty()) << "cannot read " << path;
    const auto snippets = read_snippets(markdown);
    // Guards the reader itself: an example it failed to see would go unchecked.
    EXPECT_GT(snippets.size(), 0u);
    EXPECT_EQ(snippets.size(), layers_fences(markdown)) << "examples of " << name << " the reader missed";
    for (const Snippet& snippet : snippets) {
        // Adds the document and the line of the example to failures reported inside check_snippet,
        // which by themselves point only at the helper's code.
        SCOPED_TRACE("docs/" + name + ":" + std::to_string(snippet.line));
        check_snippet(snippet);
    }
}

TEST(DocsSnippets, ReaderPairsEachExampleWithTheExpectationAfterIt)
{
    const auto snippets =
        read_snippets("text\n```lyr\nA:\n    Fill: #fff\n```\nprose\n\n```expect\nstyle A: Fill = x\n```\n"
                      "```lyr\nB\n```\n```cpp\nint x;\n```\n```expect\nstray\n```\n");
    ASSERT_EQ(snippets.size(), 2u);
    EXPECT_EQ(snippets[0].line, 2);
    EXPECT_EQ(snippets[0].source, "A:\n    Fill: #fff\n");
    EXPECT_TRUE(snippets[0].has_expectation);
    EXPECT_EQ(snippets[0].expectation, std::vector<std::string>{"style A: Fill = x"});
    EXPECT_EQ(snippets[1].source, "B\n");
    // Another block in between means the example has no expectation of its own.
    EXPECT_FALSE(snippets[1].has_expectation);
}

// A theme file shown in a document parses, gives every palette role it writes, and the document
// names the display name users will see.
void check_theme_files(const std::string& name)
{
    const std::string markdown = read_file(std::string(PELORA_SOURCE_DIR) + "/docs/" + name);
    for (const Block& block : read_blocks(markdown, "json")) {
        SCOPED_TRACE("docs/" + name + ":" + std::to_string(block.line));
        Layers::Theme theme;
        // A block that does not parse ends the check of this document, since the palette and name
        // checks need a filled theme.
        ASSERT_TRUE(Layers::parse_theme_file(block.text, theme));
        for (const char* role : {"Foreground", "Primary", "Secondary", "Tertiary", "Gradient.Start Color"})
            EXPECT_TRUE(theme.palette.count(role)) << "the example theme lacks " << role;
        // The name is looked up with its quotes, so the document must hold it in quoted form.
        EXPECT_NE(markdown.find("\"" + Layers::display_name(theme) + "\""), std::string::npos)
            << "the document never names " << Layers::display_name(theme);
    }
}

TEST(DocsSnippets, ReaderFindsBlocksByTag)
{
    // The "lyr" block in the middle must be left out without upsetting the fence tracking;
    // otherwise the second "json" block would be lost.
    const auto blocks = read_blocks("```json\n{}\n```\n```lyr\nA\n```\n```json\n[1]\n```\n", "json");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].line, 1);
    EXPECT_EQ(blocks[0].text, "{}\n");
    EXPECT_EQ(blocks[1].text, "[1]\n");
}

TEST(DocsSnippets, ThemeFilesOfTheReference)
{
    check_theme_files("layers.md");
}

// The same document as in ThemeFilesOfTheReference, read here for its "lyr" examples instead of
// its "json" blocks.
TEST(DocsSnippets, LanguageReference)
{
    check_document("layers.md");
}

TEST(DocsSnippets, ApplicationGuide)
{
    check_document("application.md");
}

}  // namespace
}  // namespace Pelora::Docs
