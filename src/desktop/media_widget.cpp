/*
 * Resolves media sources to files, fits pictures into their widgets and turns a node's style into
 * size constraints. The directory list that set_media_roots replaces is shared by the whole
 * process, and resolve_media_path reads it afresh on each call. apply_media_size stores the
 * style's aspect ratio in the widget, and heightForWidth then derives the height from it whenever
 * a layout asks. Change the ratio through apply_media_size, since that also updates the size
 * policy and tells the layout.
 */
#include "desktop/media_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QPainterPath>

#include <algorithm>
#include <utility>

#include "desktop/painter_paths.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

namespace {

std::vector<std::string>& roots_storage()
{
    static std::vector<std::string> roots;
    return roots;
}

// Rounds a requested size to whole pixels; absurd requests stop at Qt's largest widget size.
int rounded_extent(double requested)
{
    // The limit is applied while the value is still a double, because casting a double beyond the
    // range of int is undefined. Both callers pass only positive sizes, so adding a half and
    // truncating rounds to nearest: 99.5 gives 100.
    return static_cast<int>(std::min(requested + 0.5, static_cast<double>(QWIDGETSIZE_MAX)));
}

void fix_width(QWidget* widget, double width)
{
    if (width > 0) {
        widget->setFixedWidth(rounded_extent(width));
    } else {
        // setFixedWidth sets both the minimum and the maximum, so both are reset here; otherwise a
        // width from an earlier style would stick.
        widget->setMinimumWidth(0);
        widget->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void fix_height(QWidget* widget, double height)
{
    if (height > 0) {
        widget->setFixedHeight(rounded_extent(height));
    } else {
        widget->setMinimumHeight(0);
        widget->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

}  // namespace

void set_media_roots(std::vector<std::string> roots)
{
    roots_storage() = std::move(roots);
}

const std::vector<std::string>& media_roots()
{
    return roots_storage();
}

QString resolve_media_path(const std::string& text)
{
    if (text.empty())
        return {};
    const QString path = QString::fromStdString(text);
    if (QDir::isAbsolutePath(path))
        return QFileInfo::exists(path) ? path : QString();
    // Order matters: the first root holding the file wins. A directory of that name is passed over
    // and the search goes on, whereas an absolute path may name a directory.
    for (const std::string& root : roots_storage()) {
        const QString candidate = QString::fromStdString(root) + QLatin1Char('/') + path;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QRectF fitted_rect(QSize natural, QSize area, bool contain)
{
    if (natural.isEmpty())
        return {};
    const QSizeF scaled =
        QSizeF(natural).scaled(QSizeF(area), contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    // For a 200x100 picture in a 100x100 area, containing gives 100x50 at (0, 25). Covering gives
    // 200x100 at (-50, 0), which sticks out on both sides.
    QRectF rect(QPointF(0, 0), scaled);
    rect.moveCenter(QRectF(QPointF(0, 0), QSizeF(area)).center());
    return rect;
}

MediaWidget::MediaWidget(QWidget* parent) : QWidget(parent) {}

// The inner max keeps the clamp's bounds in order, which std::clamp requires. With a width fixed
// at 200 and an aspect of 2, an offer of 500 answers 100.
int MediaWidget::heightForWidth(int width) const
{
    // Layouts offer the width of the space around; a fixed width is what the widget will get.
    width = std::clamp(width, minimumWidth(), std::max(minimumWidth(), maximumWidth()));
    if (aspect > 0)
        return static_cast<int>(width / aspect + 0.5);
    return QWidget::heightForWidth(width);
}

bool MediaWidget::hasHeightForWidth() const
{
    return aspect > 0 || QWidget::hasHeightForWidth();
}

void MediaWidget::set_opacity(double value)
{
    if (value == opacity)
        return;
    opacity = value;
    update();
}

// The clip set here stays on the painter, so whatever is drawn next with it is also cut to the
// rounded shape.
void MediaWidget::paint_background(QPainter& painter, const Layers::ComputedStyle& style)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (opacity < 1)
        painter.setOpacity(std::max(opacity, 0.0));
    paint_rounded_background(painter, QRectF(rect()), style);
}

void apply_media_size(MediaWidget* widget, const Layers::ComputedStyle& s)
{
    if (s.aspect_ratio != widget->aspect) {
        widget->aspect = s.aspect_ratio;
        QSizePolicy policy = widget->sizePolicy();
        // The base hasHeightForWidth falls back on this flag, so it has to be cleared again when
        // the ratio goes away.
        policy.setHeightForWidth(widget->aspect > 0);
        widget->setSizePolicy(policy);
        widget->updateGeometry();
    }
    if (s.aspect_ratio > 0) {
        fix_width(widget, s.width);
        // Zero frees the height even if the style sets one; a fixed height would override the
        // ratio.
        fix_height(widget, 0);
        return;
    }
    if (s.fit == "Aspect") {
        double width = s.width;
        double height = s.height;
        const QSize natural = widget->natural_size();
        // Without a natural size there is no ratio to divide by, and a missing side stays
        // unconstrained. A 400x200 picture with only a width of 300 gets a height of 150; when
        // both sides are set, both are kept.
        if (natural.width() > 0 && natural.height() > 0) {
            const double ratio = static_cast<double>(natural.width()) / natural.height();
            if (width > 0 && height <= 0)
                height = width / ratio;
            else if (height > 0 && width <= 0)
                width = ratio * height;
        }
        fix_width(widget, width);
        fix_height(widget, height);
        return;
    }
    apply_fixed_size(widget, s);
}

}  // namespace Pelora::Desktop
