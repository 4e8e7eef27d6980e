// compute_style on a realistic layer: about 30 attributes over a base chain of three, two active
// states; nanoseconds per call.
#include "layers/engine.h"
#include "layers/style.h"

#include <benchmark/benchmark.h>

namespace {

// Times the style calls alone: each benchmark loads this text into an engine of its own, resolves
// the links and looks up Button once, before its loop starts. The text refers to other layers by
// name, as in "Button << Control" and "Theme/Primary". Each pass then computes a new style from
// the same layer and state list, so the passes do equal work.
const char* const style_text = R"(Theme:
    Primary: #36393f
    Foreground: #e3e3e3
Box:
    Fill: Theme/Primary @Checked: #2f3136
    Opacity: 1
    Visible: 1
    Layout.
        Direction: "column"
        Align: "start"
        Spacing: 4
    Corner Radii.(Top, Bottom) (Left, Right): 6
    Border:
        Fill: #202225
        Thickness: 1
Control << Box:
    Text Color: Theme/Foreground @Disabled: #777
    Font.
        Family: "Sans"
        Size: 14
        Weight: 400 @Checked: 600
    Margins.(Left, Top, Right, Bottom): 4
    Padding.(Left, Right): 8
    Padding.(Top, Bottom): 4
Button << Control:
    Fill: #40444b @Hover: #4f545c @Hover & Checked: #5865f2
    Size.
        Width: 120 @Narrow: 80
        Height: 32
        Max Width: 400
    Transform.Offset X: 0
    Intent: "submit"
    Text: "Press"
    Placeholder: "none"
    Tag: "button"
    Bind: "Field:label"
    Layout.Grow: 1
    Layout.Shrink: 0
)";

void BM_ComputeStyle(benchmark::State& state)
{
    Layers::Engine engine;
    engine.load_text("bench.lyr", style_text, "");
    engine.resolve_links();
    const Layers::LLayer* button = engine.find_layer("Button");
    // With both states active, Button's Fill meets both of its conditions, "@Hover" and "@Hover &
    // Checked", so the call has competing values to weigh.
    const std::vector<std::string> states{"Checked", "Hover"};
    for (auto _ : state) {
        Layers::ComputedStyle style = Layers::compute_style(button, states);
        benchmark::DoNotOptimize(style);
    }
}
BENCHMARK(BM_ComputeStyle);

void BM_ComputeAndScaleForMobile(benchmark::State& state)
{
    Layers::Engine engine;
    engine.load_text("bench.lyr", style_text, "");
    engine.resolve_links();
    const Layers::LLayer* button = engine.find_layer("Button");
    // No condition in the text names Mobile, so of these two states only Checked can select a
    // value.
    const std::vector<std::string> states{"Checked", "Mobile"};
    for (auto _ : state) {
        Layers::ComputedStyle style = Layers::compute_style(button, states);
        // The measured time includes compute_style: a fresh style per pass keeps the factors from
        // piling up on one already scaled.
        Layers::scale_for_mobile(style, button, states, false, 1.5, 1.25, 1.25);
        benchmark::DoNotOptimize(style);
    }
}
BENCHMARK(BM_ComputeAndScaleForMobile);

}  // namespace

BENCHMARK_MAIN();
