#include "desktop/max_width.h"

#include <QEvent>

#include <algorithm>

namespace Pelora::Desktop {

MaxWidthContainer::MaxWidthContainer(QWidget* child_widget, int cap) : MaxWidthContainer(cap, nullptr)
{
    take_child(child_widget);
}

MaxWidthContainer::MaxWidthContainer(int cap, QWidget* parent) : QWidget(parent), max_width_(cap)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MaxWidthContainer::take_child(QWidget* child_widget)
{
    child_ = child_widget;
    if (child_->parentWidget() != this)
        child_->setParent(this);
    child_->installEventFilter(this);
}

void MaxWidthContainer::set_fixed_mode(bool on)
{
    if (on == fixed_mode_)
        return;
    fixed_mode_ = on;
    forget_answers();
    setMaximumWidth(on ? max_width_ : QWIDGETSIZE_MAX);
    setSizePolicy(on ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Preferred);
    republish();
    place();
}

void MaxWidthContainer::set_max_width(int cap)
{
    if (cap == max_width_)
        return;
    max_width_ = cap;
    forget_answers();
    if (fixed_mode_)
        setMaximumWidth(cap);
    republish();
    place();
}

void MaxWidthContainer::place()
{
    const int w = std::min(width(), max_width_);
    child_->setGeometry((width() - w) / 2, 0, w, height());
}

bool MaxWidthContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == child_ && event->type() == QEvent::LayoutRequest)
        child_changed();
    return QWidget::eventFilter(watched, event);
}

bool MaxWidthContainer::event(QEvent* event)
{
    // Without a layout of our own, a change of the child's size limits arrives as a layout
    // request to us; the parent's layout must hear of it.
    if (event->type() == QEvent::LayoutRequest && child_)
        child_changed();
    return QWidget::event(event);
}

void MaxWidthContainer::child_changed()
{
    // Most changes inside a child (a new text, a colour) leave its size as it was; telling the
    // parent anyway lays out every sibling again, which for a long list costs far more than the
    // change itself.
    if (!record_complete || !answers_hold()) {
        forget_answers();
        republish();
    }
    place();
}

void MaxWidthContainer::republish()
{
    updateGeometry();
    record_complete = true;
}

void MaxWidthContainer::forget_answers()
{
    heights.clear();
    told_hint = QSize();
    told_minimum_hint = QSize();
    told_height_for_width = -1;
    record_complete = false;
}

bool MaxWidthContainer::answers_hold() const
{
    if (told_height_for_width >= 0 && child_->hasHeightForWidth() != (told_height_for_width == 1))
        return false;
    if (told_hint.isValid() && hint_now() != told_hint)
        return false;
    if (told_minimum_hint.isValid() && minimum_hint_now() != told_minimum_hint)
        return false;
    for (const auto& [w, h] : heights)
        if (height_now(w) != h)
            return false;
    return true;
}

namespace {

// The child's own height limits (a fixed Size.Height, a collapsed maximum of 0) apply to the
// container too; a layout would honour them for the child itself but cannot see through us.
int limited_height(const QWidget* widget, int height)
{
    return std::max(std::min(height, widget->maximumHeight()), widget->minimumHeight());
}

// Answers recorded per container; past this the record is dropped and the parent told anew.
constexpr std::size_t max_recorded_heights = 8;

}  // namespace

QSize MaxWidthContainer::hint_now() const
{
    QSize hint = child_->sizeHint();
    if (max_width_ < hint.width() && child_->hasHeightForWidth())
        hint.setHeight(child_->heightForWidth(max_width_));
    hint.setWidth(fixed_mode_ ? max_width_ : std::min(hint.width(), max_width_));
    hint.setHeight(limited_height(child_, std::max(hint.height(), child_->minimumSizeHint().height())));
    return hint;
}

QSize MaxWidthContainer::minimum_hint_now() const
{
    const int height =
        child_->minimumHeight() > 0 ? child_->minimumHeight() : child_->minimumSizeHint().height();
    return {0, limited_height(child_, height)};
}

int MaxWidthContainer::height_now(int capped_width) const
{
    return child_->hasHeightForWidth() ? limited_height(child_, child_->heightForWidth(capped_width))
                                       : child_->heightForWidth(capped_width);
}

QSize MaxWidthContainer::sizeHint() const
{
    const QSize hint = hint_now();
    if (!told_hint.isValid())
        told_hint = hint;
    else if (hint != told_hint)
        record_complete = false;
    return hint;
}

QSize MaxWidthContainer::minimumSizeHint() const
{
    const QSize hint = minimum_hint_now();
    if (!told_minimum_hint.isValid())
        told_minimum_hint = hint;
    else if (hint != told_minimum_hint)
        record_complete = false;
    return hint;
}

int MaxWidthContainer::heightForWidth(int width) const
{
    // Layouts ask at more than one width in a pass (a scroll area at its minimum and at its
    // real width); the child's layout keeps only the last one, so every capped child of a long
    // list was laid out again on every change. The answers are reused while we are shown: any
    // change of the child then reaches us as a layout request first. While hidden they are only
    // recorded, as what the parent's layout may have kept.
    const int capped = std::min(width, max_width_);
    const bool shown = isVisible();
    for (auto& [w, h] : heights) {
        if (w != capped)
            continue;
        if (shown)
            return h;
        const int height = height_now(capped);
        if (height != h)
            record_complete = false;
        h = height;
        return height;
    }
    const int height = height_now(capped);
    if (heights.size() >= max_recorded_heights) {
        heights.erase(heights.begin());
        record_complete = false;
    }
    heights.emplace_back(capped, height);
    return height;
}

bool MaxWidthContainer::hasHeightForWidth() const
{
    const bool answer = child_->hasHeightForWidth();
    if (told_height_for_width < 0)
        told_height_for_width = answer ? 1 : 0;
    else if (answer != (told_height_for_width == 1))
        record_complete = false;
    return answer;
}

void MaxWidthContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MaxWidthContainer::showEvent(QShowEvent* event)
{
    // Answers given while hidden were given at whatever width the widgets had before their
    // parents laid them out, and the child may have changed since without telling us. The
    // parent's layout hears of it now, while it lays out anyway, rather than on the first change.
    if (!record_complete || !heights.empty() || told_hint.isValid() || told_minimum_hint.isValid() ||
        told_height_for_width >= 0) {
        forget_answers();
        republish();
    }
    QWidget::showEvent(event);
    place();
}

}  // namespace Pelora::Desktop
