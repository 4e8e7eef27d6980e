// The desktop view over a card list given through `lists`, at 1,000 entries (about 7,000 nodes)
// and at 10,000: the first frame (first render, every widget made, laid out and painted) and one
// changed item reaching the screen (the model's render, the patches applied to the live widgets,
// the repaint). The hand-written Widgets program in the peers folder prints its own figures for
// the same two steps (first_paint_us, change_us with PEER_CHANGE=1).

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "desktop/root_container.h"
#include "desktop/view.h"
#include "model/app.h"
#include "qt_bench_main.h"

namespace {

std::unique_ptr<Pelora::PApp> card_model(int count)
{
    auto app = std::make_unique<Pelora::PApp>();
    const std::string fixtures = std::string(PELORA_FIXTURES) + "/desktop/";
    app->load(fixtures + "framework/themes", fixtures + "framework/styles", "Test", {fixtures + "list"});
    app->root = "App";
    std::vector<Pelora::ListEntry> cards;
    for (int i = 0; i < count; ++i) {
        cards.push_back({"c" + std::to_string(i),
                         {{"title", "Card number " + std::to_string(i)},
                          {"subtitle", "A subtitle long enough to leave the small string buffer"},
                          {"badge", std::to_string(i % 7)},
                          {"done", i % 3 == 0 ? "1" : "0"}}});
    }
    app->set_list("cards", std::move(cards));
    return app;
}

// Runs what a shown window does between two frames: layout requests, then the repaint.
void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_FirstFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::size_t nodes = 0;
    double build_ns = 0, show_ns = 0, paint_ns = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = card_model(count);
        state.ResumeTiming();

        clock.start();
        auto view = std::make_unique<Pelora::Desktop::DesktopView>(*app);
        Pelora::Desktop::RootContainer* root = view->build();
        build_ns += clock.nsecsElapsed();
        clock.start();
        root->resize(900, 700);
        root->show();
        settle();
        show_ns += clock.nsecsElapsed();
        clock.start();
        benchmark::DoNotOptimize(root->grab());
        paint_ns += clock.nsecsElapsed();
        nodes = view->node_count();

        // Tearing down (the view deletes its root) is not part of the first frame.
        state.PauseTiming();
        view.reset();
        app.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["build_ms"] = build_ns / n / 1e6;
    state.counters["show_ms"] = show_ns / n / 1e6;
    state.counters["paint_ms"] = paint_ns / n / 1e6;
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_ChangeOneItem(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto app = card_model(count);
    Pelora::Desktop::DesktopView view(*app);
    Pelora::Desktop::RootContainer* root = view.build();
    root->resize(900, 700);
    root->show();
    settle();
    root->grab();

    // A card near the top, so its repaint is visible.
    auto& title = app->lists["cards"][2].fields["title"];
    const std::string original = title;
    bool flip = false;
    double model_ns = 0, apply_ns = 0, paint_ns = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        flip = !flip;
        title = flip ? "Changed title" : original;
        clock.start();
        auto patches = app->render();
        model_ns += clock.nsecsElapsed();
        clock.start();
        view.apply(patches);
        apply_ns += clock.nsecsElapsed();
        clock.start();
        settle();
        paint_ns += clock.nsecsElapsed();
        if (patches.size() != 1)
            state.SkipWithError("one changed item must give one patch");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["model_us"] = model_ns / n / 1000;
    state.counters["apply_us"] = apply_ns / n / 1000;
    state.counters["paint_us"] = paint_ns / n / 1000;
    state.counters["nodes"] = static_cast<double>(view.node_count());
}

BENCHMARK(BM_FirstFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ChangeOneItem)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeOneItem)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return run_benchmarks_with_widgets(argc, argv);
}
