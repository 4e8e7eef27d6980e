// Renders per second of a list-bound layer: build the whole tree and compare it with the last one.
// Each item template holds six nodes with states, bindings and theme links.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "list_cards.h"
#include "model/app.h"

namespace {

constexpr const char* card_style = R"(App << Pelora/Box:
    Header << Pelora/Text:
        Text: "Cards"
    Cards << Pelora/Box:
        Layout.Scroll: "vertical"
        Bind: "List:cards"
        Card << Pelora/Box:
            Fill: #202020 @First: #303030 @Last: #404040 @Done: #505050
            Corner Radii.(Top, Bottom) (Left, Right): 8
            Padding.(Left, Top, Right, Bottom): 6
            Bind: "State:Done:done"
            Title << Pelora/Text:
                Bind: "Field:title"
                Font.Size: 14 @Done: 12
            Subtitle << Pelora/Text:
                Bind: "Field:subtitle"
                Text Color: Theme/Foreground
            Row << Pelora/Box:
                Layout.Direction: "row"
                Badge << Pelora/Text:
                    Bind: "Field:badge"
                Action << Pelora/Button:
                    Intent: "list:open"
                    Fill: Theme/Primary @Done: Theme/Secondary
)";

// Changes the title of the card at `index` back and forth, one render per iteration.
void flip_title(benchmark::State& state, Pelora::PApp& app, std::size_t index)
{
    auto& title = app.lists["cards"][index].fields["title"];
    const std::string original = title;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        title = flip ? "Changed" : original;
        auto patches = app.render();
        if (patches.size() != 1)
            state.SkipWithError("one changed item must give one patch");
        benchmark::DoNotOptimize(patches);
    }
}

struct CardApp {
    explicit CardApp(int count)
    {
        dir = std::filesystem::temp_directory_path() / ("pelora-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "app.lyr") << card_style;
        const std::string framework = std::string(PELORA_FIXTURES) + "/model/framework";
        app.load(framework + "/themes", framework + "/styles", "", {dir.string()});
        app.root = "App";
        app.set_list("cards", card_entries(count));
        app.render();
    }
    ~CardApp() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    Pelora::PApp app;
};

std::size_t count_nodes(const Pelora::RenderNode& node)
{
    std::size_t total = 1;
    for (const auto& child : node.children)
        total += count_nodes(child);
    return total;
}

void report(benchmark::State& state, const CardApp& cards)
{
    const auto nodes = static_cast<double>(count_nodes(*cards.app.last_tree));
    state.counters["nodes"] = nodes;
    state.counters["nodes/s"] = benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["renders/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RenderUnchanged(benchmark::State& state)
{
    CardApp cards(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto patches = cards.app.render();
        if (!patches.empty())
            state.SkipWithError("an unchanged model produced patches");
        benchmark::DoNotOptimize(patches);
    }
    report(state, cards);
}

// Loads the view benchmark's cards (its framework and list fixture) with `count` entries.
void load_view_cards(Pelora::PApp& app, int count)
{
    const std::string fixtures = std::string(PELORA_FIXTURES) + "/desktop/";
    app.load(fixtures + "framework/themes", fixtures + "framework/styles", "Test", {fixtures + "list"});
    app.root = "App";
    app.set_list("cards", card_entries(count));
}

// The view benchmark's cards (its framework and list fixture), one title changed per render.
void BM_RenderOneViewCardChanged(benchmark::State& state)
{
    Pelora::PApp app;
    load_view_cards(app, static_cast<int>(state.range(0)));
    app.render();
    flip_title(state, app, 2);
}

// The same cards, one title changed right after the first render: what a user's first click on
// a freshly opened list costs the model. Each iteration starts from a first render of its own
// (not timed), since the change leaves what later changes reuse. `sized`: the window reports its
// content height in between, as a shown window does (no card reads it). `evict`: a buffer
// written over in between, leaving the caches as cold as the view process leaves them.
void first_view_card_change(benchmark::State& state, bool sized, std::vector<char>* evict)
{
    Pelora::PApp app;
    load_view_cards(app, static_cast<int>(state.range(0)));
    auto& title = app.lists["cards"][2].fields["title"];
    const std::string original = title;
    for (auto _ : state) {
        state.PauseTiming();
        title = original;
        app.last_tree.reset();
        app.content_height = 0;
        if (app.render().size() != 1)
            state.SkipWithError("the first render must give one insert");
        if (sized && app.set_viewport_height(700))
            state.SkipWithError("no card has a viewport height");
        title = "Changed";
        if (evict) {
            for (std::size_t i = 0; i < evict->size(); i += 64)
                (*evict)[i] = static_cast<char>((*evict)[i] + 1);
            benchmark::ClobberMemory();
        }
        state.ResumeTiming();
        auto patches = app.render();
        if (patches.size() != 1)
            state.SkipWithError("one changed item must give one patch");
        benchmark::DoNotOptimize(patches);
    }
}

// With a second argument of 1 the window reports its content height before the change.
void BM_RenderFirstViewCardChange(benchmark::State& state)
{
    first_view_card_change(state, state.range(1) != 0, nullptr);
}

// The same first change with the caches cold, as the view process meets it: between the first
// render and the change the window is built and painted, which leaves little of the model's data
// in any cache.
void BM_RenderFirstViewCardChangeCold(benchmark::State& state)
{
    std::vector<char> evict(std::size_t{128} << 20);
    first_view_card_change(state, false, &evict);
}

void BM_RenderOneItemChanged(benchmark::State& state)
{
    CardApp cards(static_cast<int>(state.range(0)));
    flip_title(state, cards.app, static_cast<std::size_t>(state.range(0) / 2));
    report(state, cards);
}

// An entry appended at the end and removed again: new and vanished items among unchanged ones.
void BM_RenderOneItemAppended(benchmark::State& state)
{
    CardApp cards(static_cast<int>(state.range(0)));
    auto& list = cards.app.lists["cards"];
    const Pelora::ListEntry extra{"extra", {{"title", "Extra"}, {"subtitle", "s"}, {"badge", "x"}}};
    bool appended = false;
    for (auto _ : state) {
        appended = !appended;
        if (appended)
            list.push_back(extra);
        else
            list.pop_back();
        auto patches = cards.app.render();
        if (patches.empty() || patches[0].path != "App/Cards/extra")
            state.SkipWithError("appending or removing must give the item's patch");
        benchmark::DoNotOptimize(patches);
    }
    report(state, cards);
}

// A global state that no style uses, switched on and off: every item must be evaluated again.
void BM_RenderAfterGlobalStateChange(benchmark::State& state)
{
    CardApp cards(static_cast<int>(state.range(0)));
    bool on = false;
    for (auto _ : state) {
        on = !on;
        if (on)
            cards.app.add_state("Unused");
        else
            cards.app.states.erase("Unused");
        auto patches = cards.app.render();
        if (!patches.empty())
            state.SkipWithError("an unused state produced patches");
        benchmark::DoNotOptimize(patches);
    }
    report(state, cards);
}

// The other common shape: every card declared as layers of its own (no list binding), each made
// from shared base layers, as a hand-written interface file would hold them.
std::string declared_cards_style(int count)
{
    std::string text = R"(Item << Pelora/Box:
    Fill: #2f3136
    Corner Radii.(Top, Bottom) (Left, Right): 6
    Size.Height: 56
    Padding.(Left, Right): 12
    Layout.Direction: "row"
    Layout.Spacing: 12
    Border << Detail:
        Fill: #40444b
        Thickness: 1
Square << Pelora/Box:
    Corner Radii.(Top, Bottom) (Left, Right): 6
    Size.(Width, Height): 32
Label << Pelora/Text:
    Font.Size: 14
    Text Color: Theme/Foreground
Dim << Label:
    Font.Size: 12 @Checked: 11
Check << Pelora/Box:
    Size.(Width, Height): 18
    Fill: #202225 @Checked: #5865f2
Detail
App << Pelora/Box:
    List << Pelora/Box:
        Layout.Scroll: "vertical"
)";
    const char* colors[] = {"#5865f2", "#3ba55d", "#faa61a", "#ed4245", "#eb459e", "#00b0f4"};
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        text += "        Item-" + n +
                " << Item:\n            Square << Square:\n                Fill: " + colors[i % 6] +
                "\n            Texts << Pelora/Box:\n                Title << Label:\n                    "
                "Text: \"Item " +
                n + "\"\n                Sub << Dim:\n                    Text: \"Subtitle for item " + n +
                "\"\n            Check << Check\n";
    }
    return text;
}

// Loading such a file and the first render, as start-up does them; heap_MiB is what the model
// holds afterwards (layer tree, caches, last tree) together with the patch it hands out.
void BM_LoadAndFirstRenderDeclaredCards(benchmark::State& state)
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("pelora-bench-decl-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "app.lyr") << declared_cards_style(static_cast<int>(state.range(0)));
    const std::string framework = std::string(PELORA_FIXTURES) + "/model/framework";
    double heap = 0;
    std::size_t nodes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        {
            Pelora::PApp app;
            app.load(framework + "/themes", framework + "/styles", "", {dir.string()});
            app.root = "App";
            app.add_state("Medium");
            auto patches = app.render();
            if (patches.size() != 1)
                state.SkipWithError("the first render must give one insert");
            heap = static_cast<double>(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
            nodes = count_nodes(*app.last_tree);
            benchmark::DoNotOptimize(patches);
        }
    }
    std::filesystem::remove_all(dir);
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["heap_MiB"] = heap;
}

BENCHMARK(BM_RenderUnchanged)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderOneItemChanged)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderOneViewCardChanged)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// Every iteration pays an untimed first render, so fewer of them.
BENCHMARK(BM_RenderFirstViewCardChange)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFirstViewCardChangeCold)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderOneItemAppended)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderAfterGlobalStateChange)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAndFirstRenderDeclaredCards)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
