// The style checker against small application trees that each show one kind of fault, a clean
// one, and the assets the project ships.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "check/checker.h"
#include "check/contrast.h"
#include "check/suggest.h"

namespace Pelora::Check {
namespace {

namespace fs = std::filesystem;

const std::string framework = PELORA_SOURCE_DIR "/assets/pelora";
const std::string fixtures = PELORA_FIXTURES "/tools";

// Turns a finding into its printed line, so that a mismatch shows up as readable text with file,
// position, severity and message.
std::string describe(const Finding& f)
{
    return format_finding(f);
}

// A directory of its own for one test, removed with the object, so paths taken from it are good
// only while it lives. The process id keeps parallel test programs apart and the counter keeps
// objects within one program apart.
class TempTree {
public:
    TempTree()
    {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("pelora-check-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a run that was cut short may have left a directory of this
        // name behind.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempTree()
    {
        // The overload with an error code does not throw. An exception leaving a destructor would
        // end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path path() const { return path_; }
    void write(const std::string& name, const std::string& text) const
    {
        // Creates the parents first, because a stream cannot open a file in a directory that does
        // not exist.
        fs::create_directories((path_ / name).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // check reads it. Binary mode keeps line ends as written.
        std::ofstream(path_ / name, std::ios::binary) << text;
    }

private:
    fs::path path_;
};

TEST(Check, EachFaultIsReportedAtItsPlace)
{
    struct Expected {
        const char* file;
        std::int64_t line;
        std::int64_t column;
        Severity severity;
        const char* message;
    };
    // The whole report in order, by file name and then by line. The comparison is exact, so a
    // finding too many fails just like a missing one. Changing the fault fixtures also means
    // updating the totals of 3 errors and 12 warnings in the program's own tests.
    const Expected expected[] = {
        {"attributes.lyr", 3, 5, Severity::Warning, "unknown attribute `Fil`; did you mean `Fill`?"},
        {"attributes.lyr", 4, 5, Severity::Warning,
         "unknown attribute `Wobble`: no part of the runtime reads it"},
        {"attributes.lyr", 5, 13, Severity::Warning,
         "unknown attribute `Padding.Lfet`; did you mean `Padding.Left`?"},
        {"bases.lyr", 2, 17, Severity::Warning,
         "unknown base `Pelora/Crad`: no layer of that name; did you mean `Pelora/Card`?"},
        {"bases.lyr", 4, 14, Severity::Warning,
         "base `Outer` is not used: it is this layer or one of its ancestors"},
        {"contrast.lyr", 4, 5, Severity::Warning,
         "text `hard to read` of `Contrast/Faint` has less than 4.5:1 contrast against its background "
         "(1.26:1 in "
         "`Dark (quelbarworksllc)`, 1.26:1 in `Lagoon (quelbarworksllc)`, 1.26:1 in `Light "
         "(quelbarworksllc)`)"},
        {"links.lyr", 3, 11, Severity::Error, "unresolved link `Theme/Primery` on attribute `Links/Fill`."},
        {"links.lyr", 5, 13, Severity::Error, "cyclic link `First` on attribute `Links/Second`."},
        {"sources.lyr", 6, 17, Severity::Warning,
         "icon `absent` has no file absent.svg in the icon directories"},
        {"sources.lyr", 10, 18, Severity::Warning,
         "image source `media/absent.png` does not exist under the media roots"},
        {"syntax.lyr", 2, 11, Severity::Error, "Found single `<`; did you mean `<<` for inheritance?"},
        {"values.lyr", 3, 23, Severity::Warning,
         "unknown Layout.Direction value `Colum`; did you mean `Column`?"},
        {"values.lyr", 4, 37, Severity::Warning,
         "unknown Layout.Align value `Strech`; did you mean `Stretch`?"},
        {"values.lyr", 6, 17, Severity::Warning,
         "unknown intent `window:clos`; did you mean `window:close`?"},
        {"values.lyr", 7, 27, Severity::Warning, "unknown bind entry `Feild:label`; did you mean `Field:`?"},
    };
    // The first member is the runtime's asset directory, the second the list of applications to
    // check on top of it.
    const CheckReport report = check({framework, {fixtures + "/faults"}});
    std::vector<std::string> actual;
    for (const auto& finding : report.findings)
        actual.push_back(describe(finding));
    std::vector<std::string> wanted;
    for (const auto& e : expected)
        wanted.push_back(
            describe({fixtures + "/faults/styles/" + e.file, e.line, e.column, e.severity, e.message}));
    EXPECT_EQ(actual, wanted);
}

// Having no findings would also be the result if the application were never read. The file count
// rules that out, since it must be one more than for the runtime alone.
TEST(Check, KnownNamesLinkedAttributesAndPresentFilesGiveNothing)
{
    const CheckReport report = check({framework, {fixtures + "/clean"}});
    for (const auto& finding : report.findings)
        ADD_FAILURE() << describe(finding);
    // The application's one style file comes on top of the runtime's files.
    EXPECT_EQ(report.files, check({framework, {}}).files + 1);
}

TEST(Check, ShippedRuntimeAndDemoAreClean)
{
    // The empty list checks the runtime's own styles with no application, and the second adds the
    // demo. A change to the shipped assets that causes even a warning fails here.
    for (const auto& paths :
         {std::vector<std::string>{}, std::vector<std::string>{PELORA_SOURCE_DIR "/assets/demo"}}) {
        const CheckReport report = check({framework, paths});
        for (const auto& finding : report.findings)
            ADD_FAILURE() << describe(finding);
    }
}

// Each finding is reported as its own failure, so a wrong lookup of icons or media shows by name
// which file was not found.
TEST(Check, StyleDirectoryAloneFindsItsApplicationBesideIt)
{
    // Naming "styles" itself finds the icons and media of the same application.
    const CheckReport report = check({framework, {fixtures + "/clean/styles"}});
    for (const auto& finding : report.findings)
        ADD_FAILURE() << describe(finding);
}

TEST(Check, ThemeThatDoesNotParseIsAnErrorWithItsPosition)
{
    TempTree tree;
    // Works on a copy, so the bad themes stand beside good ones without touching the source tree.
    // The copy has to come before the writes, which add files inside it.
    fs::copy(framework, tree.path() / "pelora", fs::copy_options::recursive);
    tree.write("pelora/themes/broken.json", "{\"Broken\": {\n  \"Primary\": #fff\n}}");
    // Valid JSON, but an array where a theme file needs an object, so it must be an error of its
    // own and not be skipped.
    tree.write("pelora/themes/list.json", "[1, 2]");
    const CheckReport report = check({(tree.path() / "pelora").string(), {}});
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(report.findings[0].file, (tree.path() / "pelora/themes/broken.json").string());
    EXPECT_EQ(report.findings[0].line, 2);
    // The second line is two spaces, "Primary" with its quotes in columns 3 to 11, a colon and a
    // space, which puts the # in column 14.
    EXPECT_EQ(report.findings[0].column, 14);
    EXPECT_EQ(report.findings[0].severity, Severity::Error);
    EXPECT_NE(report.findings[0].message.find("theme file does not parse"), std::string::npos);
    EXPECT_EQ(report.findings[1].file, (tree.path() / "pelora/themes/list.json").string());
    EXPECT_EQ(report.findings[1].severity, Severity::Error);
}

// A role that is no colour leaves the theme usable: a warning that names the file and the role.
TEST(Check, ThemeRoleThatIsNoColourIsAWarningAtItsFile)
{
    TempTree tree;
    fs::copy(framework, tree.path() / "pelora", fs::copy_options::recursive);
    tree.write("pelora/themes/odd.json", "{\"Odd\": {\"Foreground\": 12}}");
    const CheckReport report = check({(tree.path() / "pelora").string(), {}});
    ASSERT_EQ(report.findings.size(), 1u);
    // The role itself starts at column 10, but the finding stands at 1:1, for the file as a whole.
    // The message has to name the role for that reason.
    EXPECT_EQ(describe(report.findings[0]), (tree.path() / "pelora/themes/odd.json").string() +
                                                ":1:1: warning: role \"Foreground\" is not a colour");
}

TEST(Check, MissingPlacesAreErrors)
{
    TempTree tree;
    const CheckReport without_framework = check({(tree.path() / "nothing").string(), {}});
    // Exactly one finding: a missing runtime must not set off further reports about everything
    // that depends on it.
    ASSERT_EQ(without_framework.findings.size(), 1u);
    EXPECT_EQ(without_framework.findings[0].severity, Severity::Error);

    const std::string missing = (tree.path() / "no-such-app").string();
    // The runtime is the real one here, so the single finding can only concern the application,
    // and it carries the path as it was given.
    const CheckReport without_app = check({framework, {missing}});
    ASSERT_EQ(without_app.findings.size(), 1u);
    EXPECT_EQ(without_app.findings[0].file, missing);
    EXPECT_EQ(without_app.findings[0].severity, Severity::Error);
}

TEST(Check, ApplicationWithoutMediaDirectorySaysSo)
{
    TempTree tree;
    // Creates app/styles but no media directory. The message then adds the note in parentheses,
    // which the missing image in the faults tree does not get.
    tree.write("app/styles/a.lyr", "A << Pelora/Image:\n    Source: \"x.png\"\n");
    const CheckReport report = check({framework, {(tree.path() / "app").string()}});
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].message, "image source `x.png` does not exist under the media roots (the "
                                          "application has no \"media\" directory)");
}

TEST(Check, NearestNameIsOnlyOfferedForLikelySlips)
{
    const std::vector<std::string_view> names{"Fill", "Font.Size", "Layout.Direction", "Text Color"};
    struct Case {
        const char* name;
        const char* suggestion;
    };
    // An empty suggestion means none is offered. One wrong or missing letter, or only different
    // case, counts as a slip. "Layout.Dir" is six letters short of its neighbour and gets nothing,
    // and an exact match has nothing to correct.
    const Case cases[] = {
        {"Fil", "Fill"},
        {"fill", "Fill"},
        {"Font.Sise", "Font.Size"},
        {"Text Colour", "Text Color"},
        {"Layout.Dir", ""},
        {"Wobble", ""},
        {"Fill", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearest_name(c.name, names), c.suggestion) << c.name;
    // k to s, e to i and an added g make three edits. From an empty string every letter is an
    // insertion.
    EXPECT_EQ(edit_distance("kitten", "sitting"), 3u);
    EXPECT_EQ(edit_distance("", "abc"), 3u);
}

TEST(Check, ContrastRatiosFollowRelativeLuminance)
{
    struct Case {
        const char* a;
        const char* b;
        double ratio;
    };
    // The ratio is (lighter + 0.05) / (darker + 0.05), so white on black gives 1.05 / 0.05 = 21
    // and equal colours give 1. The grey #777777 has a luminance of about 0.184, which gives 4.48,
    // just under the 4.5 the checker asks for.
    const Case cases[] = {
        {"#ff000000", "#ffffffff", 21.0},
        {"#ffffff", "#ffffff", 1.0},
        {"#777777", "#ffffff", 4.48},
        {"#fff", "#000", 21.0},
    };
    for (const auto& c : cases) {
        auto a = parse_color(c.a);
        auto b = parse_color(c.b);
        // Stops before the values are dereferenced, as a colour that did not parse holds none.
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_NEAR(contrast_ratio(*a, *b), c.ratio, 0.01) << c.a << " on " << c.b;
    }
    // Half-transparent white over black is mid grey.
    const Rgba grey = over(*parse_color("#80ffffff"), *parse_color("#ff000000"));
    // In the eight-digit form alpha comes first: 0x80 is 128 of 255, and white at that weight over
    // black leaves the same fraction in each channel.
    EXPECT_NEAR(grey.r, 128.0 / 255.0, 0.001);
    // Colour names, a wrong number of digits and digits that are not hexadecimal all give no
    // value.
    EXPECT_FALSE(parse_color("red"));
    EXPECT_FALSE(parse_color("#12345"));
    EXPECT_FALSE(parse_color("#gggggg"));
}

}  // namespace
}  // namespace Pelora::Check
