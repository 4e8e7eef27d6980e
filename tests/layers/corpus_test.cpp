#include "../../fuzz/layers_exercise.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::filesystem::path> corpus(const char* name)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PELORA_FUZZ_CORPUS) + "/" + name))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LayersFuzzCorpus, StyleInputsKeepEveryInvariant)
{
    const auto files = corpus("layers_style");
    ASSERT_GE(files.size(), 10u);
    for (const auto& file : files) {
        testing::internal::CaptureStdout();
        const bool held = LayersFuzz::exercise_style(contents(file));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(held) << file;
    }
}

TEST(LayersFuzzCorpus, ThemeInputsKeepEveryInvariant)
{
    const auto files = corpus("layers_theme");
    ASSERT_GE(files.size(), 10u);
    for (const auto& file : files) {
        testing::internal::CaptureStdout();
        const bool held = LayersFuzz::exercise_theme(contents(file));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(held) << file;
    }
}

} // namespace
