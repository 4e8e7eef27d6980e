#pragma once

// BoxLayout: the layout of a box's children. Qt asks a layout for its height at the width its
// own parent offers, even when the box itself is narrower (a fixed Size.Width); heights for width
// are asked here at the width the box can really take, so content such as an image with an
// aspect ratio gets the height of the box's own width.

#include <QBoxLayout>

#include <array>
#include <cstdint>

namespace Pelora::Desktop {

class BoxLayout : public QBoxLayout {
    Q_OBJECT
public:
    explicit BoxLayout(Direction direction, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    void invalidate() override;
    // Inserts an item standing for its widget (a width cap), taking the widget in as insertWidget
    // would; a negative index appends.
    void insert_widget_item(int index, QLayoutItem* item, int stretch);
    // Changes with every invalidation, and no two layouts share a value: answers about the
    // widgets of this layout's widget that were kept under one value still hold.
    std::uint64_t generation() const { return generation_; }

private:
    // `width` limited to what the widget carrying this layout accepts.
    int own_width(int width) const;

    // QBoxLayout keeps the heights of one width; a layout pass asks at a few widths in turn (a
    // scroll area with and without its bar), which made it compute them again each time. Kept
    // until the layout is invalidated, exactly as QBoxLayout's own.
    struct Heights {
        int width = -1;
        int height = -1;
        int minimum = -1;
    };
    const Heights& heights_at(int width) const;
    mutable std::array<Heights, 4> kept_;
    mutable std::size_t next_ = 0;
    std::uint64_t generation_;
};

}  // namespace Pelora::Desktop
