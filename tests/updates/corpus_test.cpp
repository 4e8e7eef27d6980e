// Replays the fuzz corpus of the manifest parser and the version comparison on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "updates/manifest.h"
#include "updates/version.h"

namespace Pelora {
namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(ManifestCorpus, EveryInputIsHandled)
{
    const std::filesystem::path dir = std::filesystem::path(PELORA_FUZZ_CORPUS) / "updates_manifest";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

        UpdateResult result;
        if (parse_manifest(input, "windows-x86_64", result)) {
            EXPECT_FALSE(result.version.empty());
            EXPECT_TRUE(result.error.empty());
            EXPECT_TRUE(result.notes_url.empty() || is_web_url(result.notes_url)) << result.notes_url;
            EXPECT_TRUE(result.download_url.empty() || is_web_url(result.download_url))
                << result.download_url;
        } else {
            EXPECT_FALSE(result.error.empty());
        }

        const auto newline = input.find('\n');
        const std::string a = input.substr(0, newline);
        const std::string b = newline == std::string::npos ? std::string{} : input.substr(newline + 1);
        EXPECT_EQ(compare_versions(a, a), 0);
        EXPECT_EQ(sign(compare_versions(a, b)), -sign(compare_versions(b, a)));
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace Pelora
