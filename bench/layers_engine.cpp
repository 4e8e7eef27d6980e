// Loading a directory of style files end to end (bytes per second), a long inheritance chain and
// one very large style file (time and memory per load), a list of declared cards built from shared
// bases (cards per second and heap per card), and reading values under states through a five-deep
// base chain with a dozen state children (time per call, warm cache).
#include "layers/engine.h"
#include "layers/resolve.h"
#include "layers/style.h"

#include "layers_text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct StyleDirectory {
    fs::path path;
    std::size_t bytes = 0;

    StyleDirectory()
    {
        path = fs::temp_directory_path() / ("layers-bench-" + std::to_string(::getpid()));
        fs::create_directories(path / "widgets");
        std::ofstream(path / "theme.lyr") << LayersBench::preamble();
        bytes += LayersBench::preamble().size();
        for (int page = 0; page < 100; ++page) {
            const std::string text = LayersBench::page_block(page, 40);
            std::ofstream(path / "widgets" / ("page" + std::to_string(page) + ".lyr")) << text;
            bytes += text.size();
        }
    }
    ~StyleDirectory() { fs::remove_all(path); }
};

void BM_LoadDirectory(benchmark::State& state)
{
    static const StyleDirectory directory;
    for (auto _ : state) {
        auto engine = std::make_unique<Layers::Engine>();
        engine->load_directory(directory.path.string(), "");
        engine->resolve_links();
        benchmark::DoNotOptimize(engine.get());
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * directory.bytes));
}
BENCHMARK(BM_LoadDirectory)->Unit(benchmark::kMillisecond);

// Resident memory of the process in MiB ("VmRSS" or, for the peak, "VmHWM").
double resident_mib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            std::istringstream fields(line.substr(std::string(field).size() + 1));
            double kib = 0;
            fields >> kib;
            return kib / 1024.0;
        }
    }
    return 0;
}

// L0, then L<i> << L<i-1>, each with a value and one state of its own.
std::string chain_text(int links)
{
    std::string text = "L0:\n  Fill: 1 @S0: 2\n";
    for (int i = 1; i < links; ++i) {
        const std::string n = std::to_string(i);
        text += "L" + n + " << L" + std::to_string(i - 1) + ":\n  Fill: 1 @S" + n + ": 2\n";
    }
    return text;
}

void BM_LoadInheritanceChain(benchmark::State& state)
{
    const std::string text = chain_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto engine = std::make_unique<Layers::Engine>();
        engine->load_text("chain.lyr", text, "");
        engine->resolve_links();
        benchmark::DoNotOptimize(engine.get());
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadInheritanceChain)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

std::size_t count_layers(const Layers::LLayer& layer)
{
    std::size_t count = 1;
    for (const Layers::LLayer* child : layer.child_layers())
        count += count_layers(*child);
    return count;
}

// Time and resident memory of loading the large file; "rss_MiB" is what the loaded tree keeps.
void BM_LoadLargeFile(benchmark::State& state)
{
    // About 28.7 MB of widget pages: some 200,000 layers.
    const std::string text = LayersBench::style_text(static_cast<std::size_t>(state.range(0)));
    double kept = 0;
    double layers = 0;
    for (auto _ : state) {
        const double before = resident_mib("VmRSS:");
        auto engine = std::make_unique<Layers::Engine>();
        engine->load_text("large.lyr", text, "");
        engine->resolve_links();
        benchmark::DoNotOptimize(engine.get());
        state.PauseTiming();
        kept = resident_mib("VmRSS:") - before;
        layers = static_cast<double>(count_layers(engine->root()));
        engine.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["layers"] = layers;
    state.counters["rss_MiB"] = kept;
    state.counters["peak_MiB"] = resident_mib("VmHWM:");
}
BENCHMARK(BM_LoadLargeFile)->Arg(28700000)->Iterations(1)->Unit(benchmark::kMillisecond);

// L5 << L4 << ... << L0; L0 declares Fill and Text with twelve state values, L5 one of its own.
Layers::Engine& chain_engine()
{
    static Layers::Engine engine;
    static bool loaded = false;
    if (!loaded) {
        std::string text =
            "L0:\n  Fill: 1 @A: 2 @B: 3 @C: 4 @A & B: 5 @A & C: 6 @B & C: 7 @A & B & C: 8 @D: 9 "
            "@D & A: 10 @E: 11 @E & D: 12 @F: 13\n  Text: \"t\" @A: \"a\" @B: \"b\" @C: \"c\" "
            "@A & B: \"ab\" @D: \"d\" @E: \"e\" @F: \"f\" @A & F: \"af\" @B & F: \"bf\" @C & F: \"cf\" "
            "@D & F: \"df\" @E & F: \"ef\"\n";
        for (int i = 1; i <= 5; ++i)
            text += "L" + std::to_string(i) + " << L" + std::to_string(i - 1) + "\n";
        text += "L5:\n  Fill: 0 @Z: 14\n";
        engine.load_text("chain.lyr", text, "");
        engine.resolve_links();
        loaded = true;
    }
    return engine;
}

void BM_NumberUnder(benchmark::State& state)
{
    const Layers::LAttribute& fill = *chain_engine().find_layer("L5")->find_attribute("Fill");
    const std::vector<std::string> active{"A", "C", "Checked"};
    for (auto _ : state)
        benchmark::DoNotOptimize(Layers::number_under(fill, active));
}
BENCHMARK(BM_NumberUnder);

void BM_TextUnder(benchmark::State& state)
{
    const Layers::LAttribute& text = *chain_engine().find_layer("L5")->find_attribute("Text");
    const std::vector<std::string> active{"B", "F"};
    for (auto _ : state)
        benchmark::DoNotOptimize(Layers::text_under(text, active));
}
BENCHMARK(BM_TextUnder);

// The peer interface's list: N cards declared one by one, each made of shared base layers (a
// card, a square, two texts, a check box with a border), as a hand-written interface holds them.
std::string declared_cards_text(int count)
{
    std::string text = R"(Theme:
    Foreground: #ffe3e3e3
    Secondary: #ff2f3136
Detail
Text:
    Font.Size: 14
    Text Color: Theme/Foreground
Dim << Text:
    Font.Size: 12
    Text Color: #ffa3a6aa
Item:
    Fill: Theme/Secondary
    Corner Radii.(Top, Bottom) (Left, Right): 6
    Size.Height: 56
    Padding.(Left, Right): 12
    Layout.Direction: "Row"
    Layout.Spacing: 12
    Layout.Justify: "Start"
    Border << Detail:
        Fill: #ff40444b
        Thickness: 1
Square:
    Corner Radii.(Top, Bottom) (Left, Right): 6
    Size.(Width, Height): 32
Check:
    Corner Radii.(Top, Bottom) (Left, Right): 4
    Size.(Width, Height): 18
    Fill: #202225 @Checked: #5865f2
    Border << Detail:
        Fill: #ff72767d
        Thickness: 2
App:
    List:
        Layout.Scroll: "Vertical"
)";
    const char* colors[] = {"#ff5865f2", "#ff3ba55d", "#fffaa61a", "#ffed4245", "#ffeb459e", "#ff00b0f4"};
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        text += "        Item-" + n +
                " << Item:\n            Square << Square:\n                Fill: " + colors[i % 6] +
                "\n            Texts:\n                Layout.Justify: \"Center\"\n                "
                "Layout.Align: \"Start\"\n                Title << Text:\n                    Text: \"Item " +
                n + "\"\n                Sub << Dim:\n                    Text: \"Subtitle for item " + n +
                "\"\n            Fill Space:\n                Layout.Grow: 1\n            Check << Check\n";
    }
    return text;
}

void compute_every_style(const Layers::LLayer& layer, const std::vector<std::string>& states, double& sink)
{
    for (const Layers::LLayer* child : layer.child_layers()) {
        const Layers::ComputedStyle style = Layers::compute_style(child, states);
        sink += style.height + static_cast<double>(style.fill.size());
        compute_every_style(*child, states, sink);
    }
}

// Loading the cards and reading every layer's style once, as the first render does; reports the
// heap the tree keeps per card, readers' lookups included.
void BM_LoadDeclaredCards(benchmark::State& state)
{
    const int cards = static_cast<int>(state.range(0));
    const std::string text = declared_cards_text(cards);
    const std::vector<std::string> states{"Medium"};
    double per_card = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto engine = std::make_unique<Layers::Engine>();
        engine->load_text("cards.lyr", text, "");
        engine->resolve_links();
        double sink = 0;
        compute_every_style(engine->root(), states, sink);
        benchmark::DoNotOptimize(sink);
        state.PauseTiming();
        per_card = static_cast<double>(mallinfo2().uordblks - before) / cards;
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_card"] = per_card;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * cards);
}
BENCHMARK(BM_LoadDeclaredCards)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
