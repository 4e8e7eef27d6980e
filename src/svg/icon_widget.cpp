/*
 * Shows a named SVG icon, leaving recolouring, animation and the keeping of drawn pixels to its
 * frame player. A new name or colour renders the frame again, while fit, rotation and opacity just
 * schedule a repaint, because paintEvent applies them. apply_icon_size relies on the renderer's
 * default size, so it can derive a missing side only after a frame has been loaded.
 */
#include "svg/icon_widget.h"

#include <QPainter>

#include <algorithm>

#include "svg/icon_files.h"

namespace Pelora::Desktop {
namespace {

// Qt's largest widget size; also bounds absurd requested sizes before they become an int.
int fixed_extent(double requested)
{
    // Adding 0.5 before the cast rounds to the nearest pixel: 23.6 becomes 24.
    return static_cast<int>(std::min(requested + 0.5, static_cast<double>(QWIDGETSIZE_MAX)));
}

}  // namespace

IconWidget::IconWidget(const std::string& name, QWidget* parent) : QWidget(parent), name_(name), player_(this)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    player_.set_svg(read_icon_svg(name_));
}

IconWidget::~IconWidget() = default;

void IconWidget::set_icon_name(const std::string& name)
{
    if (name == name_)
        return;
    name_ = name;
    player_.set_svg(read_icon_svg(name_));
    // set_svg does not replace the shown frame, so without this call a static icon would go on
    // showing the old drawing.
    render_frame();
}

void IconWidget::set_color(const std::string& color)
{
    player_.set_color(color);
    render_frame();
}

void IconWidget::set_fit(const std::string& fit)
{
    if (fit == fit_)
        return;
    fit_ = fit;
    update();
}

void IconWidget::set_rotation(double degrees)
{
    if (degrees == rotation_)
        return;
    rotation_ = degrees;
    update();
}

void IconWidget::set_opacity(double opacity)
{
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

void IconWidget::render_frame()
{
    player_.render_frame();
}

void IconWidget::next_frame()
{
    player_.next_frame();
}

void IconWidget::paintEvent(QPaintEvent*)
{
    const QSvgRenderer& renderer = player_.renderer();
    if (!renderer.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (opacity_ != 1.0)
        painter.setOpacity(opacity_);

    const QRect area = rect();
    QRect target = area;
    const QSize natural = renderer.defaultSize();
    if (!fit_.empty() && !natural.isEmpty()) {
        const Qt::AspectRatioMode mode =
            fit_ == "Contain" || fit_ == "Aspect" ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
        target = QRect(QPoint(0, 0), natural.scaled(area.size(), mode));
        target.moveCenter(area.center());
    }
    // Filling can make the target larger than the widget. The clip is set before the rotation
    // below, so it stays an upright rectangle in widget coordinates.
    if (!area.contains(target))
        painter.setClipRect(area, Qt::ReplaceClip);
    if (rotation_ != 0) {
        // The centre is taken in floating point because QRect::center() rounds down to a pixel:
        // for a width of 24 it gives 11, not 12, and the icon would wobble as it turns.
        const QPointF centre = QRectF(area).center();
        painter.translate(centre);
        painter.rotate(rotation_);
        painter.translate(-centre);
    }
    player_.paint(painter, QRectF(target));
}

void apply_icon_size(IconWidget* widget, double width, double height)
{
    // Without a loaded icon the size is invalid (-1 by -1), so the check below derives nothing.
    const QSize natural = widget->renderer().isValid() ? widget->renderer().defaultSize() : QSize();
    const double w = natural.width();
    const double h = natural.height();
    if (w > 0 && h > 0) {
        // A 24x12 icon with width 48 has ratio 2 and gets height 24.
        if (width > 0 && height <= 0)
            height = width / (w / h);
        else if (height > 0 && width <= 0)
            width = (w / h) * height;
    }
    if (width > 0) {
        widget->setFixedWidth(fixed_extent(width));
    } else {
        // A fixed width sets both minimum and maximum, so both are reset to release one set by an
        // earlier call.
        widget->setMinimumWidth(0);
        widget->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (height > 0) {
        widget->setFixedHeight(fixed_extent(height));
    } else {
        widget->setMinimumHeight(0);
        widget->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

}  // namespace Pelora::Desktop
