#pragma once

// BoxLayout: the layout of a box's children. Qt asks a layout for its height at the width its
// own parent offers, even when the box itself is narrower (a fixed Size.Width); heights for width
// are asked here at the width the box can really take, so content such as an image with an
// aspect ratio gets the height of the box's own width.

#include <QBoxLayout>

namespace Pelora::Desktop {

class BoxLayout : public QBoxLayout {
    Q_OBJECT
public:
    explicit BoxLayout(Direction direction, QWidget* parent = nullptr) : QBoxLayout(direction, parent) {}

    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;

private:
    // `width` limited to what the widget carrying this layout accepts.
    int own_width(int width) const;
};

}  // namespace Pelora::Desktop
