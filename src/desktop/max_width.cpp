#include "desktop/max_width.h"

#include "desktop/box_layout.h"
#include "desktop/layout_rules.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <unordered_map>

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
    if (!answers_hold())
        republish();
    place();
}

void MaxWidthContainer::republish()
{
    told_.forget();
    updateGeometry();
}

bool MaxWidthContainer::answers_hold() const
{
    return told_.hold([this] { return child_->hasHeightForWidth(); }, [this] { return hint_now(); },
                      [this] { return minimum_hint_now(); }, [this](int w) { return height_now(w); });
}

namespace {

// The child's own height limits (a fixed Size.Height, a collapsed maximum of 0) apply to the
// cap too; a layout would honour them for the child itself but cannot see through the cap.
int limited_height(const QWidget* widget, int height)
{
    return std::max(std::min(height, widget->maximumHeight()), widget->minimumHeight());
}

// Heights recorded per cap; past this the record is incomplete and the parent told anew.
constexpr std::size_t max_recorded_heights = 8;

}  // namespace

void ToldAnswers::hint(QSize answer)
{
    if (!hint_.isValid())
        hint_ = answer;
    else if (answer != hint_)
        complete_ = false;
}

void ToldAnswers::minimum(QSize answer)
{
    if (!minimum_.isValid())
        minimum_ = answer;
    else if (answer != minimum_)
        complete_ = false;
}

void ToldAnswers::height_for_width(bool answer)
{
    if (height_for_width_ < 0)
        height_for_width_ = answer ? 1 : 0;
    else if (answer != (height_for_width_ == 1))
        complete_ = false;
}

void ToldAnswers::height(int width, int answer)
{
    for (auto& [w, h] : heights_) {
        if (w != width)
            continue;
        if (h != answer)
            complete_ = false;
        h = answer;
        return;
    }
    if (heights_.size() >= max_recorded_heights) {
        heights_.erase(heights_.begin());
        complete_ = false;
    }
    heights_.emplace_back(width, answer);
}

std::optional<int> ToldAnswers::told_height(int width) const
{
    for (const auto& [w, h] : heights_)
        if (w == width)
            return h;
    return std::nullopt;
}

bool ToldAnswers::untouched() const
{
    return complete_ && heights_.empty() && !hint_.isValid() && !minimum_.isValid() && height_for_width_ < 0;
}

void ToldAnswers::forget()
{
    heights_.clear();
    hint_ = QSize();
    minimum_ = QSize();
    height_for_width_ = -1;
    complete_ = true;
}

QSize capped_hint(const QWidget* child, int cap, bool fixed_mode)
{
    QSize hint = child->sizeHint();
    if (cap < hint.width() && child->hasHeightForWidth())
        hint.setHeight(child->heightForWidth(cap));
    hint.setWidth(fixed_mode ? cap : std::min(hint.width(), cap));
    hint.setHeight(limited_height(child, std::max(hint.height(), child->minimumSizeHint().height())));
    return hint;
}

QSize capped_minimum_hint(const QWidget* child)
{
    const int height =
        child->minimumHeight() > 0 ? child->minimumHeight() : child->minimumSizeHint().height();
    return {0, limited_height(child, height)};
}

int capped_height(const QWidget* child, int capped_width)
{
    return child->hasHeightForWidth() ? limited_height(child, child->heightForWidth(capped_width))
                                      : child->heightForWidth(capped_width);
}

QSize MaxWidthContainer::hint_now() const
{
    return capped_hint(child_, max_width_, fixed_mode_);
}

QSize MaxWidthContainer::minimum_hint_now() const
{
    return capped_minimum_hint(child_);
}

int MaxWidthContainer::height_now(int capped_width) const
{
    return capped_height(child_, capped_width);
}

QSize MaxWidthContainer::sizeHint() const
{
    const QSize hint = hint_now();
    told_.hint(hint);
    return hint;
}

QSize MaxWidthContainer::minimumSizeHint() const
{
    const QSize hint = minimum_hint_now();
    told_.minimum(hint);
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
    if (isVisible())
        if (const std::optional<int> told = told_.told_height(capped))
            return *told;
    const int height = height_now(capped);
    told_.height(capped, height);
    return height;
}

bool MaxWidthContainer::hasHeightForWidth() const
{
    const bool answer = child_->hasHeightForWidth();
    told_.height_for_width(answer);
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
    if (!told_.untouched())
        republish();
    QWidget::showEvent(event);
    place();
}

namespace {

// The capped widget whose own layout is being put in force right now (by CapGate), if any.
QWidget* laying_out = nullptr;

// Never destroyed: an item may outlive static objects destroyed at exit.
std::unordered_map<const QWidget*, CapItem*>& cap_items()
{
    static auto* items = new std::unordered_map<const QWidget*, CapItem*>;
    return *items;
}

// Puts the layout of a capped widget in force when it asks for it, as Qt would, but with the
// widget marked: its request to its parent's layout, which Qt makes at the end, can then be
// recognised (cap_keeps_layout). An application filter, because a widget's own layout hears the
// request before any filter of the widget does.
class CapGate : public QObject {
public:
    explicit CapGate(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::LayoutRequest || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QLayout* layout = widget->layout();
        if (!layout || !widget->isVisible() || !cap_items().contains(widget))
            return false;
        QWidget* const outer = laying_out;
        laying_out = widget;
        layout->activate();
        laying_out = outer;
        // The layout is in force now; Qt's own handling of the request finds nothing to do.
        return false;
    }
};

void install_gate()
{
    static QPointer<CapGate> gate;
    if (gate || !QCoreApplication::instance())
        return;
    gate = new CapGate(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(gate);
}

}  // namespace

bool cap_keeps_layout(const QLayout* layout)
{
    QWidget* const widget = laying_out;
    if (!widget)
        return false;
    const QWidget* holder = widget->parentWidget();
    if (!holder || holder->layout() != layout)
        return false;
    const auto found = cap_items().find(widget);
    return found != cap_items().end() && found->second->child_changed();
}

// The container's size policy is Expanding across (Preferred in fixed mode) and Preferred down:
// both may shrink and grow, so its item's minimum is its minimum hint and its item's maximum its
// own limits; its minimum size is never set.
CapItem::CapItem(QWidget* child, int cap, bool fixed_mode)
    : QWidgetItem(child), fixed_mode_(fixed_mode), max_width_(cap)
{
    install_gate();
    cap_items()[child] = this;
}

CapItem::~CapItem()
{
    const auto found = cap_items().find(widget());
    if (found != cap_items().end() && found->second == this)
        cap_items().erase(found);
}

void CapItem::set_fixed_mode(bool on)
{
    if (on == fixed_mode_)
        return;
    fixed_mode_ = on;
    told_.forget();
    kept_at_ = 0;
}

void CapItem::set_max_width(int cap)
{
    if (cap == max_width_)
        return;
    max_width_ = cap;
    told_.forget();
    kept_at_ = 0;
}

bool CapItem::answers_hold() const
{
    return told_.hold([this] { return widget()->hasHeightForWidth(); }, [this] { return hint_now(); },
                      [this] { return minimum_now(); }, [this](int w) { return height_now(w); });
}

bool CapItem::child_changed()
{
    if (!answers_hold()) {
        told_.forget();
        return false;
    }
    if (placed_.isValid())
        place_child();
    return true;
}

QSize CapItem::container_maximum() const
{
    return {fixed_mode_ ? max_width_ : QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
}

QSize CapItem::hint_now() const
{
    const QSize hint =
        capped_hint(widget(), max_width_, fixed_mode_).expandedTo(capped_minimum_hint(widget()));
    return hint.boundedTo(container_maximum()).expandedTo(QSize(0, 0));
}

QSize CapItem::minimum_now() const
{
    return capped_minimum_hint(widget()).boundedTo(container_maximum()).expandedTo(QSize(0, 0));
}

int CapItem::height_now(int capped_width) const
{
    // The container's own height limits are free; a widget item never answers below 0.
    return std::max(capped_height(widget(), capped_width), 0);
}

void CapItem::refresh_kept() const
{
    const QWidget* child = widget();
    std::uint64_t now = 0;
    QSize minimum, maximum;
    if (const auto* own = qobject_cast<const BoxLayout*>(child->layout())) {
        now = own->generation();
        minimum = child->minimumSize();
        maximum = child->maximumSize();
    } else if (const QWidget* parent = child->parentWidget()) {
        if (const auto* holder = qobject_cast<const BoxLayout*>(parent->layout()))
            now = holder->generation();
    }
    if (now != 0 && kept_at_ == now && kept_limits_[0] == minimum && kept_limits_[1] == maximum)
        return;
    kept_at_ = now;
    kept_limits_[0] = minimum;
    kept_limits_[1] = maximum;
    kept_hint_ = QSize();
    kept_minimum_ = QSize();
    kept_height_count_ = 0;
    kept_height_for_width_ = -1;
}

QSize CapItem::sizeHint() const
{
    refresh_kept();
    if (!kept_hint_.isValid())
        kept_hint_ = hint_now();
    told_.hint(kept_hint_);
    return kept_hint_;
}

QSize CapItem::minimumSize() const
{
    refresh_kept();
    if (!kept_minimum_.isValid())
        kept_minimum_ = minimum_now();
    told_.minimum(kept_minimum_);
    return kept_minimum_;
}

QSize CapItem::maximumSize() const
{
    const Qt::Alignment a = alignment();
    if ((a & Qt::AlignHorizontal_Mask) && (a & Qt::AlignVertical_Mask))
        return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX};
    QSize s = container_maximum();
    if (a & Qt::AlignHorizontal_Mask)
        s.setWidth(QLAYOUTSIZE_MAX);
    if (a & Qt::AlignVertical_Mask)
        s.setHeight(QLAYOUTSIZE_MAX);
    return s;
}

Qt::Orientations CapItem::expandingDirections() const
{
    Qt::Orientations e = fixed_mode_ ? Qt::Orientations() : Qt::Horizontal;
    if (alignment() & Qt::AlignHorizontal_Mask)
        e &= ~Qt::Horizontal;
    return e;
}

bool CapItem::hasHeightForWidth() const
{
    refresh_kept();
    if (kept_height_for_width_ < 0)
        kept_height_for_width_ = widget()->hasHeightForWidth() ? 1 : 0;
    const bool answer = kept_height_for_width_ == 1;
    told_.height_for_width(answer);
    return answer;
}

int CapItem::heightForWidth(int width) const
{
    const int capped = std::min(width, max_width_);
    refresh_kept();
    int height = -1;
    for (unsigned char i = 0; i < kept_height_count_; ++i)
        if (kept_heights_[i].first == capped)
            height = kept_heights_[i].second;
    if (height < 0) {
        height = height_now(capped);
        // The newest two, the newer first.
        kept_heights_[1] = kept_heights_[0];
        kept_heights_[0] = {capped, height};
        kept_height_count_ = static_cast<unsigned char>(std::min(kept_height_count_ + 1, 2));
    }
    told_.height(capped, height);
    return height;
}

int CapItem::minimumHeightForWidth(int width) const
{
    return heightForWidth(width);
}

void CapItem::setGeometry(const QRect& rect)
{
    // Where a widget item would put the container within `rect`; it asks for hints only when
    // aligned.
    const Qt::Alignment a = alignment();
    const QSize preferred = a & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask) ? sizeHint() : QSize();
    const QRect placed =
        widget_item_place(rect, a, widget()->layoutDirection(), maximumSize(), preferred, [&](int width) {
            return hasHeightForWidth() ? heightForWidth(width) : preferred.height();
        });
    QSize s = placed.size();
    // A widget keeps to its limits (a fixed-mode container to the cap) and is never below 0.
    s = s.boundedTo(container_maximum()).expandedTo(QSize(0, 0));
    placed_ = QRect(placed.topLeft(), s);
    place_child();
}

void CapItem::place_child()
{
    // Where the container would place the child inside itself.
    const int w = std::min(placed_.width(), max_width_);
    const QRect rect(placed_.x() + (placed_.width() - w) / 2, placed_.y(), w, placed_.height());
    // A widget placed again where it is marks its opaque region anew, and that of everything
    // inside it: a long list laid out again walked every card's children. A container placed
    // again left its child alone.
    QWidget* child = widget();
    if (child->geometry() == rect && child->testAttribute(Qt::WA_Resized) &&
        child->testAttribute(Qt::WA_Moved))
        return;
    child->setGeometry(rect);
}

CapItem* cap_item_at(const QLayout* layout, int index)
{
    return layout && index >= 0 ? dynamic_cast<CapItem*>(layout->itemAt(index)) : nullptr;
}

}  // namespace Pelora::Desktop
