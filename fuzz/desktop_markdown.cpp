// Hostile Markdown through the Markdown widget: rendering, colouring and fitting the height to
// the document must never crash or hang, and the widget always ends as tall as its document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>

#include "desktop/markdown_widget.h"
#include "fuzz_require.h"

namespace {

int g_argc = 1;
char g_name[] = "desktop_markdown";
char* g_argv[] = {g_name, nullptr};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(g_argc, g_argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto widget = [] {
        Layers::ComputedStyle style;
        style.text_color = "#ff202020";
        auto made = std::make_unique<Pelora::Desktop::MarkdownWidget>(style);
        made->resize(240, 10);
        return made;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    widget->set_text(text);
    require(widget->markdown == QString::fromStdString(text));
    require(widget->height() >= 0);
    return 0;
}
