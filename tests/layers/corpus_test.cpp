/*
 * Replays stored corpus inputs through the fuzz exercise functions as ordinary tests, naming the
 * file whose invariants did not hold.
 */
#include "../../fuzz/layers_exercise.h"

#include <gtest/gtest.h>

#include "support/corpus.h"

namespace {

TEST(LayersFuzzCorpus, StyleInputsKeepEveryInvariant)
{
    const auto files = read_corpus("layers_style");
    // Without a minimum, an empty corpus would pass with nothing checked.
    ASSERT_GE(files.size(), 10u);
    for (const auto& file : files) {
        // Whatever an input makes the code print is swallowed to keep the test log readable.
        testing::internal::CaptureStdout();
        const bool held = LayersFuzz::exercise_style(file.bytes);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(held) << file.name;
    }
}

TEST(LayersFuzzCorpus, ThemeInputsKeepEveryInvariant)
{
    const auto files = read_corpus("layers_theme");
    ASSERT_GE(files.size(), 10u);
    for (const auto& file : files) {
        testing::internal::CaptureStdout();
        const bool held = LayersFuzz::exercise_theme(file.bytes);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(held) << file.name;
    }
}

}  // namespace
