// Saving a window shot as PNG: a translucent 1000 by 700 window (the default size) encoded by
// Qt's own writer and by the runtime's writer of the same bytes. Reports shots per second and
// pixels per second.

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include "qt_bench_main.h"
#include "runtime/png_writer.h"

namespace {

// Paints one synthetic window and times two PNG encoders on it. Each benchmark draws the picture
// before its loop, so painting stays out of the measurement and both encoders get equal input.
// Their iteration counts then go through a shared report, which makes the rates comparable.
QImage window_shot()
{
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels. Of the area outside the rounded outline, only the
    // bottom right corner stays transparent, since the rectangles below paint over the other
    // three.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, 1000, 700), 10, 10);
    painter.fillPath(outline, QColor(0x36, 0x39, 0x3f));
    painter.fillRect(QRect(0, 0, 1000, 40), QColor(0x25, 0x27, 0x2b));
    painter.fillRect(QRect(0, 40, 220, 660), QColor(0x2f, 0x31, 0x36));
    painter.setPen(QColor(0xe3, 0xe3, 0xe3));
    // Ten rows, y = 80 to 656; each is 56 high in a step of 64, leaving gaps of 8, and the last
    // ends at 688, inside the image.
    for (int y = 80; y < 700; y += 64) {
        painter.fillRect(QRect(244, y - 24, 720, 56), QColor(0x2f, 0x31, 0x36));
        painter.drawText(QPoint(300, y), QStringLiteral("Item %1").arg(y));
        painter.drawText(QPoint(300, y + 16), QStringLiteral("Subtitle for item %1").arg(y));
    }
    // Detaches the painter, which is still in scope, before the image is handed out.
    painter.end();
    return image;
}

void report(benchmark::State& state, const QImage& image)
{
    state.counters["shots/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // One shot is 700,000 pixels, so 20 shots per second show as 14 million pixels per second.
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * image.width() * image.height(),
                           benchmark::Counter::kIsRate);
}

void BM_QtPngWriter(benchmark::State& state)
{
    const QImage image = window_shot();
    for (auto _ : state) {
        QByteArray bytes;
        // The buffer writes into bytes, so bytes is declared first and outlives it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        benchmark::DoNotOptimize(bytes.data());
    }
    report(state, image);
}
BENCHMARK(BM_QtPngWriter)->Unit(benchmark::kMillisecond);

void BM_ShotPngWriter(benchmark::State& state)
{
    const QImage image = window_shot();
    for (auto _ : state) {
        const QByteArray bytes = Pelora::encode_png(image);
        benchmark::DoNotOptimize(bytes.data());
    }
    report(state, image);
}
BENCHMARK(BM_ShotPngWriter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Drawing text needs the application object this call creates before running the benchmarks.
    return run_benchmarks_with_widgets(argc, argv);
}
