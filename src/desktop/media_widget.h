#pragma once

// MediaWidget: the common base of image and video widgets. It keeps the node's opacity and aspect
// ratio, answers height-for-width from that ratio, and paints the node's rounded background. Also
// here: the process-wide media roots that relative sources are looked up in, the sizing rules of
// media nodes, and the rectangle a picture is fitted into.

#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "layers/style.h"

namespace Pelora::Desktop {

// Replaces the ordered list of directories that relative media sources are looked up in. The
// runtime sets it once at start-up.
void set_media_roots(std::vector<std::string> roots);
const std::vector<std::string>& media_roots();

// The file a source names: a relative path under the first media root that holds it as a file, an
// absolute path when it exists. Empty when nothing is found or the text is empty.
QString resolve_media_path(const std::string& text);

// The natural size scaled into `area` keeping its aspect ratio (inside when `contain`, covering
// the whole area otherwise) and centred on the area's centre. Empty for an empty natural size.
QRectF fitted_rect(QSize natural, QSize area, bool contain);

class MediaWidget : public QWidget {
    Q_OBJECT
public:
    explicit MediaWidget(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

    virtual void apply_style(const Layers::ComputedStyle& style) = 0;
    virtual void set_source(const std::string& text) = 0;
    virtual QSize natural_size() const = 0;

    // Repaints only when the value changes.
    void set_opacity(double value);

    double opacity = 1.0;
    // Width divided by height; 0 when the node has no aspect ratio.
    double aspect = 0;

protected:
    // Sets up `painter` (antialiasing, smooth scaling, opacity), clips it to the rounded widget
    // rectangle and fills the node's background there.
    void paint_background(QPainter& painter, const Layers::ComputedStyle& style);
};

// Sizes a media widget: an aspect ratio gives height-for-width (and a fixed width when one is
// set); Fit "Aspect" derives a missing side from the natural size; otherwise the set sizes fix.
void apply_media_size(MediaWidget* widget, const Layers::ComputedStyle& style);

}  // namespace Pelora::Desktop
