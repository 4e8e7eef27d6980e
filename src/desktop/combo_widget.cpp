#include "desktop/combo_widget.h"

#include <QAbstractItemView>
#include <QColor>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

#include "desktop/focus_ring.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

namespace {

// " color: <c>;" when the node has a text colour, else nothing.
QString color_rule(const std::string& color)
{
    return color.empty() ? QString() : " color: " + QString::fromStdString(color) + ";";
}

// The popup's background: a plain fill that is not fully transparent, else none.
QString popup_background(const Layers::ComputedStyle& style)
{
    if (style.fill_gradient || style.fill.empty())
        return {};
    const QString fill = QString::fromStdString(style.fill);
    return QColor::fromString(fill).alpha() > 0 ? fill : QString();
}

// Qt's combo clips a label that does not fit; this one shortens it with an ellipsis instead.
class LabelCombo : public QComboBox {
public:
    explicit LabelCombo(QWidget* parent) : QComboBox(parent) {}

    QString shown_text() const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return option.currentText;
    }

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override
    {
        QComboBox::initStyleOption(option);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, option, QStyle::SC_ComboBoxEditField, this);
        // The style draws the label one pixel in from each side of the field.
        const int room = std::max(field.width() - 2, 0);
        option->currentText = option->fontMetrics.elidedText(option->currentText, Qt::ElideRight, room);
    }
};

}  // namespace

ComboWidget::ComboWidget() : VBoxWidget(nullptr), combo(new LabelCombo(this))
{
    // The hint follows the longest label; the geometry stays the one lay_out() gives.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->installEventFilter(this);
    combo->setCursor(Qt::PointingHandCursor);
    connect(combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && on_change)
            on_change(combo->itemData(index).toString().toStdString());
    });
}

void ComboWidget::configure(const Layers::ComputedStyle& style, const ComboOptions& list,
                            const std::string& selected)
{
    const int border = static_cast<int>(style.border_thickness);
    margin_left = static_cast<int>(style.padding_left) + border;
    margin_top = static_cast<int>(style.padding_top) + border;
    margin_right = static_cast<int>(style.padding_right) + border;
    margin_bottom = static_cast<int>(style.padding_bottom) + border;

    const QString text_rule = color_rule(style.text_color);
    QString sheet = "QComboBox { background: transparent; border: none;" + text_rule +
                    " } QComboBox::drop-down { border: none; width: 0px; }";
    if (const QString background = popup_background(style); !background.isEmpty()) {
        const QString edge = !style.border_fill.empty() && !style.border_gradient
                                 ? QString::fromStdString(style.border_fill)
                                 : QString::fromStdString(style.text_color);
        sheet += " QComboBox QAbstractItemView { background: " + background + "; border: 1px solid " + edge +
                 ";" + text_rule + " }";
    }
    combo->setStyleSheet(sheet);

    color = QString::fromStdString(style.text_color);
    font_size = style.font_size > 0 ? style.font_size : 14.0;
    QFont font = combo->font();
    font.setPixelSize(static_cast<int>(font_size + 0.5));
    apply_font_family(font, style.font_family);
    combo->setFont(font);

    // An unchanged list leaves the items, and a popup the user has open, alone.
    if (list != options) {
        options = list;
        combo->clear();
        for (const auto& [value, label] : options)
            combo->addItem(QString::fromStdString(label), QString::fromStdString(value));
    }
    const int index = combo->findData(QString::fromStdString(selected));
    if (index >= 0 && index != combo->currentIndex())
        combo->setCurrentIndex(index);
    lay_out();
}

QString ComboWidget::shown_label() const
{
    return static_cast<const LabelCombo*>(combo)->shown_text();
}

QSize ComboWidget::sizeHint() const
{
    return combo->sizeHint() + QSize(margin_left + margin_right + chevron_room(), margin_top + margin_bottom);
}

QSize ComboWidget::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

bool ComboWidget::eventFilter(QObject* watched, QEvent* event)
{
    // With AdjustToContents the combo resizes itself to its hint a moment after its items change,
    // which would cut the label short or run it under the chevron; it goes back where it belongs.
    if (watched == combo && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        if (combo->geometry() != inner_rect())
            lay_out();
    // The combo inside has the focus; the box around it shows the ring, as a button does.
    if (watched == combo && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason)
            ring_shown_ = reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason;
        update();
    } else if (watched == combo && event->type() == QEvent::FocusOut) {
        update();
    }
    return VBoxWidget::eventFilter(watched, event);
}

void ComboWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    combo->showPopup();
}

void ComboWidget::paintEvent(QPaintEvent* event)
{
    VBoxWidget::paintEvent(event);
    if (ring_shown_ && combo->hasFocus()) {
        QPainter ring(this);
        if (opacity < 1)
            ring.setOpacity(std::max(opacity, 0.0));
        paint_focus_ring(ring, QRectF(rect()), node_style, focus_ring_color(node_style, palette()));
    }

    QColor ink = color.isEmpty() ? palette().color(QPalette::WindowText) : QColor::fromString(color);
    ink.setAlphaF(0.5f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (opacity < 1)
        painter.setOpacity(std::max(opacity, 0.0));
    painter.setPen(QPen(ink, std::max(font_size / 9, 1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    const double x = width() - margin_right - chevron_room() * 0.5;
    const double s = font_size * 0.22;
    const double m = height() * 0.5;
    const QPointF points[] = {{x - s, m - s / 2}, {x, m + s / 2}, {x + s, m - s / 2}};
    painter.drawPolyline(points, 3);
}

void ComboWidget::resizeEvent(QResizeEvent* event)
{
    VBoxWidget::resizeEvent(event);
    lay_out();
}

int ComboWidget::chevron_room() const
{
    return static_cast<int>(font_size * 1.2 + 0.5);
}

QRect ComboWidget::inner_rect() const
{
    return QRect(margin_left, margin_top, std::max(width() - margin_left - margin_right - chevron_room(), 0),
                 std::max(height() - margin_top - margin_bottom, 0));
}

void ComboWidget::lay_out()
{
    combo->setGeometry(inner_rect());
    combo->view()->setMinimumWidth(width());
}

}  // namespace Pelora::Desktop
