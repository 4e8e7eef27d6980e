#pragma once

// QrWidget: shows a text as a QR code. Dark modules are painted as one path whose outer corners
// are rounded, so neighbouring modules merge into smooth shapes, over the node's rounded
// background and inside its padding.

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "layers/style.h"

namespace Pelora::Desktop {

class QrWidget : public QWidget {
    Q_OBJECT
public:
    // Takes the node's style and encodes its Data.
    explicit QrWidget(const Layers::ComputedStyle& initial, QWidget* parent = nullptr);

    // Copies the record and repaints; the encoded text is left alone.
    void set_style(const Layers::ComputedStyle& value);
    // Encodes only when the text changes, or when the last attempt produced no symbol.
    void set_data(const std::string& text);
    // Repaints only when the value changes.
    void set_opacity(double value);

    // Whether the module at column x, row y is dark; false outside the symbol.
    bool dark(int x, int y) const;

    std::string data;
    // Modules per side, 0 when there is no symbol. Hides QWidget::size(), reachable by full name.
    int size = 0;
    // size x size entries, row by row from the top: 1 dark, 0 light.
    std::vector<std::uint8_t> modules;
    Layers::ComputedStyle style;
    double opacity = 1.0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void encode(const std::string& text);
};

}  // namespace Pelora::Desktop
