// Lexing, parsing and applying about 10 MB of generated style text, in bytes per second.
#include "layers/apply.h"
#include "layers/lexer.h"
#include "layers/parser.h"
#include "layers/tree.h"

#include "layers_text.h"

#include <benchmark/benchmark.h>

namespace {

const std::string& text()
{
    static const std::string generated = LayersBench::style_text(10 << 20);
    return generated;
}

void BM_Lex(benchmark::State& state)
{
    std::size_t tokens = 0;
    std::size_t token_bytes = 0;
    for (auto _ : state) {
        Layers::Lexer lexer(text());
        const auto list = lexer.take_tokens();
        benchmark::DoNotOptimize(list.data());
        state.PauseTiming();
        tokens = list.size();
        token_bytes = list.capacity() * sizeof(Layers::Token);
        for (const auto& token : list)
            if (token.text.capacity() > 15)
                token_bytes += token.text.capacity() + 1;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
    state.counters["tokens"] = static_cast<double>(tokens);
    // Memory of one token list (vector and long texts) per byte of input.
    state.counters["token_memory_per_byte"] =
        static_cast<double>(token_bytes) / static_cast<double>(text().size());
}
BENCHMARK(BM_Lex)->Unit(benchmark::kMillisecond);

// The same through tokenize(), which keeps the lexer's own list and answers a copy.
void BM_LexCopy(benchmark::State& state)
{
    for (auto _ : state) {
        Layers::Lexer lexer(text());
        const auto list = lexer.tokenize();
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_LexCopy)->Unit(benchmark::kMillisecond);

void BM_LexParse(benchmark::State& state)
{
    for (auto _ : state) {
        Layers::Lexer lexer(text());
        Layers::Parser parser(lexer.take_tokens());
        const Layers::LayerDecl file = parser.parse_file();
        benchmark::DoNotOptimize(file.layers.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_LexParse)->Unit(benchmark::kMillisecond);

void BM_LexParseApply(benchmark::State& state)
{
    for (auto _ : state) {
        auto root = std::make_unique<Layers::LLayer>();
        Layers::Lexer lexer(text());
        Layers::Parser parser(lexer.take_tokens());
        Layers::apply_file(parser.parse_file(), *root);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_LexParseApply)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
