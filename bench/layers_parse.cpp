// Lexing, parsing and applying about 10 MB of generated style text, in bytes per second.
#include "layers/apply.h"
#include "layers/flat_syntax.h"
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

// The lexer's own output, the compact list the parser reads.
void BM_Lex(benchmark::State& state)
{
    std::size_t tokens = 0;
    std::size_t token_bytes = 0;
    for (auto _ : state) {
        Layers::Lexer lexer(text());
        const Layers::TokenList list = lexer.take_token_list();
        benchmark::DoNotOptimize(&list);
        state.PauseTiming();
        tokens = list.size();
        token_bytes = list.memory_bytes();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
    state.counters["tokens"] = static_cast<double>(tokens);
    // Memory of one token list (vector and long texts) per byte of input.
    state.counters["token_memory_per_byte"] =
        static_cast<double>(token_bytes) / static_cast<double>(text().size());
}
BENCHMARK(BM_Lex)->Unit(benchmark::kMillisecond);

// The same through tokenize(), which answers a Token record (with its own text) per token.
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

// Lexing and parsing as the engine does, into the parser's compact form.
void BM_LexParse(benchmark::State& state)
{
    for (auto _ : state) {
        Layers::Lexer lexer(text());
        Layers::Parser parser(lexer.take_token_list());
        const Layers::FlatFile file = parser.parse_flat();
        benchmark::DoNotOptimize(file.layers.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_LexParse)->Unit(benchmark::kMillisecond);

// The same into the syntax records (a tree of vectors), for callers that read them.
void BM_LexParseRecords(benchmark::State& state)
{
    for (auto _ : state) {
        Layers::Lexer lexer(text());
        Layers::Parser parser(lexer.take_token_list());
        const Layers::LayerDecl file = parser.parse_file();
        benchmark::DoNotOptimize(file.layers.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_LexParseRecords)->Unit(benchmark::kMillisecond);

void BM_LexParseApply(benchmark::State& state)
{
    for (auto _ : state) {
        auto root = std::make_unique<Layers::LLayer>();
        Layers::Lexer lexer(text());
        Layers::Parser parser(lexer.take_token_list());
        Layers::apply_file(parser.parse_flat(), *root);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_LexParseApply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
