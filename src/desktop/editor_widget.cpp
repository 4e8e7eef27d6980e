/*
 * Wraps a borderless line edit, a placeholder label drawn over it and, once multi-line text is
 * asked for, a text edit made on demand. configure turns the style into margins and font sizes,
 * then hands over to the single-line or multi-line path; both end in lay_out, which must run after
 * those values are set. In single-line mode one number, `progress`, drives the label's position
 * and font: update_placeholder picks the end it moves to, and the animation feeds set_progress on
 * the way. `value` holds the last configured text and `applied` the one last compared, which is
 * how a repeated render is told from a new one.
 */
#include "desktop/editor_widget.h"

#include <QColor>
#include <QEasingCurve>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QVariantAnimation>

#include <algorithm>

#include "desktop/view.h"
#include "svg/icon_widget.h"

namespace Pelora::Desktop {

namespace {

constexpr int placeholder_ms = 150;
// Added to both the line edit's left text margin and the label's x in lay_out, so the two must
// keep using the same gap to stay aligned.
constexpr int text_gap = 4;

QString color_rule(const std::string& color)
{
    // An empty colour yields no rule at all, which leaves the widget's inherited text colour in
    // force.
    return color.empty() ? QString() : " color: " + QString::fromStdString(color) + ";";
}

int pixel_size(double size)
{
    // Rounds to the nearest whole pixel, because QFont takes integer pixel sizes: 10.08 gives 10,
    // 14.5 gives 15.
    return static_cast<int>(size + 0.5);
}

}  // namespace

EditorWidget::EditorWidget()
    : VBoxWidget(nullptr), line_edit(new QLineEdit(this)), placeholder_label(new QLabel(this)),
      placeholder_animation(new QVariantAnimation(this))
{
    line_edit->setFrame(false);
    // Focus events go to the inner line edit, not to this widget, so the filter is how the
    // placeholder learns of them.
    line_edit->installEventFilter(this);
    // textEdited fires for typing but not for setText, so this path needs no guard flag like the
    // one the text edit uses.
    connect(line_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (on_change)
            on_change(text.toStdString());
        update_placeholder(false);
    });

    // The label lies on top of the line edit; without this a click on the placeholder would not
    // reach the field below it.
    placeholder_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont italic = placeholder_label->font();
    italic.setItalic(true);
    placeholder_label->setFont(italic);

    placeholder_animation->setDuration(placeholder_ms);
    placeholder_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(placeholder_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& p) { set_progress(p.toDouble()); });
}

void EditorWidget::configure(const Layers::ComputedStyle& style, const std::string& placeholder,
                             const std::string& text, bool initial)
{
    font_size = style.font_size > 0 ? style.font_size : 14.0;
    // The floor keeps the floated label readable: 14 gives 10.08, while 12 would give 8.64 and is
    // raised to 9.
    small_size = std::max(font_size * 0.72, 9.0);
    const int border = static_cast<int>(style.border_thickness);
    margin_left = static_cast<int>(style.padding_left) + border;
    margin_top = static_cast<int>(style.padding_top) + border;
    margin_right = static_cast<int>(style.padding_right) + border;
    margin_bottom = static_cast<int>(style.padding_bottom) + border;
    // Example: the model sent "a" and the user typed "ab". A render that repeats "a" equals
    // `applied` and leaves "ab" alone; a render with "abc" differs and replaces it.
    value = QString::fromStdString(text);
    // Must be set before either path below runs, since font_at, and through it each line height,
    // reads it.
    family = style.font_family;

    // A model value that did not change never overwrites what the user is typing.
    const bool changed = initial ? !value.isEmpty() : value != applied;
    // Once multi-line, always multi-line: the text edit holds what the user typed.
    if (style.multiline || multiline)
        configure_multiline(style, QString::fromStdString(placeholder), changed);
    else
        configure_single_line(style, QString::fromStdString(placeholder), changed);
}

void EditorWidget::configure_multiline(const Layers::ComputedStyle& style, const QString& placeholder,
                                       bool changed)
{
    multiline = true;
    make_text_edit();
    line_edit->hide();
    placeholder_label->hide();
    if (icon)
        icon->hide();
    text_edit->show();

    text_edit->setReadOnly(style.read_only);
    if (style.wrap) {
        text_edit->setLineWrapMode(QTextEdit::WidgetWidth);
        text_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        text_edit->setLineWrapMode(QTextEdit::NoWrap);
        text_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    text_edit->setStyleSheet("QTextEdit { background: transparent; border: none;" +
                             color_rule(style.text_color) + " }");

    QFont font = text_edit->font();
    font.setPixelSize(pixel_size(font_size));
    apply_font_family(font, family);
    text_edit->setFont(font);

    text_edit->setPlaceholderText(placeholder);
    // A screen reader names the field after its placeholder, the only label it has.
    if (text_edit->accessibleName() != placeholder)
        text_edit->setAccessibleName(placeholder);
    QColor hint = style.text_color.empty() ? text_edit->palette().color(QPalette::WindowText)
                                           : QColor::fromString(QString::fromStdString(style.text_color));
    hint.setAlphaF(0.5f);
    QPalette colors = text_edit->palette();
    // A palette stores colours per state, so the half-transparent hint is written for all three;
    // otherwise it would change when the window loses focus or the field is disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colors.setColor(group, QPalette::PlaceholderText, hint);
    text_edit->setPalette(colors);

    if (changed) {
        // QTextEdit emits textChanged for setPlainText too. The flag keeps the model's own text
        // from being reported back as an edit.
        updating = true;
        text_edit->setPlainText(value);
        updating = false;
        // A read-only area is a log: keep its newest lines in view.
        if (style.read_only)
            text_edit->verticalScrollBar()->setValue(text_edit->verticalScrollBar()->maximum());
    }
    applied = value;
    lay_out();
}

void EditorWidget::configure_single_line(const Layers::ComputedStyle& style, const QString& placeholder,
                                         bool changed)
{
    line_edit->setStyleSheet("QLineEdit { background: transparent; border: none;" +
                             color_rule(style.text_color) + " }");
    // The colour is split into channels so that the label can use the text colour at half opacity
    // in its style sheet.
    const QColor ink = style.text_color.empty()
                           ? placeholder_label->palette().color(QPalette::WindowText)
                           : QColor::fromString(QString::fromStdString(style.text_color));
    placeholder_label->setStyleSheet(
        "background: transparent; color: " +
        QString("rgba(%1, %2, %3, 0.5)").arg(ink.red()).arg(ink.green()).arg(ink.blue()) + ";");
    line_edit->setEchoMode(style.secret ? QLineEdit::Password : QLineEdit::Normal);
    line_edit->setReadOnly(style.read_only);
    QFont font = line_edit->font();
    font.setPixelSize(pixel_size(font_size));
    font.setItalic(false);
    apply_font_family(font, family);
    line_edit->setFont(font);
    placeholder_label->setText(placeholder);
    if (line_edit->accessibleName() != placeholder)
        line_edit->setAccessibleName(placeholder);

    if (changed)
        line_edit->setText(value);
    applied = value;

    if (!style.source.empty()) {
        if (icon) {
            icon->set_icon_name(style.source);
        } else {
            icon = new IconWidget(style.source, this);
            icon->set_opacity(0.5);
        }
        icon->set_color(style.text_color);
        icon->raise();
        icon->show();
        icon_size = static_cast<int>(font_size * 1.15 + 0.5);
        // Width the text and label give up to the icon. At font size 14 the icon is 16 pixels and
        // the space after it 6, so the indent is 22.
        indent = icon_size + static_cast<int>(font_size * 0.4 + 0.5);
    } else if (icon) {
        icon->hide();
        // lay_out reads the indent even when the icon is hidden, so it has to return to zero for
        // the text to move back to the left.
        indent = 0;
    }
    // lay_out comes first because it computes the two positions the placeholder is then snapped
    // between. The immediate update also cuts short a float animation that is still running.
    lay_out();
    update_placeholder(true);
}

// Leaves `value` and `applied` as they are, so the next configure still compares against the text
// it last handled, not against the one shown here.
void EditorWidget::set_value(const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    if (multiline) {
        make_text_edit();
        updating = true;
        text_edit->setPlainText(shown);
        updating = false;
        return;
    }
    // Programmatic changes of the line edit do not count as user edits.
    line_edit->setText(shown);
    update_placeholder(true);
}

bool EditorWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == line_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Leaving a field the user emptied gives the model's value back.
        if (event->type() == QEvent::FocusOut && line_edit->text().isEmpty() && !value.isEmpty()) {
            // setText does not raise textEdited, so the restored value is reported by hand;
            // otherwise the listener would still hold the empty text.
            line_edit->setText(value);
            if (on_change)
                on_change(value.toStdString());
        }
        update_placeholder(false);
    }
    return VBoxWidget::eventFilter(watched, event);
}

QSize EditorWidget::sizeHint() const
{
    const int full = line_height(font_size);
    // Asks for three text lines plus 8 pixels and states no width preference, leaving the width to
    // the layout.
    if (multiline)
        return QSize(0, margin_bottom + 3 * full + margin_top + 8);
    // Reserves a small line above the full-size one, the same strip lay_out keeps free as the line
    // edit's top text margin.
    return QSize(line_edit->sizeHint().width(),
                 line_height(small_size) + margin_top + margin_bottom + full + 4);
}

QSize EditorWidget::minimumSizeHint() const
{
    // Zero width lets the layout squeeze the field sideways, while the full hinted height stays
    // guaranteed.
    return QSize(0, sizeHint().height());
}

void EditorWidget::mousePressEvent(QMouseEvent* event)
{
    // A press on the padding lands here rather than on the inner editor. Accepting it stops it
    // from travelling on to the parent widget.
    event->accept();
    if (multiline && text_edit)
        text_edit->setFocus(Qt::MouseFocusReason);
    else
        line_edit->setFocus(Qt::MouseFocusReason);
}

void EditorWidget::resizeEvent(QResizeEvent* event)
{
    VBoxWidget::resizeEvent(event);
    lay_out();
}

void EditorWidget::make_text_edit()
{
    // Both configure_multiline and set_value call this, so repeated calls must keep the existing
    // editor and its text.
    if (text_edit)
        return;
    text_edit = new QTextEdit(this);
    text_edit->setFrameShape(QFrame::NoFrame);
    text_edit->setAcceptRichText(false);
    text_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text_edit->viewport()->setAutoFillBackground(false);
    // Tab moves on to the next field, so a keyboard user is never caught inside the area.
    text_edit->setTabChangesFocus(true);
    connect(text_edit, &QTextEdit::textChanged, this, [this] {
        if (!updating && on_change)
            on_change(text_edit->toPlainText().toStdString());
    });
}

void EditorWidget::lay_out()
{
    const QRect inner(margin_left, margin_top, std::max(width() - margin_left - margin_right, 0),
                      std::max(height() - margin_top - margin_bottom, 0));
    if (multiline) {
        if (text_edit)
            text_edit->setGeometry(inner);
        return;
    }
    line_edit->setGeometry(inner);
    // The top margin pushes the typed text below the strip where the floated placeholder sits.
    line_edit->setTextMargins(indent + text_gap, line_height(small_size), 0, 0);
    const int full = line_height(font_size);
    const int x = inner.left() + indent + text_gap;
    // At rest the label is centred on the whole widget height. Floated, it sits 3 pixels above the
    // top margin: a margin of 10 gives y 7, one below 4 gives 0.
    rest_position = QPoint(x, (height() - full) / 2);
    float_position = QPoint(x, margin_top < 4 ? 0 : margin_top - 3);
    placeholder_label->resize(std::max(inner.width() - indent - text_gap, 0), full);
    // isVisibleTo ignores whether the window itself is shown yet, so the icon is also placed
    // during a layout before the first show.
    if (icon && icon->isVisibleTo(this) && indent > 0)
        icon->setGeometry(inner.left() + 4, (height() - icon_size) / 2, icon_size, icon_size);
    // Applies the new positions at the current progress, so a resize in mid-animation does not
    // throw the label to either end.
    set_progress(progress);
}

void EditorWidget::set_progress(double p)
{
    progress = p;
    // Linear blend of position and size. With sizes 14 and 10.08, halfway gives 12.04, drawn at 12
    // pixels.
    const QPoint position(static_cast<int>(rest_position.x() + (float_position.x() - rest_position.x()) * p),
                          static_cast<int>(rest_position.y() + (float_position.y() - rest_position.y()) * p));
    QFont font = font_at(font_size + (small_size - font_size) * p);
    // font_at returns an upright font, so the placeholder's slant has to be put back on each step.
    font.setItalic(true);
    placeholder_label->setFont(font);
    placeholder_label->move(position);
}

void EditorWidget::update_placeholder(bool immediate)
{
    if (multiline)
        return;
    const bool up = line_edit->hasFocus() || !line_edit->text().isEmpty();
    if (immediate) {
        floated = up;
        placeholder_animation->stop();
        set_progress(up ? 1.0 : 0.0);
        return;
    }
    // This runs on each keystroke; without the check, typing would restart the animation although
    // the label is already up or on its way.
    if (up == floated)
        return;
    floated = up;
    placeholder_animation->stop();
    // Starts from where the label is now, so a reversal halfway does not jump.
    placeholder_animation->setStartValue(progress);
    placeholder_animation->setEndValue(up ? 1.0 : 0.0);
    placeholder_animation->start();
}

QFont EditorWidget::font_at(double size) const
{
    QFont font = placeholder_label->font();
    font.setPixelSize(pixel_size(size));
    font.setItalic(false);
    apply_font_family(font, family);
    return font;
}

int EditorWidget::line_height(double size) const
{
    return QFontMetrics(font_at(size)).height();
}

}  // namespace Pelora::Desktop
