/*
 * Checks how numbers in SVG text are read, split into lists, taken as durations and written back.
 * The reader and the formatter are compared with the C library as well as with fixed values, which
 * works because the process normally runs in the C locale. The last test repeats the work under a
 * decimal comma, both in the C library and in the global C++ locale, and carries it through to
 * rendered animation frames. Its fixture must restore both locales, or later comparisons would go
 * wrong.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <locale>
#include <string>

#include "svg/document.h"
#include "svg/numbers.h"
#include "svg/timing.h"

namespace Pelora {
namespace {

TEST(ReadNumber, FollowsStrtodInTheCLocale)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The field used counts the characters consumed, leading white space included, and 0 means no
    // number was found. In "  -3.5e2x" two spaces and six characters of number make 8.
    struct Case {
        const char* text;
        std::size_t used;
        double value;
    };
    // An incomplete tail is given back: "1e+" uses just the 1, and "0x" just the 0. Values out of
    // range become infinity or zero but are consumed whole, even when the exponent itself is too
    // long for an integer.
    const Case cases[] = {
        {"12", 2, 12},
        {"  -3.5e2x", 8, -350},
        {"+7", 2, 7},
        {".5", 2, 0.5},
        {"5.", 2, 5},
        {"1e", 1, 1},
        {"1e+", 1, 1},
        {"0x1A", 4, 26},
        {"0x", 1, 0},
        {"-0x10", 5, -16},
        {"inf", 3, inf},
        {"-Infinity", 9, -inf},
        {"1e999", 5, inf},
        {"-1e999", 6, -inf},
        {"1e-999", 6, 0},
        {"abc", 0, 0},
        {"--5", 0, 0},
        {"+-5", 0, 0},
        {"- 5", 0, 0},
        {"", 0, 0},
        {"90deg", 2, 90},
        {"1e99999999999999999999999", 25, inf},
        {"1e-99999999999999999999", 23, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -42, so a result that was never written cannot pass.
        double value = -42;
        EXPECT_EQ(read_number(c.text, value), c.used);
        if (c.used > 0)
            EXPECT_EQ(value, c.value);
        // The C library agrees wherever it is in the C locale, which the test process is.
        char* end = nullptr;
        const double expected = std::strtod(c.text, &end);
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used);
        if (c.used > 0)
            EXPECT_EQ(value, expected);
    }
    // Kept out of the table because NaN is not equal to itself and EXPECT_EQ would fail.
    double value = 0;
    EXPECT_EQ(read_number("nan", value), 3u);
    EXPECT_TRUE(std::isnan(value));
}

TEST(ParseNumbers, SkipsEverySeparator)
{
    EXPECT_EQ(parse_numbers("rotate(90deg, 5px 6)"), (std::vector<double>{90, 5, 6}));
    // A minus sign starts a new number even without a separator, so "-4-5" gives -4 and -5.
    EXPECT_EQ(parse_numbers("1,2;3 -4-5"), (std::vector<double>{1, 2, 3, -4, -5}));
    EXPECT_EQ(parse_numbers("50% 50%"), (std::vector<double>{50, 50}));
    EXPECT_TRUE(parse_numbers("none").empty());
    EXPECT_TRUE(parse_numbers("").empty());
    // Long runs of white space before a non-number stay linear and yield nothing.
    EXPECT_EQ(parse_numbers(std::string(1'000'000, ' ') + "x 3"), (std::vector<double>{3}));
}

TEST(SplitTrimmed, DropsEmptyPiecesAndTrims)
{
    EXPECT_EQ(split_trimmed(" 0 12 12 ;\t360 12 12;; ", ';'),
              (std::vector<std::string>{"0 12 12", "360 12 12"}));
    EXPECT_TRUE(split_trimmed(" ; ;", ';').empty());
    EXPECT_EQ(split_trimmed("a", ';'), (std::vector<std::string>{"a"}));
}

TEST(ParseDuration, UnitsAndBareNumbers)
{
    // Results are in milliseconds. An unknown unit is ignored and the number taken as it stands,
    // so "2min" gives 2; a unit without a number gives 0.
    const std::pair<const char*, double> cases[] = {
        {"500ms", 500}, {"0.5s", 500}, {"250", 250}, {"2", 2},    {" 1.5s\n", 1500}, {"s", 0},
        {"ms", 0},      {"", 0},       {"abc", 0},   {"2min", 2}, {"3ms ", 3},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_duration(text), expected) << text;
}

TEST(FormatNumber, MatchesPrintfSixSignificantDigits)
{
    // Several values sit at the borders where %g changes notation: 100000 and 0.0001 stay plain,
    // while 1e6 and 1e-5 are written with an exponent.
    const double values[] = {0,
                             -0.0,
                             1,
                             0.1,
                             6.123233995736766e-17,
                             123456789,
                             1e21,
                             100000,
                             1e6,
                             -2.5,
                             1e-5,
                             0.0001,
                             123.4565,
                             2.5e-310,
                             1e308,
                             0.5,
                             12.75,
                             359.99,
                             1.0 / 3,
                             -1.0 / 7e9,
                             std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.6g", v);
        EXPECT_EQ(format_number(v), expected);
    }
    // Compared with fixed text, since printf may put a sign before nan.
    EXPECT_EQ(format_number(std::nan("")), "nan");
}

// A locale whose decimal separator is a comma must not change what is read or written.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a null name setlocale just reports the current locale. The text is copied at once
        // because a later call may overwrite it.
        previous_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
            // A locale that loads is accepted only if its decimal separator really is a comma.
            if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
                active_ = true;
                break;
            }
        }
        if (!active_ && build_locale()) {
            active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") && std::localeconv()->decimal_point[0] == ',';
        }
        // The locale takes ownership of the facet. From here new streams write a decimal comma,
        // whether or not a C locale was found.
        std::locale::global(std::locale(std::locale::classic(), new Comma));
    }

    void TearDown() override
    {
        // This must come first: making the classic locale global also sets the C library's locale
        // to "C", which would overwrite the restored one.
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, previous_.c_str());
    }

    // Machines without a comma locale get one built into a temporary directory.
    static bool build_locale()
    {
        const auto dir = std::filesystem::temp_directory_path() / "pelora-svg-locales";
        const auto target = dir / "de_DE.UTF-8";
        // The directory is kept between runs, so the locale is compiled once and then reused.
        if (!std::filesystem::exists(target)) {
            std::filesystem::create_directories(dir);
            const std::string command =
                "localedef -i de_DE -f UTF-8 '" + target.string() + "' >/dev/null 2>&1";
            // localedef can return nonzero after mere warnings, so what counts is whether the
            // locale was written.
            if (std::system(command.c_str()) != 0 && !std::filesystem::exists(target))
                return false;
        }
        // glibc looks for locales under LOCPATH, so it has to be set before the caller tries
        // setlocale again.
        setenv("LOCPATH", dir.c_str(), 1);
        return true;
    }

    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };

    std::string previous_;
    bool active_ = false;
};

TEST_F(CommaLocale, NumbersStayWithPoints)
{
    if (!active_)
        GTEST_SKIP() << "no locale with a decimal comma can be made on this machine";
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 0.5);
    ASSERT_STREQ(check, "0,5");  // the C library really is in the comma locale now

    EXPECT_EQ(format_number(0.5), "0.5");
    // Read with a decimal comma this text could split differently, so the comma must stay a
    // separator.
    EXPECT_EQ(parse_numbers("1.5,2.25"), (std::vector<double>{1.5, 2.25}));
    EXPECT_EQ(parse_duration("0.25s"), 250);
    const AnimatedSvg svg(
        R"(<svg><rect width="4"><animate attributeName="width" from="1.5" to="2.5" dur="1s"/>)"
        R"(</rect></svg>)");
    // A quarter of the way from 1.5 to 2.5 is 1.75, and the animate element is gone from the
    // output.
    EXPECT_EQ(svg.render_at(250), R"(<svg><rect width="1.75"></rect></svg>)");
    const AnimatedSvg turn(
        R"(<svg><g><animateTransform type="rotate" from="0" to="90" dur="1s"/></g></svg>)");
    // At 2000 ms the one second turn is over and rests at 90 degrees. The cosine comes out as
    // 6.12323e-17 and not 0, which also tests the exponent form.
    EXPECT_EQ(turn.render_at(2000),
              R"~(<svg><g transform="matrix(6.12323e-17,1,-1,6.12323e-17,0,0)"></g></svg>)~");
}

}  // namespace
}  // namespace Pelora
