// Markdown and QR widgets: a release-notes document reaching the screen (bytes of Markdown per
// second through set_text: conversion, the HTML rewrites, layout and the height fit), the same
// conversion without the importer's edit block as the baseline the widget avoids, and QR paints.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <string>

#include "desktop/markdown_widget.h"
#include "desktop/qr_widget.h"
#include "qt_bench_main.h"

namespace {

// One paragraph of `lines` soft-broken lines, each with inline code and bold text: the shape that
// costs the importer most, since every span lands in the same growing block.
std::string notes(int lines)
{
    std::string text = "# Release notes\n\n";
    for (int i = 0; i < lines; ++i)
        text +=
            "Fixed item " + std::to_string(i) + " in `module_" + std::to_string(i) + "` for **everyone**.\n";
    return text;
}

void BM_MarkdownSetText(benchmark::State& state)
{
    const std::string a = notes(static_cast<int>(state.range(0)));
    const std::string b = a + "\nMore.";
    Pelora::Desktop::MarkdownWidget widget(Layers::ComputedStyle{});
    widget.resize(600, 100);
    bool flip = false;
    for (auto _ : state) {
        widget.set_text(flip ? a : b);
        flip = !flip;
        benchmark::DoNotOptimize(widget.height());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(a.size()));
}

// What the conversion alone costs without the edit block (Qt's own default).
void BM_MarkdownConvertUnbatched(benchmark::State& state)
{
    const QString text = QString::fromStdString(notes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QTextDocument document;
        document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.toUtf8().size());
}

void BM_MarkdownConvertBatched(benchmark::State& state)
{
    const QString text = QString::fromStdString(notes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QTextDocument document;
        QTextCursor batch(&document);
        batch.beginEditBlock();
        document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
        batch.endEditBlock();
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.toUtf8().size());
}

// One paint of a 300x300 QR widget: the module path is rebuilt every time.
void BM_QrPaint(benchmark::State& state)
{
    Layers::ComputedStyle style;
    style.fill = "#ffffffff";
    style.data = std::string(static_cast<std::size_t>(state.range(0)), 'q');
    Pelora::Desktop::QrWidget widget(style);
    widget.resize(300, 300);
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["modules"] = widget.size;
}

BENCHMARK(BM_MarkdownSetText)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownConvertUnbatched)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MarkdownConvertBatched)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QrPaint)->Arg(30)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return run_benchmarks_with_widgets(argc, argv);
}
