// The desktop view over a card list given through `lists`, at 1,000 entries (about 7,000 nodes)
// and at 10,000: the first frame (first render, every widget made, laid out and painted) and one
// changed item reaching the screen (the model's render, the patches applied to the live widgets,
// the repaint), right after the first frame and once the window is idle, and one whose card
// changes height so that the list is laid out again; and the whole list
// arriving in a window already shown with none. The hand-written Widgets program in the peers
// folder prints its own figures for the first two (first_paint_us, and change_us with
// PEER_CHANGE=1, a first change).

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "desktop/root_container.h"
#include "desktop/view.h"
#include "list_cards.h"
#include "model/app.h"
#include "qt_bench_main.h"

namespace {

std::unique_ptr<Pelora::PApp> card_model(int count)
{
    auto app = std::make_unique<Pelora::PApp>();
    const std::string fixtures = std::string(PELORA_FIXTURES) + "/desktop/";
    app->load(fixtures + "framework/themes", fixtures + "framework/styles", "Test", {fixtures + "list"});
    app->root = "App";
    app->set_list("cards", card_entries(count));
    return app;
}

// Runs what a shown window does until it is idle again: layout requests (each round of them may
// post the next), then the repaint. One pass of the event loop would leave later rounds to the
// next measured step.
void settle()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 100 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown window over `count` cards, idle after its first frame.
struct ShownCards {
    explicit ShownCards(int count)
        : app(card_model(count)), view(std::make_unique<Pelora::Desktop::DesktopView>(*app))
    {
        root = view->build();
        root->resize(900, 700);
        root->show();
        settle();
        root->grab();
    }
    std::unique_ptr<Pelora::PApp> app;
    std::unique_ptr<Pelora::Desktop::DesktopView> view;
    Pelora::Desktop::RootContainer* root = nullptr;
};

// Changes the title of a card (by default one near the top, so that its repaint is visible) and
// brings the change to the screen, adding each step's time to its sum. Returns the number of
// patches.
std::size_t change_title(ShownCards& shown, const std::string& title, double sums_ns[3], std::size_t card = 2)
{
    QElapsedTimer clock;
    shown.app->lists["cards"][card].fields["title"] = title;
    clock.start();
    auto patches = shown.app->render();
    sums_ns[0] += clock.nsecsElapsed();
    clock.start();
    shown.view->apply(patches);
    sums_ns[1] += clock.nsecsElapsed();
    clock.start();
    settle();
    sums_ns[2] += clock.nsecsElapsed();
    return patches.size();
}

void report_change(benchmark::State& state, const double sums_ns[3], std::size_t nodes)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["model_us"] = sums_ns[0] / n / 1000;
    state.counters["apply_us"] = sums_ns[1] / n / 1000;
    state.counters["paint_us"] = sums_ns[2] / n / 1000;
    state.counters["nodes"] = static_cast<double>(nodes);
}

// The timed part of the first frame, kept out of line so that an instruction count can be taken
// of it alone (valgrind --tool=callgrind --toggle-collect='*first_frame*').
[[gnu::noinline]] std::unique_ptr<Pelora::Desktop::DesktopView> first_frame(Pelora::PApp& app,
                                                                            double sums_ns[3])
{
    QElapsedTimer clock;
    clock.start();
    auto view = std::make_unique<Pelora::Desktop::DesktopView>(app);
    Pelora::Desktop::RootContainer* root = view->build();
    sums_ns[0] += clock.nsecsElapsed();
    clock.start();
    root->resize(900, 700);
    root->show();
    settle();
    sums_ns[1] += clock.nsecsElapsed();
    clock.start();
    benchmark::DoNotOptimize(root->grab());
    sums_ns[2] += clock.nsecsElapsed();
    return view;
}

void BM_FirstFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::size_t nodes = 0;
    double sums_ns[3] = {0, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        auto app = card_model(count);
        state.ResumeTiming();

        auto view = first_frame(*app, sums_ns);
        nodes = view->node_count();

        // Tearing down (the view deletes its root) is not part of the first frame.
        state.PauseTiming();
        view.reset();
        app.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["build_ms"] = sums_ns[0] / n / 1e6;
    state.counters["show_ms"] = sums_ns[1] / n / 1e6;
    state.counters["paint_ms"] = sums_ns[2] / n / 1e6;
    state.counters["nodes"] = static_cast<double>(nodes);
}

// A change while the window is idle, long after its first frame.
void BM_ChangeOneItem(benchmark::State& state)
{
    ShownCards shown(static_cast<int>(state.range(0)));
    const std::string original = shown.app->lists["cards"][2].fields["title"];
    bool flip = false;
    double sums_ns[3] = {0, 0, 0};
    for (auto _ : state) {
        flip = !flip;
        if (change_title(shown, flip ? "Changed title" : original, sums_ns) != 1)
            state.SkipWithError("one changed item must give one patch");
    }
    report_change(state, sums_ns, shown.view->node_count());
}

// A card near the end of the list gains a second title line and loses it again while the window
// is idle: the list is laid out again, the cards below move, and every card above keeps its place.
void BM_CardGrows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ShownCards shown(count);
    const std::size_t card = static_cast<std::size_t>(count - 3);
    const std::string original = shown.app->lists["cards"][card].fields["title"];
    bool flip = false;
    double sums_ns[3] = {0, 0, 0};
    for (auto _ : state) {
        flip = !flip;
        if (change_title(shown, flip ? original + "\nand a second line" : original, sums_ns, card) != 1)
            state.SkipWithError("one changed item must give one patch");
    }
    report_change(state, sums_ns, shown.view->node_count());
}

// The first change after the first frame, as the Widgets program measures its change_us.
void BM_FirstChange(benchmark::State& state)
{
    double sums_ns[3] = {0, 0, 0};
    std::size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownCards>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        if (change_title(*shown, "Changed title", sums_ns) != 1)
            state.SkipWithError("one changed item must give one patch");
        state.PauseTiming();
        nodes = shown->view->node_count();
        shown.reset();
        state.ResumeTiming();
    }
    report_change(state, sums_ns, nodes);
}

// The entries arrive while the window is already shown with an empty list (as from a service):
// every card is made, placed into the shown list and laid out.
void BM_ListArrives(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    double render_ns = 0, apply_ns = 0, paint_ns = 0;
    std::size_t nodes = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto filled = card_model(count);
        std::vector<Pelora::ListEntry> entries = filled->lists["cards"];
        filled.reset();
        auto shown = std::make_unique<ShownCards>(0);
        state.ResumeTiming();
        clock.start();
        shown->app->set_list("cards", std::move(entries));
        auto patches = shown->app->render();
        render_ns += clock.nsecsElapsed();
        clock.start();
        shown->view->apply(patches);
        apply_ns += clock.nsecsElapsed();
        clock.start();
        settle();
        benchmark::DoNotOptimize(shown->root->grab());
        paint_ns += clock.nsecsElapsed();
        state.PauseTiming();
        nodes = shown->view->node_count();
        shown.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["model_ms"] = render_ns / n / 1e6;
    state.counters["apply_ms"] = apply_ns / n / 1e6;
    state.counters["paint_ms"] = paint_ns / n / 1e6;
    state.counters["nodes"] = static_cast<double>(nodes);
}

BENCHMARK(BM_FirstFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ChangeOneItem)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeOneItem)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardGrows)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardGrows)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstChange)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_FirstChange)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(2);
BENCHMARK(BM_ListArrives)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListArrives)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return run_benchmarks_with_widgets(argc, argv);
}
