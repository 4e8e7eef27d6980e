#include "svg/icon_widget.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "svg/document.h"
#include "svg/icon_files.h"
#include "svg/recolor.h"

namespace Pelora::Desktop {
namespace {

constexpr int frame_interval_ms = 16;

// Qt's largest widget size; also bounds absurd requested sizes before they become an int.
int fixed_extent(double requested)
{
    return static_cast<int>(std::min(requested + 0.5, static_cast<double>(QWIDGETSIZE_MAX)));
}

}  // namespace

IconWidget::IconWidget(const std::string& name, QWidget* parent) : QWidget(parent), name_(name)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    svg_text_ = read_icon_svg(name_);
    load_animation();
}

IconWidget::~IconWidget() = default;

bool IconWidget::is_animated() const
{
    return animation_ && animation_->is_animated();
}

void IconWidget::load_animation()
{
    if (svg_text_.isEmpty())
        return;
    animation_ = std::make_unique<AnimatedSvg>(svg_text_.toStdString());
    if (!animation_->is_animated())
        return;
    clock_.start();
    frame_timer_ = new QTimer(this);
    connect(frame_timer_, &QTimer::timeout, this, &IconWidget::next_frame);
    frame_timer_->start(frame_interval_ms);
}

void IconWidget::set_icon_name(const std::string& name)
{
    if (name == name_)
        return;
    name_ = name;
    svg_text_ = read_icon_svg(name_);
    if (frame_timer_) {
        frame_timer_->stop();
        frame_timer_->deleteLater();
        frame_timer_ = nullptr;
    }
    animation_.reset();
    load_animation();
    render_frame();
}

void IconWidget::set_color(const std::string& color)
{
    color_ = color;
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
    if (is_animated()) {
        shown_frame_ = current_frame();
        load_frame(QString::fromStdString(shown_frame_));
    } else {
        load_frame(svg_text_);
    }
}

void IconWidget::next_frame()
{
    // A finished or holding animation writes the frame already shown on every tick; parsing and
    // painting it again would change nothing, so such a tick ends here.
    std::string frame = current_frame();
    if (frame == shown_frame_)
        return;
    shown_frame_ = std::move(frame);
    load_frame(QString::fromStdString(shown_frame_));
}

std::string IconWidget::current_frame() const
{
    return animation_->render_at(static_cast<double>(clock_.elapsed()));
}

void IconWidget::load_frame(const QString& text)
{
    renderer_.load(recolor_svg(text, color_));
    update();
}

void IconWidget::paintEvent(QPaintEvent*)
{
    if (!renderer_.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (opacity_ != 1.0)
        painter.setOpacity(opacity_);

    const QRect area = rect();
    QRect target = area;
    const QSize natural = renderer_.defaultSize();
    if (!fit_.empty() && !natural.isEmpty()) {
        const Qt::AspectRatioMode mode =
            fit_ == "Contain" || fit_ == "Aspect" ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
        target = QRect(QPoint(0, 0), natural.scaled(area.size(), mode));
        target.moveCenter(area.center());
    }
    if (!area.contains(target))
        painter.setClipRect(area, Qt::ReplaceClip);
    if (rotation_ != 0) {
        const QPointF centre = QRectF(area).center();
        painter.translate(centre);
        painter.rotate(rotation_);
        painter.translate(-centre);
    }
    renderer_.render(&painter, QRectF(target));
}

void apply_icon_size(IconWidget* widget, double width, double height)
{
    const QSize natural = widget->renderer().isValid() ? widget->renderer().defaultSize() : QSize();
    const double w = natural.width();
    const double h = natural.height();
    if (w > 0 && h > 0) {
        if (width > 0 && height <= 0)
            height = width / (w / h);
        else if (height > 0 && width <= 0)
            width = (w / h) * height;
    }
    if (width > 0) {
        widget->setFixedWidth(fixed_extent(width));
    } else {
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
