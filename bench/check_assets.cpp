// pelora-check over the demo's whole asset tree with the runtime's own: every style file lexed,
// parsed, loaded and walked, every theme read, and the interface evaluated once per theme for
// the contrast check. Reported per run and as style files per second.

#include <benchmark/benchmark.h>

#include "check/checker.h"

namespace {

void BM_CheckDemoAssets(benchmark::State& state)
{
    const Pelora::Check::CheckRequest request{PELORA_SOURCE_DIR "/assets/pelora",
                                              {PELORA_SOURCE_DIR "/assets/demo"}};
    std::size_t files = 0;
    for (auto _ : state) {
        const Pelora::Check::CheckReport report = Pelora::Check::check(request);
        files = report.files;
        benchmark::DoNotOptimize(report.findings.data());
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(files) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CheckDemoAssets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
