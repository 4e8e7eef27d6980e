// Live reload of the demo: one saved colour change in a style file reaching the screen, from the
// moment the watcher's wait for more changes ends (styles and themes loaded into a fresh engine,
// the model's render, the patches applied to the live widgets, the repaint). The wait itself is
// LiveReload::settle_ms on top. For comparison, what a restart costs the model alone: loading
// everything and the first render.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "chrome/demo_setup.h"
#include "desktop/root_container.h"
#include "desktop/view.h"
#include "model/app.h"
#include "model/reload.h"
#include "qt_bench_main.h"
#include "runtime/live_reload.h"

namespace {

void copy_tree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
}

void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct DemoCopy {
    DemoCopy()
    {
        copy_tree(PELORA_SOURCE_DIR "/assets/pelora", dir.filePath("pelora"));
        copy_tree(PELORA_SOURCE_DIR "/assets/demo", dir.filePath("app"));
        const std::string framework = dir.filePath("pelora").toStdString();
        sources = {framework + "/themes", framework + "/styles", {dir.filePath("app/styles").toStdString()}};
        QFile file(dir.filePath("pelora/styles/mounts/window.lyr"));
        file.open(QIODevice::ReadOnly);
        original = file.readAll();
    }
    // The window frame's colour, alternating so that every save changes what is shown.
    void save(int round) const
    {
        QByteArray text = original;
        text.replace("    Fill: Theme/Tertiary\n",
                     round % 2 ? "    Fill: #ff203040\n" : "    Fill: #ff402010\n");
        QFile file(dir.filePath("pelora/styles/mounts/window.lyr"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }
    std::unique_ptr<Pelora::PApp> model() const
    {
        auto app = std::make_unique<Pelora::PApp>();
        app->load(sources.themes_dir, sources.styles_dir, "Dark (quelbarworksllc)", sources.style_dirs);
        Pelora::demo_setup(*app);
        return app;
    }
    QTemporaryDir dir;
    Pelora::StyleSources sources;
    QByteArray original;
};

void BM_ReloadDemoOnScreen(benchmark::State& state)
{
    DemoCopy demo;
    auto app = demo.model();
    Pelora::Desktop::DesktopView view(*app);
    Pelora::Desktop::RootContainer* root = view.build();
    root->resize(1000, 700);
    root->show();
    settle();
    root->grab();
    Pelora::LiveReload live(*app, demo.sources, {}, *root);

    double reload_ns = 0, apply_ns = 0, paint_ns = 0;
    QElapsedTimer clock;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        demo.save(++round);
        state.ResumeTiming();
        clock.start();
        if (!live.reload())
            state.SkipWithError("the reload was refused");
        reload_ns += clock.nsecsElapsed();
        clock.start();
        view.render_now();
        settle();
        apply_ns += clock.nsecsElapsed();
        clock.start();
        benchmark::DoNotOptimize(root->grab());
        paint_ns += clock.nsecsElapsed();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["reload_ms"] = reload_ns / n / 1e6;
    state.counters["render_apply_ms"] = apply_ns / n / 1e6;
    state.counters["paint_ms"] = paint_ns / n / 1e6;
    state.counters["nodes"] = static_cast<double>(view.node_count());
}

void BM_RestartModelOnly(benchmark::State& state)
{
    DemoCopy demo;
    for (auto _ : state) {
        auto app = demo.model();
        benchmark::DoNotOptimize(app->render());
    }
}

BENCHMARK(BM_ReloadDemoOnScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartModelOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return run_benchmarks_with_widgets(argc, argv);
}
