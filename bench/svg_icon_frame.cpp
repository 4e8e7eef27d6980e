// The cost of one animated icon on screen: recolouring alone at two icon sizes, the whole 16 ms
// frame (rewrite, recolour, parse, paint at 48x48) without kept frames, and the frame player's
// frame averaged over one loop of the animation, the first loop and the loops after it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "svg/document.h"
#include "svg/frame_player.h"
#include "svg/recolor.h"

namespace {

// The benchmarks fall into two groups, both built from fixture(). One sends an icon through
// AnimatedSvg::render_at(), recolor_svg(), QSvgRenderer and QPainter, either as a whole frame or
// one stage at a time with the earlier stages' results prepared beforehand. The other drives an
// SvgFramePlayer through player_frames(). Whatever stands before a function's `for (auto _ :
// state)` loop is setup and stays out of the measured time. main() only registers the functions;
// they run inside RunSpecifiedBenchmarks(), while the QApplication that the widgets need is alive.
QString fixture(const char* name)
{
    std::ifstream file(std::string(PELORA_FIXTURES) + "/svg/" + name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return QString::fromStdString(text);
}

// About 50 KB: the 2 KB icon's drawing repeated inside one document.
QString large_icon()
{
    // Everything before "<defs>" is the header and is kept once; the part from there to the last
    // "</svg>" is what gets repeated, so the result still has a single root element.
    const QString small = fixture("spinner_smil.svg");
    const auto body_start = small.indexOf(QStringLiteral("<defs>"));
    const auto body_end = small.lastIndexOf(QStringLiteral("</svg>"));
    const QString body = small.mid(body_start, body_end - body_start);
    QString large = small.left(body_start);
    // Whole bodies are appended until the text has at least 51,200 UTF-16 units, so it overshoots
    // by less than one body. A 200-unit header with 2,000-unit bodies stops after 26 copies, at
    // 52,200. The loop only ends if the body is not empty.
    while (large.size() < 50 * 1024)
        large += body;
    return large + QStringLiteral("</svg>\n");
}

void recolor(benchmark::State& state, QString text)
{
    for (auto _ : state) {
        QByteArray out = Pelora::recolor_svg(text, "#ffe3e3e3");
        benchmark::DoNotOptimize(out.data());
    }
    // The rate counts the UTF-8 bytes of the input, not of the recoloured output. The conversion
    // happens once, after the timed loop.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.toUtf8().size());
}

void whole_frame(benchmark::State& state, const char* name)
{
    // The document is read once, outside the timing; each pass pays only for rendering a moment of
    // it.
    const Pelora::AnimatedSvg svg(fixture(name).toStdString());
    QSvgRenderer renderer;
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        const QString text = QString::fromStdString(svg.render_at(t));
        renderer.load(Pelora::recolor_svg(text, "#ffe3e3e3"));
        // Painting blends over what the image holds, so the previous frame has to be cleared
        // first.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, 48, 48));
        painter.end();
        // Time runs on from pass to pass and is never reset, so successive passes render the
        // moments 0, 16, 32 ms and so on rather than one frame again and again.
        t += 16;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel("one frame at 48x48");
}

// The frame's stages one at a time, so a change can be credited to the stage it touched.
void stage_render_at(benchmark::State& state, const char* name)
{
    const Pelora::AnimatedSvg svg(fixture(name).toStdString());
    double t = 0;
    for (auto _ : state) {
        std::string text = svg.render_at(t);
        benchmark::DoNotOptimize(text.data());
        t += 16;
    }
}

void stage_recolor(benchmark::State& state, const char* name)
{
    const Pelora::AnimatedSvg svg(fixture(name).toStdString());
    // One fixed moment, 500 ms, serves every pass, so the time varies with the recolouring and not
    // with the frame.
    const QString text = QString::fromStdString(svg.render_at(500));
    for (auto _ : state) {
        QByteArray out = Pelora::recolor_svg(text, "#ffe3e3e3");
        benchmark::DoNotOptimize(out.data());
    }
}

// One second of frames, prepared up front so that a stage sees the inputs the whole frame sees.
std::vector<QByteArray> frame_bytes(const char* name)
{
    const Pelora::AnimatedSvg svg(fixture(name).toStdString());
    std::vector<QByteArray> frames;
    // The moments 0, 16, ... 992 ms give 63 frames.
    for (double t = 0; t < 1000; t += 16)
        frames.push_back(Pelora::recolor_svg(QString::fromStdString(svg.render_at(t)), "#ffe3e3e3"));
    return frames;
}

void stage_load(benchmark::State& state, const char* name)
{
    const std::vector<QByteArray> frames = frame_bytes(name);
    QSvgRenderer renderer;
    std::size_t i = 0;
    // The index wraps round the prepared frames: after frame 62 comes frame 0 again.
    for (auto _ : state)
        renderer.load(frames[i++ % frames.size()]);
}

void stage_paint(benchmark::State& state, const char* name)
{
    // Every frame gets its own renderer, parsed before the timing starts, so the loop selects one
    // and paints without loading. They are held by pointer because a QSvgRenderer, being a
    // QObject, can't be copied or moved into the vector.
    std::vector<std::unique_ptr<QSvgRenderer>> renderers;
    for (const QByteArray& bytes : frame_bytes(name))
        renderers.push_back(std::make_unique<QSvgRenderer>(bytes));
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    std::size_t i = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderers[i++ % renderers.size()]->render(&painter, QRectF(0, 0, 48, 48));
    }
}

// Here each paint follows a fresh load, whereas stage_paint() paints the same renderers again
// after its first round. Work that a renderer does only on its first paint therefore counts in
// full here.
void stage_load_paint(benchmark::State& state, const char* name)
{
    const std::vector<QByteArray> frames = frame_bytes(name);
    QSvgRenderer renderer;
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    std::size_t i = 0;
    for (auto _ : state) {
        renderer.load(frames[i++ % frames.size()]);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, 48, 48));
    }
}

// The player's frame: the moment's frame shown, then painted at 48x48, over every frame of one
// loop of the animation (its 16 ms steps repeat after `loop_ms`).
void player_frames(QWidget& owner, Pelora::Desktop::SvgFramePlayer& player, QImage& image, int loop_ms)
{
    // The loop starts one step in and includes `loop_ms` itself, so 2000 ms gives 125 frames and
    // 6000 ms gives 375. Both lengths divide evenly by 16, which makes the next call ask for
    // exactly the same moments.
    for (int t = 16; t <= loop_ms; t += 16) {
        player.show_moment(t);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        player.paint(painter, QRectF(0, 0, 48, 48));
    }
    benchmark::DoNotOptimize(owner.isVisible());
}

// Loops after the first: every frame's pixels are kept.
void player_kept_loop(benchmark::State& state, const char* name, int loop_ms)
{
    // Declared before the player, the owner is destroyed after it, so the player's pointer stays
    // valid throughout.
    QWidget owner;
    Pelora::Desktop::SvgFramePlayer player(&owner);
    player.set_svg(fixture(name));
    player.set_color("#ffe3e3e3");
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // This untimed pass shows every moment once, so the timed passes meet only moments the player
    // has already seen.
    player_frames(owner, player, image, loop_ms);
    for (auto _ : state)
        player_frames(owner, player, image, loop_ms);
    const int frames = loop_ms / 16;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
    // kIsRate divides the frame count by the measured time and kInvert turns the result over,
    // leaving seconds per frame: 125 frames in 0.01 s give 0.00008, which the console prints as
    // 80u.
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["kept_frames"] = static_cast<double>(player.kept_frames());
    state.counters["kept_KB"] = static_cast<double>(player.kept_bytes()) / 1024.0;
    state.SetLabel("one loop, frames kept");
}

// The first loop of a new player: every frame is parsed, painted and kept.
void player_first_loop(benchmark::State& state, const char* name, int loop_ms)
{
    QWidget owner;
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    const QString text = fixture(name);
    for (auto _ : state) {
        // The player is built inside the timed loop, so its construction, set_svg(), set_color()
        // and destruction are part of the pass and are spread over its frames in `us_per_frame`.
        Pelora::Desktop::SvgFramePlayer player(&owner);
        player.set_svg(text);
        player.set_color("#ffe3e3e3");
        player_frames(owner, player, image, loop_ms);
    }
    const int frames = loop_ms / 16;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("first loop, every frame parsed");
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the QApplication is constructed, so the variable has to
    // be set before that. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fixture is read here, at registration, and the text is stored with the benchmark. The
    // other registrations pass a file name that the benchmark opens when it runs.
    benchmark::RegisterBenchmark("recolor/2KB", recolor, fixture("spinner_smil.svg"))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("recolor/50KB", recolor, large_icon())->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame/smil_spinner", whole_frame, "spinner_smil.svg")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame/css_keyframes", whole_frame, "spinner_css.svg")
        ->Unit(benchmark::kMicrosecond);
    // The fixtures' animations repeat after 2 s (1 s, 2 s, 0.5 s) and 6 s (1.2 s, 2 s, 3 s).
    const std::pair<const char*, int> loops[] = {{"spinner_smil.svg", 2000}, {"spinner_css.svg", 6000}};
    // The names are string literals, so the pointers stored with the benchmarks are still valid
    // when these run, long after this loop. Milliseconds suit these entries because one iteration
    // is a whole loop of 125 or 375 frames.
    for (const auto& [name, loop_ms] : loops) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("player/kept_loop" + suffix).c_str(), player_kept_loop, name, loop_ms)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("player/first_loop" + suffix).c_str(), player_first_loop, name, loop_ms)
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* name : {"spinner_smil.svg", "spinner_css.svg"}) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("stage/render_at" + suffix).c_str(), stage_render_at, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("stage/recolor" + suffix).c_str(), stage_recolor, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("stage/load" + suffix).c_str(), stage_load, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("stage/paint" + suffix).c_str(), stage_paint, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("stage/load_paint" + suffix).c_str(), stage_load_paint, name)
            ->Unit(benchmark::kMicrosecond);
    }
    // QApplication has already taken its own options out of argv; this call takes the benchmark
    // flags, such as the filter, and has to come before the run that obeys them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
