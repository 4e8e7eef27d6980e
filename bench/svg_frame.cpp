// Frame rewriting of typical animated icons: an icon redraws every 16 ms, so a frame's cost is what
// a user pays per animated icon on screen.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "svg/document.h"

namespace {

std::string fixture(const char* name)
{
    std::ifstream file(std::string(PELORA_FIXTURES) + "/svg/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void construct(benchmark::State& state, const char* name)
{
    const std::string source = fixture(name);
    for (auto _ : state) {
        Pelora::AnimatedSvg svg(source);
        benchmark::DoNotOptimize(svg.is_animated());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void frame(benchmark::State& state, const char* name)
{
    const Pelora::AnimatedSvg svg(fixture(name));
    if (!svg.is_animated())
        state.SkipWithError("fixture is not animated");
    double t = 0;
    for (auto _ : state) {
        std::string text = svg.render_at(t);
        benchmark::DoNotOptimize(text.data());
        t += 16;
    }
    // The time column is the cost of one frame; frames per second follow from it.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel("one frame");
}

BENCHMARK_CAPTURE(construct, smil_spinner, "spinner_smil.svg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(construct, css_keyframes, "spinner_css.svg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, smil_spinner, "spinner_smil.svg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, css_keyframes, "spinner_css.svg")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
