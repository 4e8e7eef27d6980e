// Text labels on their own, as a long list makes them: 1,000 labels made from nodes (colour and
// font applied), measured the way a box layout asks (minimum hint, hint, and for wrapping labels
// heights at two widths), and painted once; made and measured both wrapping (the texts of a card)
// and unwrapped (as button captions are). Reported as labels per second; the heap kept per label
// is a counter.

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/node_controller.h"
#include "desktop/wrap_label.h"
#include "model/render_node.h"
#include "qt_bench_main.h"

namespace {

constexpr int label_count = 1000;

// The two texts of a list card: a title in the default colour and a dimmer, smaller subtitle.
std::vector<Pelora::RenderNode> card_texts(bool wrap = true)
{
    std::vector<Pelora::RenderNode> nodes;
    for (int i = 0; i < label_count / 2; ++i) {
        Pelora::RenderNode title;
        title.kind = Pelora::NodeKind::Text;
        title.text = "Item " + std::to_string(i + 1);
        title.style.edit().text_color = "#ffe3e3e3";
        title.style.edit().font_size = 14;
        title.style.edit().wrap = wrap;
        Pelora::RenderNode subtitle = title;
        subtitle.text = "Subtitle for item " + std::to_string(i + 1);
        subtitle.style.edit().text_color = "#ff9a9ca0";
        subtitle.style.edit().font_size = 12;
        nodes.push_back(std::move(title));
        nodes.push_back(std::move(subtitle));
    }
    return nodes;
}

std::vector<Pelora::Desktop::WrapLabel*> make_labels(const std::vector<Pelora::RenderNode>& nodes,
                                                     QWidget& parent)
{
    std::vector<Pelora::Desktop::WrapLabel*> labels;
    for (const Pelora::RenderNode& node : nodes) {
        Pelora::Desktop::WrapLabel* label = Pelora::Desktop::make_node_label(node, 28, &parent);
        label->setWordWrap(node.style->wrap);
        labels.push_back(label);
    }
    return labels;
}

void BM_LabelsMadeAndMeasured(benchmark::State& state)
{
    const bool wrap = state.range(0) != 0;
    const std::vector<Pelora::RenderNode> nodes = card_texts(wrap);
    std::size_t kept = 0;
    for (auto _ : state) {
        auto parent = std::make_unique<QWidget>();
        const std::size_t before = mallinfo2().uordblks;
        const auto labels = make_labels(nodes, *parent);
        int sum = 0;
        for (Pelora::Desktop::WrapLabel* label : labels) {
            sum += label->minimumSizeHint().width();
            const int width = label->sizeHint().width();
            // Layouts ask an unwrapped label for no height at a width.
            if (wrap)
                sum += label->heightForWidth(width) + label->heightForWidth(width / 2);
        }
        kept = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * label_count);
    state.counters["heap_per_label_B"] = static_cast<double>(kept) / label_count;
}

void BM_LabelsPainted(benchmark::State& state)
{
    const std::vector<Pelora::RenderNode> nodes = card_texts();
    QWidget parent;
    const auto labels = make_labels(nodes, parent);
    for (Pelora::Desktop::WrapLabel* label : labels)
        label->resize(label->sizeHint());
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (Pelora::Desktop::WrapLabel* label : labels)
            label->render(&image, QPoint(), QRegion(), {});
    }
    state.SetItemsProcessed(state.iterations() * label_count);
}

}  // namespace

// 1: wrapping, 0: unwrapped.
BENCHMARK(BM_LabelsMadeAndMeasured)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsPainted)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return run_benchmarks_with_widgets(argc, argv);
}
