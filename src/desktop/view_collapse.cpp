// Collapsing and expanding: a node whose Collapsed value changes animates its height between its
// natural height and 0 instead of jumping.
#include <QEasingCurve>
#include <QVariantAnimation>

#include <algorithm>

#include "desktop/floating_panels.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

namespace {

constexpr int collapse_duration_ms = 150;

void set_height_limit(QWidget* widget, int height)
{
    widget->setMinimumHeight(height);
    widget->setMaximumHeight(height);
}

}  // namespace

void DesktopView::collapse(ViewNode& d, const std::string& path, bool collapsed)
{
    QWidget* widget = d.widget();
    if (collapsed == d.collapsed) {
        if (d.collapse_animation()) {
            // The node's sizing has just reset the limits; the running animation keeps its height.
            set_height_limit(widget, d.collapse_animation()->currentValue().toInt());
        } else if (collapsed) {
            // Both limits: a fixed Size.Height has just set the minimum, which would outweigh a
            // maximum of 0 in the layout.
            set_height_limit(widget, 0);
        }
        // Expanded and at rest, the widget keeps the limits its sizing has just given it, so a
        // fixed Size.Height survives.
        return;
    }

    d.collapsed = collapsed;
    stop_collapse(d);
    // The limits of the node's sizing (free, or a fixed Size.Height): where an expansion ends.
    const int rest_min = widget->minimumHeight();
    const int rest_max = widget->maximumHeight();
    widget->setMaximumHeight(QWIDGETSIZE_MAX);
    const int natural = std::clamp(widget->sizeHint().height(), rest_min, rest_max);
    const int start = collapsed ? natural : 0;
    const int end = collapsed ? 0 : natural;
    set_height_limit(widget, start);

    auto* animation = new QVariantAnimation(widget);
    animation->setDuration(collapse_duration_ms);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(start);
    animation->setEndValue(end);
    d.set_collapse_animation(animation);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [this, widget](const QVariant& value) {
                         set_height_limit(widget, value.toInt());
                         floats_->relayout();
                     });
    QObject::connect(animation, &QVariantAnimation::finished, animation,
                     [this, path, animation, widget, collapsed, rest_min, rest_max] {
                         ViewNode* node = find_node(nodes_, path);
                         if (!node || node->collapse_animation() != animation)
                             return;
                         node->set_collapse_animation(nullptr);
                         if (collapsed) {
                             set_height_limit(widget, 0);
                         } else {
                             widget->setMinimumHeight(rest_min);
                             widget->setMaximumHeight(rest_max);
                         }
                         floats_->relayout();
                     });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace Pelora::Desktop

namespace Pelora::Desktop {

void DesktopView::stop_collapse(ViewNode& d)
{
    if (QVariantAnimation* animation = d.collapse_animation()) {
        d.set_collapse_animation(nullptr);
        animation->disconnect();
        animation->stop();
    }
}

}  // namespace Pelora::Desktop
