// Replays the Markdown fuzz corpus through a real Markdown widget on every run: each nasty input
// renders, and the widget ends as tall as its document.
#include <gtest/gtest.h>

#include <QTextDocument>

#include <cmath>

#include "desktop/markdown_widget.h"
#include "support/corpus.h"

namespace Pelora::Desktop {
namespace {

TEST(MarkdownCorpus, EveryInputRendersAndFits)
{
    const auto corpus = read_corpus("desktop_markdown");
    EXPECT_FALSE(corpus.empty());
    Layers::ComputedStyle style;
    style.text_color = "#ff202020";
    MarkdownWidget widget(style);
    widget.resize(240, 10);
    for (const CorpusFile& file : corpus) {
        SCOPED_TRACE(file.name);
        widget.set_text(file.bytes);
        EXPECT_EQ(widget.markdown, QString::fromStdString(file.bytes));
        const int document_height = static_cast<int>(std::ceil(widget.document()->size().height()));
        EXPECT_EQ(widget.height(), document_height);
    }
}

}  // namespace
}  // namespace Pelora::Desktop
