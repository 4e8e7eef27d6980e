#include "desktop/caption_item.h"

#include <QAccessible>
#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "desktop/label_text.h"
#include "desktop/layout_rules.h"

namespace Pelora::Desktop {

namespace {

// A label's own alignment of its text, before any call changes it.
constexpr Qt::Alignment label_alignment = Qt::AlignLeft | Qt::AlignVCenter;

// The sizes Qt's layouts give widget items that may grow, aligned and not.
constexpr int layout_size_max = QLAYOUTSIZE_MAX;
constexpr int widget_size_max = QWIDGETSIZE_MAX;

}  // namespace

CaptionItem::CaptionItem(QWidget* host, const QString& text, const QFont& font)
    : host_(host), text_(text), font_(font)
{
}

bool CaptionItem::paints_like_a_label(const QWidget* host)
{
    // A style sheet (the application's or one above the host) styles labels on its own terms.
    if (host->style()->inherits("QStyleSheetStyle"))
        return false;
    // Platforms may give labels (and frames, which labels are) a palette or font of their own.
    for (const char* kind : {"QLabel", "QFrame"})
        if (QApplication::palette(kind) != QGuiApplication::palette() ||
            QApplication::font(kind) != QApplication::font())
            return false;
    return true;
}

void CaptionItem::set_text(const QString& value)
{
    if (value == text_)
        return;
    text_ = value;
    hint_ = QSize();
    if (QLayout* layout = host_->layout())
        layout->invalidate();
    repaint();
    // The button names itself after its caption.
    if (QAccessible::isActive() && host_->accessibleName().isEmpty()) {
        QAccessibleEvent event(host_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void CaptionItem::set_font(const QFont& value)
{
    if (value == font_)
        return;
    font_ = value;
    hint_ = QSize();
    if (QLayout* layout = host_->layout())
        layout->invalidate();
    repaint();
}

void CaptionItem::set_color(const QString& value)
{
    color_ = value;
    apply_colour();
}

void CaptionItem::set_opacity(double value)
{
    if (value == opacity_)
        return;
    opacity_ = value;
    apply_colour();
}

void CaptionItem::apply_colour()
{
    const QColor k = label_text_colour(color_, opacity_, host_, host_);
    if (k == applied_)
        return;
    applied_ = k;
    repaint();
}

QColor CaptionItem::text_colour() const
{
    return applied_.isValid() ? applied_ : host_->palette().color(QPalette::WindowText);
}

int CaptionItem::text_alignment() const
{
    return label_text_alignment(text_, label_alignment, false);
}

void CaptionItem::repaint() const
{
    if (!rect_.isEmpty())
        host_->update(rect_);
}

void CaptionItem::paint(QPainter& painter) const
{
    // A label paints nothing for an empty text, and nothing at all with no area.
    if (text_.isEmpty() || rect_.isEmpty())
        return;
    painter.save();
    // The label's own widget clipped whatever reaches past its rectangle.
    painter.setClipRect(rect_, Qt::IntersectClip);
    painter.setFont(font_);
    draw_label_text(painter, host_, rect_, text_alignment(), text_, applied_);
    painter.restore();
}

QSize CaptionItem::sizeHint() const
{
    // Unwrapped, a label measures its whole text the same at its own width, at none and at the
    // largest, so both hints (and the minimum size) are this one measurement.
    if (!hint_.isValid()) {
        const int flags = text_alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter);
        hint_ = label_text_size(font_, text_, flags, 2000).expandedTo(QSize(0, 0));
    }
    return hint_;
}

QSize CaptionItem::minimumSize() const
{
    return sizeHint();
}

QSize CaptionItem::maximumSize() const
{
    // A label may grow both ways; alignment in a direction lets the item take any room there.
    const Qt::Alignment aligned = alignment();
    const bool across = aligned & Qt::AlignHorizontal_Mask;
    const bool down = aligned & Qt::AlignVertical_Mask;
    if (across && down)
        return {layout_size_max, layout_size_max};
    return {across ? layout_size_max : widget_size_max, down ? layout_size_max : widget_size_max};
}

Qt::Orientations CaptionItem::expandingDirections() const
{
    return {};
}

void CaptionItem::setGeometry(const QRect& rect)
{
    // Where a widget item puts a label in the rectangle: its hinted size where aligned, moved to
    // the alignment's side in the host's direction, and kept inside the host.
    const QSize preferred = sizeHint();
    const QRect s = widget_item_place(rect, alignment(), host_->layoutDirection(), maximumSize(), preferred,
                                      [&](int) { return preferred.height(); });
    // A widget never takes a negative size.
    const QRect placed(s.x(), s.y(), std::max(s.width(), 0), std::max(s.height(), 0));
    if (placed == rect_)
        return;
    repaint();
    rect_ = placed;
    repaint();
}

QRect CaptionItem::geometry() const
{
    return rect_;
}

bool CaptionItem::isEmpty() const
{
    return false;
}

QSizePolicy::ControlTypes CaptionItem::controlTypes() const
{
    return QSizePolicy::Label;
}

}  // namespace Pelora::Desktop
