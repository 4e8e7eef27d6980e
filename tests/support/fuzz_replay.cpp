// Replays the committed corpus of one fuzz target (PELORA_FUZZ_TARGET) through the target's own
// entry, so every run of the suite checks the nasty inputs again. A broken invariant aborts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

TEST(PELORA_FUZZ_SUITE, EveryInputIsHandled)
{
    if (LLVMFuzzerInitialize) {
        static int argc = 1;
        static char name[] = PELORA_FUZZ_TARGET;
        static char* argv_storage[] = {name, nullptr};
        static char** argv = argv_storage;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const auto corpus = read_corpus(PELORA_FUZZ_TARGET);
    EXPECT_FALSE(corpus.empty());
    for (const CorpusFile& file : corpus) {
        SCOPED_TRACE(file.name);
        const std::string& input = file.bytes;
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
                  0);
    }
}

}  // namespace
