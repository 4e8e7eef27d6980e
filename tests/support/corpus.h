#pragma once
// The committed seed inputs of one fuzz target, read for replay by the normal test suites.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct CorpusFile {
    std::string name;
    std::string bytes;
};

// Every regular file of fuzz/corpus/<target>, in name order; empty when the folder is missing.
inline std::vector<CorpusFile> read_corpus(const std::string& target)
{
    std::vector<CorpusFile> files;
    const std::filesystem::path dir = std::filesystem::path(PELORA_FUZZ_CORPUS) / target;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    std::sort(files.begin(), files.end(),
              [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    return files;
}
