// Replays the fuzz corpus of the manifest parser and the version comparison on every run.
#include <gtest/gtest.h>

#include <string>

#include "support/corpus.h"

#include "updates/manifest.h"
#include "updates/version.h"

namespace Pelora {
namespace {

int sign(int value)
{
    // Reduces a comparison result to -1, 0 or 1 (7 gives 1 - 0, -3 gives 0 - 1), so two results
    // can be compared without relying on their magnitude.
    return (value > 0) - (value < 0);
}

TEST(ManifestCorpus, EveryInputIsHandled)
{
    const auto corpus = read_corpus("updates_manifest");
    // With no files the loop would pass without testing anything, so an empty corpus fails here.
    EXPECT_FALSE(corpus.empty());
    for (const CorpusFile& file : corpus) {
        SCOPED_TRACE(file.name);
        const std::string& input = file.bytes;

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

        // The bytes before the first newline become one version and the rest the other; without a
        // newline, npos makes substr take the whole input and b is empty.
        const auto newline = input.find('\n');
        const std::string a = input.substr(0, newline);
        const std::string b = newline == std::string::npos ? std::string{} : input.substr(newline + 1);
        EXPECT_EQ(compare_versions(a, a), 0);
        EXPECT_EQ(sign(compare_versions(a, b)), -sign(compare_versions(b, a)));
    }
}

}  // namespace
}  // namespace Pelora
