// Replays the fuzz corpus of the SVG importers through the fuzz entry itself on every run.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(SvgImportCorpus, EveryInputIsHandled)
{
    const auto corpus = read_corpus("svg_import");
    EXPECT_GT(corpus.size(), 10u);
    for (const CorpusFile& file : corpus) {
        SCOPED_TRACE(file.name);
        const std::string& input = file.bytes;
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
                  0);
    }
}

}  // namespace
