#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updates/version.h"

namespace Pelora {
namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Every pair of the chain must be ordered as the chain says, whichever side comes first.
TEST(CompareVersions, PreReleaseChainIsStrictlyAscending)
{
    const std::vector<std::string> chain = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                            "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                            "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                                            "1.1.0",       "2.0.0",         "10.0.0"};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(compare_versions(chain[i], chain[i]), 0) << chain[i];
        for (std::size_t j = i + 1; j < chain.size(); ++j) {
            EXPECT_LT(compare_versions(chain[i], chain[j]), 0) << chain[i] << " < " << chain[j];
            EXPECT_GT(compare_versions(chain[j], chain[i]), 0) << chain[j] << " > " << chain[i];
        }
    }
}

struct Case {
    const char* a;
    const char* b;
    int expected;  // sign of compare_versions(a, b)
};

TEST(CompareVersions, LenientForms)
{
    const Case cases[] = {
        {"1.2.0", "1.2", 0},
        {"v2.0.0", "2.0.0", 0},
        {"V2.0.0", "v2.0.0", 0},
        {"vv2.0.0", "2.0.0", -1},  // only one "v" is removed; "v2" is not a number
        {"1.0.0+build5", "1.0.0", 0},
        {"1.0.0-rc.1+build.7", "1.0.0-rc.1", 0},
        {"1.0.0+build-5", "1.0.0", 0},  // the dash inside build metadata is no pre-release
        {"1.x.0", "1.0.0", 0},
        {"1..1", "1.0.1", 0},
        {"1.0.", "1.0.0", 0},
        {"1.01", "1.1", 0},
        {"1.10", "1.9", 1},
        {"", "0", 0},
        {"v", "0.0.0", 0},
        {"-", "0", 0},
        {"0.0.1", "", 1},
        {"1.0.0-", "1.0.0", 0},  // nothing after the dash: no pre-release
        {"1.0.0-0", "1.0.0-00", 0},
        {"1.0.0-alpha", "1.0.0-Alpha", 1},  // identifiers compare bytewise
        {"1.0.0-1", "1.0.0-a", -1},         // numeric identifiers are older
        {"1.0.0-a.", "1.0.0-a", 1},         // an empty identifier still counts
        {"1.0.0-\xff", "1.0.0-a", 1},       // bytes compare unsigned
        {"2.0.0", "10.0.0", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(compare_versions(c.a, c.b)), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(sign(compare_versions(c.b, c.a)), -c.expected) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

TEST(CompareVersions, NumbersBeyondAnyIntegerTypeCompareExactly)
{
    const std::string huge = "1" + std::string(400, '0');
    const std::string huger = "2" + std::string(400, '0');
    EXPECT_LT(compare_versions(huge, huger), 0);
    EXPECT_GT(compare_versions(huge + ".0", "99999999999999999999999"), 0);
    EXPECT_EQ(compare_versions("000" + huge, huge), 0);
    EXPECT_LT(compare_versions("1.0.0-" + huge, "1.0.0-" + huger), 0);
    EXPECT_EQ(compare_versions("18446744073709551616", "18446744073709551616.0"), 0);
}

TEST(CompareVersions, TenThousandPieces)
{
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += "1.";
    std::string more = many + "2";
    many += "1";
    EXPECT_LT(compare_versions(many, more), 0);
    EXPECT_GT(compare_versions("1.0.0-" + more, "1.0.0-" + many), 0);
    EXPECT_EQ(compare_versions(many, many), 0);
}

}  // namespace
}  // namespace Pelora
