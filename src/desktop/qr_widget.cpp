/*
 * Encodes a text into a grid of QR modules and paints that grid over the node's background. The
 * constructor and set_data pass the text to encode, which fills modules and size, and paintEvent
 * reads them back through dark. A size of 0 stands for no symbol, and both readers then stop
 * early. Style and opacity changes only ask for a repaint, since the grid does not depend on them.
 */
#include "desktop/qr_widget.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <qrcodegen.hpp>

#include <algorithm>
#include <exception>

#include "desktop/painter_paths.h"

namespace Pelora::Desktop {

namespace {

// Share of a cell that an outer module corner is rounded by.
constexpr double corner_share = 0.35;

qrcodegen::QrCode encode_text(const std::string& text)
{
    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;
    // The library's text encoder stops at the first NUL byte; such data is kept whole as bytes.
    if (text.find('\0') != std::string::npos) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        return QrCode::encodeSegments({QrSegment::makeBytes(bytes)}, QrCode::Ecc::MEDIUM);
    }
    return QrCode::encodeText(text.c_str(), QrCode::Ecc::MEDIUM);
}

}  // namespace

QrWidget::QrWidget(const Layers::ComputedStyle& initial, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    set_style(initial);
    if (initial.data != data || (size == 0 && !initial.data.empty())) {
        data = initial.data;
        encode(data);
        update();
    }
}

void QrWidget::set_style(const Layers::ComputedStyle& value)
{
    style = value;
    update();
}

void QrWidget::set_data(const std::string& text)
{
    // An empty text also leaves size at 0, so it is tested for here; otherwise setting an empty
    // text again would cause another repaint.
    if (text == data && (size > 0 || text.empty()))
        return;
    data = text;
    encode(data);
    update();
}

void QrWidget::set_opacity(double value)
{
    if (value == opacity)
        return;
    opacity = value;
    update();
}

bool QrWidget::dark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= size || y >= size)
        return false;
    return modules[static_cast<std::size_t>(y) * size + x] != 0;
}

void QrWidget::encode(const std::string& text)
{
    // The old symbol goes first, so an empty text or a throw below leaves size at 0 and modules
    // empty together.
    size = 0;
    modules.clear();
    if (text.empty())
        return;
    try {
        const qrcodegen::QrCode code = encode_text(text);
        const int side = code.getSize();
        std::vector<std::uint8_t> cells(static_cast<std::size_t>(side) * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                cells[static_cast<std::size_t>(y) * side + x] = code.getModule(x, y) ? 1 : 0;
        modules = std::move(cells);
        size = side;
    } catch (const std::exception&) {
        // Too long for any version: no symbol, only the background is painted.
    }
}

void QrWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (opacity < 1)
        painter.setOpacity(std::max(opacity, 0.0));

    // This also clips the painter, so the modules drawn later stay inside the rounded corners too.
    paint_rounded_background(painter, QRectF(rect()), style);

    if (size <= 0)
        return;
    const double content_width = width() - (style.padding_left + style.padding_right);
    const double content_height = height() - (style.padding_top + style.padding_bottom);
    // The symbol is the largest square that fits inside the padding, centred there. A 200 x 120
    // widget with 10 of padding on each side has 180 x 100 left: side is 100, x0 is 50, y0 is 10,
    // and 25 modules per side give cells of 4.
    const double side = std::min(content_width, content_height);
    if (side <= 0)
        return;

    QColor color = QColor::fromString(QString::fromStdString(style.text_color));
    if (!color.isValid())
        color = Qt::black;
    const double cell = side / size;
    const double r = cell * corner_share;
    const double x0 = (content_width - side) / 2 + style.padding_left;
    const double y0 = (content_height - side) / 2 + style.padding_top;

    QPainterPath path;
    // Where rounding makes neighbouring squares overlap, the winding rule keeps the overlap
    // filled; Qt's default odd-even rule would cut it out.
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!dark(x, y))
                continue;
            // A corner stays square where a dark neighbour continues the shape.
            const bool up = dark(x, y - 1), down = dark(x, y + 1);
            // Diagonal neighbours do not count: two modules that touch only at a corner are both
            // rounded there.
            const bool left = dark(x - 1, y), right = dark(x + 1, y);
            const QRectF square(x0 + x * cell, y0 + y * cell, cell, cell);
            path.addPath(rounded_path_sparse(square, up || left ? 0 : r, up || right ? 0 : r,
                                             down || right ? 0 : r, down || left ? 0 : r));
        }
    }
    painter.fillPath(path, color);
}

}  // namespace Pelora::Desktop
