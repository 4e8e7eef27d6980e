// Reading theme documents: the order-keeping DOM parse the loader used before against the
// one-pass outline reader it uses now (bytes per second), on themes with many members, and a
// whole 50 MB theme file through parse_theme_file.
#include "layers/json_outline.h"
#include "layers/theme.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// {"Big": {"role0": "#ff000000", "role1": 1, ...}} with `members` members.
std::string theme_text(std::size_t members)
{
    std::string text = "{\"Big\": {\"_meta\": {\"publisher\": \"bench\"}, ";
    for (std::size_t i = 0; i < members; ++i) {
        text += "\"role" + std::to_string(i) + "\": ";
        text += (i % 2) ? std::to_string(i) : "\"#ff" + std::to_string(100000 + i % 900000) + "\"";
        text += ", ";
    }
    text += "\"Gradient\": [\"0:#101010\", \"1:#202020\"]}}";
    return text;
}

void BM_OrderedDomParse(benchmark::State& state)
{
    const std::string text = theme_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto document = nlohmann::ordered_json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OrderedDomParse)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_OutlineRead(benchmark::State& state)
{
    const std::string text = theme_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto document = Layers::read_json_outline(text, Layers::theme_outline_depth);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OutlineRead)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// About 50 MB: what a hostile file just beyond any limit would cost if it were read.
void BM_ParseThemeFile50MB(benchmark::State& state)
{
    const std::string text = theme_text(2'400'000);
    for (auto _ : state) {
        Layers::Theme theme;
        benchmark::DoNotOptimize(Layers::parse_theme_file(text, theme));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseThemeFile50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest theme file the loader accepts (just under its 8 MB limit): the worst start-up cost
// a hostile theme file can cause.
void BM_ParseThemeFileAtTheLimit(benchmark::State& state)
{
    std::string text = theme_text(330'000);
    while (text.size() > Layers::theme_file_limit)
        text = theme_text(text.size() / 2);
    for (auto _ : state) {
        Layers::Theme theme;
        benchmark::DoNotOptimize(Layers::parse_theme_file(text, theme));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseThemeFileAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
