#include <gtest/gtest.h>

#include <string>

#include "svg/document.h"

namespace Pelora {
namespace {

TEST(Scan, ElementsAttributesAndNesting)
{
    const std::string source =
        R"(<?xml version="1.0"?><!-- c <a> --><svg a='1' b = "two"><g><rect x="0"/></g>)"
        R"(<text>hi<![CDATA[ <b> ]]>!</text></svg>)";
    const auto elements = scan_svg(source);
    ASSERT_EQ(elements.size(), 4u);
    const SvgElement& svg = elements[0];
    EXPECT_EQ(svg.tag, "svg");
    EXPECT_EQ(svg.parent, -1);
    EXPECT_EQ(svg.children, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(svg.start, source.find("<svg"));
    EXPECT_EQ(svg.end, source.size());
    EXPECT_EQ(svg.name_end, source.find("<svg") + 4);
    ASSERT_EQ(svg.attributes.size(), 2u);
    EXPECT_EQ(svg.attributes[0].name, "a");
    EXPECT_EQ(svg.attributes[0].value, "1");
    EXPECT_EQ(svg.attributes[1].name, "b");
    EXPECT_EQ(svg.attributes[1].value, "two");
    EXPECT_EQ(source.substr(svg.attributes[1].value_begin,
                            svg.attributes[1].value_end - svg.attributes[1].value_begin),
              "two");

    const SvgElement& rect = elements[2];
    EXPECT_EQ(rect.parent, 1);
    EXPECT_EQ(source.substr(rect.start, rect.end - rect.start), R"(<rect x="0"/>)");
    EXPECT_EQ(elements[3].text, "hi <b> !");
}

// A ">" inside a quoted value belongs to the value; the tag ends at the first ">" outside quotes.
TEST(Scan, GreaterThanInsideQuotedValuesDoesNotEndTheTag)
{
    struct Case {
        const char* source;
        std::vector<std::pair<std::string, std::string>> attributes;
        bool self_closing;
    };
    const Case cases[] = {
        {R"(<rect title="a > b" width="4"/>)", {{"title", "a > b"}, {"width", "4"}}, true},
        {R"(<rect d='x>y' f = "1>2>3" g="/>"/>)", {{"d", "x>y"}, {"f", "1>2>3"}, {"g", "/>"}}, true},
        {R"(<g a="'>'" b='">"'>)", {{"a", "'>'"}, {"b", "\">\""}}, false},
        // A quote not opening a value is plain text of the tag.
        {R"(<g x"y>)", {{"x\"y", ""}}, false},
        // An unclosed quote ends at the first ">" after it, as before.
        {R"(<g a="open><rect/>)", {{"a", ""}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source = c.source;
        const auto elements = scan_svg(source);
        ASSERT_FALSE(elements.empty());
        std::vector<std::pair<std::string, std::string>> found;
        for (const SvgAttribute& attribute : elements[0].attributes)
            found.emplace_back(attribute.name, attribute.value);
        EXPECT_EQ(found, c.attributes);
        EXPECT_EQ(elements[0].end != 0, c.self_closing);
    }
    const auto unclosed = scan_svg(R"(<g a="open><rect/>)");
    ASSERT_EQ(unclosed.size(), 2u);
    EXPECT_EQ(unclosed[1].tag, "rect");
}

// The animated frame of such an element gets its animated value in place, not a second copy of
// the attribute (which Qt refuses to draw).
TEST(Scan, AnimatedElementWithGreaterThanInAValueKeepsOneAttribute)
{
    const std::string source =
        R"(<svg><rect data-note="w > 2" width="4"><animate attributeName="width" from="4" to="8" )"
        R"(dur="1s"/></rect></svg>)";
    const AnimatedSvg svg(source);
    ASSERT_TRUE(svg.is_animated());
    EXPECT_EQ(svg.render_at(500), R"(<svg><rect data-note="w > 2" width="6"></rect></svg>)");
}

TEST(Scan, ToleratesBrokenMarkup)
{
    // A value without quotes is not read; scanning resumes at it.
    auto elements = scan_svg("<a w=4 h='5'>");
    ASSERT_EQ(elements.size(), 1u);
    ASSERT_EQ(elements[0].attributes.size(), 3u);
    EXPECT_EQ(elements[0].attributes[0].name, "w");
    EXPECT_EQ(elements[0].attributes[0].value, "");
    EXPECT_EQ(elements[0].attributes[0].value_begin, 0u);
    EXPECT_EQ(elements[0].attributes[1].name, "4");
    EXPECT_EQ(elements[0].attributes[2].value, "5");
    EXPECT_EQ(elements[0].end, 0u);  // never closed

    // An unbalanced quote gives no value and ends the tag's attributes.
    elements = scan_svg(R"(<a x="1 y="2"><b/>)");
    ASSERT_EQ(elements.size(), 2u);
    ASSERT_EQ(elements[0].attributes.size(), 2u);
    EXPECT_EQ(elements[0].attributes[0].value, "1 y=");
    EXPECT_EQ(elements[0].attributes[1].name, "2\"");
    elements = scan_svg(R"(<a x="1><b/>)");
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].attributes[0].value_end, 0u);
    EXPECT_EQ(elements[1].parent, 0);

    // An attribute with an empty name is dropped.
    elements = scan_svg(R"(<a ="x" y="1"/>)");
    ASSERT_EQ(elements[0].attributes.size(), 1u);
    EXPECT_EQ(elements[0].attributes[0].name, "y");

    // Unterminated constructs end the scan without losing what came before.
    EXPECT_EQ(scan_svg("<a><b").size(), 1u);
    EXPECT_EQ(scan_svg("<a><!-- x").size(), 1u);
    EXPECT_EQ(scan_svg("<a><![CDATA[ x")[0].text, " x");
    EXPECT_EQ(scan_svg("<a><!DOCTYPE").size(), 1u);
    EXPECT_TRUE(scan_svg("").empty());
    EXPECT_TRUE(scan_svg("plain text").empty());
}

TEST(Scan, ClosingTagsCloseTheInnermostWhateverTheirName)
{
    const std::string source = "<a><b></a>x</b>";
    const auto elements = scan_svg(source);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[1].end, source.find("</a>") + 4);
    EXPECT_EQ(elements[0].end, source.size());
    EXPECT_EQ(elements[0].text, "x");

    const std::string open_end = "<a><b></b";
    const auto unclosed = scan_svg(open_end);
    EXPECT_EQ(unclosed[1].end, open_end.size());  // no ">": the source length
    EXPECT_EQ(unclosed[0].end, 0u);
    // Stray closing tags with nothing open are ignored.
    EXPECT_EQ(scan_svg("</x></y><a/>")[0].parent, -1);
}

TEST(Scan, TagNamesKeepPrefixAndCase)
{
    const auto elements = scan_svg("<svg:G/><animateTransform\n type='x'/>");
    EXPECT_EQ(elements[0].tag, "svg:G");
    EXPECT_EQ(elements[1].tag, "animateTransform");
    EXPECT_EQ(elements[1].attribute("type"), "x");
    EXPECT_EQ(elements[1].attribute("missing"), "");
}

}  // namespace
}  // namespace Pelora
