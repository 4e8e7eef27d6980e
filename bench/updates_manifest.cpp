// Parsing update manifests (bytes per second): a 50 MB manifest with a million platform entries
// and a 1 MB one with 80,000 top-level members, the shape that used to freeze the window, also
// through the order-keeping DOM parse used before.
#include "updates/manifest.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

std::string manifest_with_platforms(std::size_t entries)
{
    std::string text = R"({"version": "9.9.9", "download_page": "https://example.org/", "platforms": {)";
    for (std::size_t i = 0; i < entries; ++i)
        text +=
            "\"p" + std::to_string(i) + "\": {\"url\": \"https://example.org/" + std::to_string(i) + "\"}, ";
    text += R"("linux-x86_64": {"url": "https://example.org/linux"}}})";
    return text;
}

std::string manifest_with_members(std::size_t members)
{
    std::string text = "{";
    for (std::size_t i = 0; i < members; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    text += R"("version": "9.9.9"})";
    return text;
}

void run(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        Pelora::UpdateResult result;
        benchmark::DoNotOptimize(Pelora::parse_manifest(text, "linux-x86_64", result));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_Manifest50MB(benchmark::State& state)
{
    static const std::string text = manifest_with_platforms(1'000'000);
    run(state, text);
}
BENCHMARK(BM_Manifest50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Manifest80kMembers(benchmark::State& state)
{
    static const std::string text = manifest_with_members(80'000);
    run(state, text);
}
BENCHMARK(BM_Manifest80kMembers)->Unit(benchmark::kMillisecond);

// The order-keeping DOM parse manifests went through before, on the same 80,000-member text.
void BM_OrderedDom80kMembers(benchmark::State& state)
{
    static const std::string text = manifest_with_members(80'000);
    for (auto _ : state) {
        auto document = nlohmann::ordered_json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OrderedDom80kMembers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
