#pragma once

// Small probes for widget tests: how much of an image a widget painted, and how often it painted.

#include <QEvent>
#include <QImage>
#include <QObject>

namespace Pelora::Testing {

// Pixels with any coverage at all.
inline int painted_pixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// Counts the paint events of the widget it is installed on.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace Pelora::Testing
