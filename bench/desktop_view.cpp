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

// The items of the hand-written Widgets program: a title and a subtitle each.
std::vector<Pelora::ListEntry> peer_entries(int count)
{
    std::vector<Pelora::ListEntry> items;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i + 1);
        items.push_back(
            {"i" + number, {{"title", "Item " + number}, {"subtitle", "Subtitle for item " + number}}});
    }
    return items;
}

// A list-bound style and its entries. The cards (three texts, a button and a width cap each) are
// the view's own fixture; the peer items (a square, two texts and a bordered square in a row of
// fixed height) are the list of the Widgets program in the peers folder, bound to a list, so that
// its first_paint_us and change_us compare like with like.
struct ListFixture {
    const char* dir;
    const char* list;
    std::vector<Pelora::ListEntry> (*entries)(int);
    // The path of an entry's title: the list's path, the entry's id, then this.
    const char* list_path;
    const char* title_below;
};
const ListFixture cards{"list", "cards", card_entries, "App/Cards/", "/Title"};
const ListFixture peer_items{"peer_list", "items", peer_entries, "App/List/", "/Texts/Title"};

std::unique_ptr<Pelora::PApp> card_model(int count, const ListFixture& fixture = cards)
{
    auto app = std::make_unique<Pelora::PApp>();
    const std::string fixtures = std::string(PELORA_FIXTURES) + "/desktop/";
    app->load(fixtures + "framework/themes", fixtures + "framework/styles", "Test", {fixtures + fixture.dir});
    app->root = "App";
    app->set_list(fixture.list, fixture.entries(count));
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
    explicit ShownCards(int count, const ListFixture& list_fixture = cards)
        : fixture(list_fixture), app(card_model(count, fixture)),
          view(std::make_unique<Pelora::Desktop::DesktopView>(*app))
    {
        root = view->build();
        root->resize(900, 700);
        root->show();
        settle();
        root->grab();
    }
    const ListFixture& fixture;
    std::unique_ptr<Pelora::PApp> app;
    std::unique_ptr<Pelora::Desktop::DesktopView> view;
    Pelora::Desktop::RootContainer* root = nullptr;
};

// Changes the title of a card (by default one near the top, so that its repaint is visible) and
// brings the change to the screen, adding each step's time to its sum. Returns the number of
// patches.
// Sees the first paint of the widget it watches.
struct PaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The sums: the model's render, applying the patches, the rest until the window is idle, and
// from the render until the changed title has been painted (what the Widgets program's change_us
// measures: it stops there, before what its layouts do after the paint).
struct ChangeSums {
    double model_ns = 0;
    double apply_ns = 0;
    double paint_ns = 0;
    double painted_ns = 0;
};

// Out of line so that an instruction count can be taken of changes alone
// (valgrind --tool=callgrind --toggle-collect='*change_title*').
[[gnu::noinline]] std::size_t change_title(ShownCards& shown, const std::string& title, ChangeSums& sums,
                                           std::size_t card = 2)
{
    auto& entry = shown.app->lists[shown.fixture.list][card];
    entry.fields["title"] = title;
    QWidget* title_widget =
        shown.view->widget_of(std::string(shown.fixture.list_path) + entry.id + shown.fixture.title_below);
    PaintWatch watch;
    if (title_widget)
        title_widget->installEventFilter(&watch);
    QElapsedTimer clock, whole;
    whole.start();
    clock.start();
    auto patches = shown.app->render();
    sums.model_ns += clock.nsecsElapsed();
    clock.start();
    shown.view->apply(patches);
    sums.apply_ns += clock.nsecsElapsed();
    clock.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 100 && !watch.painted && dispatcher->processEvents(QEventLoop::AllEvents);
         ++round) {
    }
    sums.painted_ns += whole.nsecsElapsed();
    settle();
    sums.paint_ns += clock.nsecsElapsed();
    if (title_widget)
        title_widget->removeEventFilter(&watch);
    return patches.size();
}

void report_change(benchmark::State& state, const ChangeSums& sums, std::size_t nodes)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["model_us"] = sums.model_ns / n / 1000;
    state.counters["apply_us"] = sums.apply_ns / n / 1000;
    state.counters["paint_us"] = sums.paint_ns / n / 1000;
    state.counters["painted_us"] = sums.painted_ns / n / 1000;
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

void first_frames(benchmark::State& state, const ListFixture& fixture)
{
    const int count = static_cast<int>(state.range(0));
    std::size_t nodes = 0;
    qsizetype widgets = 0;
    double sums_ns[3] = {0, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        auto app = card_model(count, fixture);
        state.ResumeTiming();

        auto view = first_frame(*app, sums_ns);
        nodes = view->node_count();

        // Tearing down (the view deletes its root) is not part of the first frame.
        state.PauseTiming();
        // Every widget the process holds now, the view's window with its list among them.
        widgets = QApplication::allWidgets().size();
        view.reset();
        app.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["build_ms"] = sums_ns[0] / n / 1e6;
    state.counters["show_ms"] = sums_ns[1] / n / 1e6;
    state.counters["paint_ms"] = sums_ns[2] / n / 1e6;
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["widgets_per_entry"] = static_cast<double>(widgets) / count;
}

void BM_FirstFrame(benchmark::State& state)
{
    first_frames(state, cards);
}

void BM_FirstFramePeerItems(benchmark::State& state)
{
    first_frames(state, peer_items);
}

// A change while the window is idle, long after its first frame.
void BM_ChangeOneItem(benchmark::State& state)
{
    ShownCards shown(static_cast<int>(state.range(0)));
    const std::string original = shown.app->lists["cards"][2].fields["title"];
    bool flip = false;
    ChangeSums sums;
    for (auto _ : state) {
        flip = !flip;
        if (change_title(shown, flip ? "Changed title" : original, sums) != 1)
            state.SkipWithError("one changed item must give one patch");
    }
    report_change(state, sums, shown.view->node_count());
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
    ChangeSums sums;
    for (auto _ : state) {
        flip = !flip;
        if (change_title(shown, flip ? original + "\nand a second line" : original, sums, card) != 1)
            state.SkipWithError("one changed item must give one patch");
    }
    report_change(state, sums, shown.view->node_count());
}

// The first change after the first frame, as the Widgets program measures its change_us (which
// changes its first item; the cards bench changes the third).
void first_changes(benchmark::State& state, const ListFixture& fixture, std::size_t item,
                   const std::string& title)
{
    ChangeSums sums;
    std::size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownCards>(static_cast<int>(state.range(0)), fixture);
        state.ResumeTiming();
        if (change_title(*shown, title, sums, item) != 1)
            state.SkipWithError("one changed item must give one patch");
        state.PauseTiming();
        nodes = shown->view->node_count();
        shown.reset();
        state.ResumeTiming();
    }
    report_change(state, sums, nodes);
}

void BM_FirstChange(benchmark::State& state)
{
    first_changes(state, cards, 2, "Changed title");
}

void BM_FirstChangePeerItems(benchmark::State& state)
{
    first_changes(state, peer_items, 0, "Item 1 (changed)");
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
BENCHMARK(BM_FirstFramePeerItems)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstFramePeerItems)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ChangeOneItem)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeOneItem)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardGrows)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardGrows)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstChange)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_FirstChange)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(2);
BENCHMARK(BM_FirstChangePeerItems)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_FirstChangePeerItems)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(2);
BENCHMARK(BM_ListArrives)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListArrives)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return run_benchmarks_with_widgets(argc, argv);
}
