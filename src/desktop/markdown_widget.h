#pragma once

// MarkdownWidget: read-only rendered Markdown that is exactly as tall as its document, so it sits
// in the surrounding layout (or scroll area) like a tall label and never scrolls by itself. Links
// and code take the node's colours; links open in the system's handler.

#include <QString>
#include <QTextBrowser>

#include <string>

#include "layers/style.h"

namespace Pelora::Desktop {

class MarkdownWidget : public QTextBrowser {
    Q_OBJECT
public:
    explicit MarkdownWidget(const Layers::ComputedStyle& style, QWidget* parent = nullptr);

    // Colours and font from the node's style, then a render.
    void apply_style(const Layers::ComputedStyle& style);
    // Renders only when the text differs from the one shown.
    void set_text(const std::string& text);

    QString markdown;
    QString text_color;
    QString code_background;

protected:
    // Ignored, so the wheel scrolls the enclosing scroll area.
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The widget never navigates: a link that is not opened externally (a relative or "file:"
    // one) would otherwise replace the node's document with a file read from disk.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    void render();
    // Qt draws a list marker only a space away from its text. The widget draws the markers itself
    // instead, half an em away; Qt's own are switched off here.
    void take_over_list_markers();
    void paint_list_markers(QPainter& painter);
    void fit_height();
};

}  // namespace Pelora::Desktop
