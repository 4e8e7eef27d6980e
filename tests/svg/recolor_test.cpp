/*
 * Checks that recolouring SVG text replaces the intended fills and leaves all other characters as
 * they were. The table compares whole documents before and after, so an unwanted change anywhere
 * shows up. A fill that refers to a gradient is itself kept, and the colour goes into the stops of
 * that gradient instead. Further tests cover text that is not valid UTF-16, the gradient step by
 * itself, and the conversion of a colour into a form Qt reads.
 */
#include <gtest/gtest.h>

#include <QString>

#include "support/qt_print.h"
#include "svg/recolor.h"

namespace Pelora {
namespace {

// Where the rule is to leave something alone, the expected text equals the input. The what field
// labels the row in a failure message.
struct Case {
    const char* what;
    const char* input;
    const char* color;
    const char* expected;
};

// Here g is used by the path and h by nothing, and the stops of g carry their colour once as an
// attribute and once inside a style. The raw strings need the ~ in their delimiter because
// url(#g)" contains the sequence that would end a plain one.
const char* gradient_doc =
    R"~(<path fill="url(#g)"/><linearGradient id="g"><stop offset="0" stop-color="#123456"/>)~"
    R"~(<stop style="stop-color: #abcdef;stop-opacity:0.5"/></linearGradient>)~"
    R"~(<radialGradient id="h"><stop stop-color="#111"/></radialGradient>)~";

// The names in an exclude comment are separated by spaces, the comment may stand after the
// elements it names, and several comments add up. A tab does not separate, so "a\tb" is one name
// that matches neither a nor b, and a is recoloured. A gradient changes only if an element that is
// not excluded uses it as its fill; use as a stroke does not count. Spaces around the equals sign
// are lost on replacement, and a second fill on the same element stays.
const Case cases[] = {
    {"empty colour keeps everything",
     R"~(<path fill="#000"/><rect fill="url(#g)"/><linearGradient id="g"><stop stop-color="#1"/></linearGradient>)~",
     "",
     R"~(<path fill="#000"/><rect fill="url(#g)"/><linearGradient id="g"><stop stop-color="#1"/></linearGradient>)~"},
    {"path fill", R"~(<svg><path id="a" d="M0 0" fill="#000"/></svg>)~", "#fff",
     R"~(<svg><path id="a" d="M0 0" fill="#fff"/></svg>)~"},
    {"excluded ids",
     R"~(<svg><!-- exclude="a b" --><path id="a" fill="#000"/><rect id="b" fill="#000"/><rect id="c" fill="#000"/></svg>)~",
     "#fff",
     R"~(<svg><!-- exclude="a b" --><path id="a" fill="#000"/><rect id="b" fill="#000"/><rect id="c" fill="#fff"/></svg>)~"},
    {"exclude comment anywhere, several united",
     R"~(<path id="a" fill="#0"/><path id="b" fill="#0"/><!--exclude = "a"--><!-- exclude="  b "-->)~", "#f",
     R"~(<path id="a" fill="#0"/><path id="b" fill="#0"/><!--exclude = "a"--><!-- exclude="  b "-->)~"},
    {"tabs do not separate excluded ids", "<!-- exclude=\"a\tb\" --><path id=\"a\" fill=\"#0\"/>", "#f",
     "<!-- exclude=\"a\tb\" --><path id=\"a\" fill=\"#f\"/>"},
    {"fill none stays", R"~(<circle fill="none" stroke="black"/>)~", "#fff",
     R"~(<circle fill="none" stroke="black"/>)~"},
    {"no fill added", R"~(<rect width="2"/><ellipse rx="1"/>)~", "#fff",
     R"~(<rect width="2"/><ellipse rx="1"/>)~"},
    {"gradient stops of the referenced gradient", gradient_doc, "#fff",
     R"~(<path fill="url(#g)"/><linearGradient id="g"><stop offset="0" stop-color="#fff"/>)~"
     R"~(<stop style="stop-color: #fff;stop-opacity:0.5"/></linearGradient>)~"
     R"~(<radialGradient id="h"><stop stop-color="#111"/></radialGradient>)~"},
    {"gradient referenced only by an excluded element",
     R"~(<!-- exclude="x" --><path id="x" fill="url(#g)"/><linearGradient id="g"><stop stop-color="#1"/></linearGradient>)~",
     "#f",
     R"~(<!-- exclude="x" --><path id="x" fill="url(#g)"/><linearGradient id="g"><stop stop-color="#1"/></linearGradient>)~"},
    {"style form of the reference",
     R"~(<rect style="fill:url( #g)"/><linearGradient id="g"><stop stop-color="#1"/></linearGradient>)~",
     "#f",
     R"~(<rect style="fill:url( #g)"/><linearGradient id="g"><stop stop-color="#f"/></linearGradient>)~"},
    {"stroke gradients stay",
     R"~(<path stroke="url(#g)" fill="#0"/><linearGradient id="g"><stop stop-color="#1"/></linearGradient>)~",
     "#f",
     R"~(<path stroke="url(#g)" fill="#f"/><linearGradient id="g"><stop stop-color="#1"/></linearGradient>)~"},
    {"other elements stay", R"~(<g fill="#000"><polygon fill="#000"/><text fill="#000">t</text></g>)~",
     "#fff", R"~(<g fill="#000"><polygon fill="#000"/><text fill="#000">t</text></g>)~"},
    {"plain colour in a style stays", R"~(<path style="fill:#000"/>)~", "#fff",
     R"~(<path style="fill:#000"/>)~"},
    {"spaces around the equals sign", R"~(<path fill = "#000" d="M0"/>)~", "#fff",
     R"~(<path fill="#fff" d="M0"/>)~"},
    {"only the first fill", R"~(<path fill="#1" fill="#2"/>)~", "#f", R"~(<path fill="#f" fill="#2"/>)~"},
    {"tag names need a word boundary", R"~(<pathology fill="#1"/><rect/><rectangle fill="#1"/>)~", "#f",
     R"~(<pathology fill="#1"/><rect/><rectangle fill="#1"/>)~"},
    {"style system colours lose the alpha Qt cannot read",
     R"~(<path fill="#000"/><rect style="fill:url(#g)"/><linearGradient id="g"><stop stop-color="#1"/></linearGradient>)~",
     "#ff336699",
     R"~(<path fill="#336699"/><rect style="fill:url(#g)"/><linearGradient id="g"><stop stop-color="#336699"/></linearGradient>)~"},
    {"text outside ASCII survives", "<svg>\u00e9\u4e2d<path fill=\"#0\"/></svg>", "red",
     "<svg>\u00e9\u4e2d<path fill=\"red\"/></svg>"},
    {"characters beyond the basic plane", "<svg>\U0001F600<path fill=\"#0\"/>\U0001F600</svg>", "red",
     "<svg>\U0001F600<path fill=\"red\"/>\U0001F600</svg>"},
};

TEST(Recolor, Table)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The function takes UTF-16 text and gives back UTF-8, so both sides are converted to
        // QString before they are compared.
        EXPECT_EQ(QString::fromUtf8(recolor_svg(QString::fromUtf8(c.input), c.color)),
                  QString::fromUtf8(c.expected));
    }
}

// Text that is not valid UTF-16 (a lone surrogate) is never handed to the matcher unchecked; the
// matcher then refuses it, so it passes through.
TEST(Recolor, BrokenUtf16PassesThrough)
{
    // Apart from the lone surrogate this holds a fill and a referenced gradient, both of which
    // would change in valid text.
    const QString broken =
        QStringLiteral("<path fill=\"#000\"/>") + QChar(0xD800) +
        QStringLiteral("<rect fill=\"url(#g)\"/><linearGradient id=\"g\"><stop stop-color=\"#1\"/>"
                       "</linearGradient>");
    // UTF-8 cannot carry a lone surrogate, so the expected bytes come from the same toUtf8()
    // conversion.
    EXPECT_EQ(recolor_svg(broken, "#fff"), broken.toUtf8());
    // This function returns a QString, so here the surrogate itself must survive unchanged.
    EXPECT_EQ(recolor_gradients(broken, {QStringLiteral("g")}, "#fff"), broken);
}

TEST(Recolor, GradientsOnlyInNamedOnes)
{
    const QString text = QString::fromUtf8(gradient_doc);
    // The caller names the gradients, so fill references play no part: h changes though nothing
    // uses it, and g keeps its colours though the path does.
    const QString out = recolor_gradients(text, {QStringLiteral("h")}, "#0f0");
    EXPECT_TRUE(out.contains(QStringLiteral("stop-color=\"#123456\"")));
    EXPECT_TRUE(out.contains(QStringLiteral("<stop stop-color=\"#0f0\"/>")));
    // A gradient spanning lines still matches.
    const QString multiline =
        QStringLiteral("<linearGradient\n id=\"g\">\n<stop\nstop-color=\"#1\"/>\n</linearGradient>");
    EXPECT_TRUE(recolor_gradients(multiline, {QStringLiteral("g")}, "#2")
                    .contains(QStringLiteral("stop-color=\"#2\"")));
}

TEST(Recolor, ColourText)
{
    // Eight hex digits are read as alpha first, and the alpha is dropped whatever its value, so
    // "#80FFFFFF" turns opaque.
    EXPECT_EQ(svg_color_text("#ff336699"), QStringLiteral("#336699"));
    EXPECT_EQ(svg_color_text("#80FFFFFF"), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(svg_color_text("#fff"), QStringLiteral("#fff"));
    // Seven digits, or eight that are not all hexadecimal as in the next check, do not fit that
    // form and pass through as they are.
    EXPECT_EQ(svg_color_text("#ff33669"), QStringLiteral("#ff33669"));
    EXPECT_EQ(svg_color_text("#gg336699"), QStringLiteral("#gg336699"));
    EXPECT_EQ(svg_color_text("currentColor"), QStringLiteral("currentColor"));
}

}  // namespace
}  // namespace Pelora
