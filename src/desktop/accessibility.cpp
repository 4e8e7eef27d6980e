#include "desktop/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLayout>

#include "desktop/box_widget.h"
#include "desktop/caption_item.h"
#include "desktop/image_widget.h"
#include "desktop/passive_box.h"
#include "desktop/wrap_label.h"

namespace Pelora::Desktop {

namespace {

// The first text met walking a layout's items in order, depth first: a caption the box paints,
// a label, or one inside a child widget or a passive box.
QString first_text_in(const QLayout* layout);

QString first_text(const QWidget* widget);

// A shown child's text: its own as a label, else the first inside it; null for none.
QString text_of_child(const QWidget* child)
{
    if (child->isHidden() || child->isWindow())
        return {};
    if (const auto* label = qobject_cast<const WrapLabel*>(child); label && !label->text().isEmpty())
        return label->text();
    return first_text(child);
}

// The first label text met walking the widget's contents in order, depth first; null for none.
QString first_text(const QWidget* widget)
{
    if (const QLayout* layout = widget->layout())
        return first_text_in(layout);
    // A widget that places its child itself (a width cap, a scroll area) shows its child widgets.
    for (const QObject* object : widget->children())
        if (object->isWidgetType())
            if (QString text = text_of_child(static_cast<const QWidget*>(object)); !text.isNull())
                return text;
    return {};
}

QString first_text_in(const QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const auto* caption = dynamic_cast<const CaptionItem*>(item)) {
            if (!caption->text().isEmpty())
                return caption->text();
            continue;
        }
        if (const auto* passive = qobject_cast<const PassiveBox*>(item->layout())) {
            // Passive boxes hold their children's widgets in the widget that holds them.
            if (QString inner = first_text_in(passive); !inner.isNull())
                return inner;
            continue;
        }
        if (const QWidget* child = item->widget())
            if (QString text = text_of_child(child); !text.isNull())
                return text;
    }
    return {};
}

// A button or check box: pressable from assistive technology exactly as by a click.
class PressableAccessible : public QAccessibleWidget {
public:
    explicit PressableAccessible(VBoxWidget* box)
        : QAccessibleWidget(box, box->role() == VBoxWidget::Role::CheckBox ? QAccessible::CheckBox
                                                                           : QAccessible::Button)
    {
    }

    VBoxWidget* box() const { return static_cast<VBoxWidget*>(widget()); }
    bool is_check_box() const { return box()->role() == VBoxWidget::Role::CheckBox; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return pressable_name(box());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (is_check_box()) {
            s.checkable = true;
            s.checked = box()->is_checked();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        names << (is_check_box() ? toggleAction() : pressAction());
        names << QAccessibleWidget::actionNames();
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() || action == toggleAction())
            box()->press();
        else
            QAccessibleWidget::doAction(action);
    }
};

// An image: a graphic described by its node's name.
class ImageAccessible : public QAccessibleWidget {
public:
    explicit ImageAccessible(QWidget* image) : QAccessibleWidget(image, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (own.isEmpty() && (t == QAccessible::Description || t == QAccessible::Name))
            return widget()->objectName();
        return own;
    }
};

QAccessibleInterface* make_interface(const QString& class_name, QObject* object)
{
    if (class_name == QLatin1String(VBoxWidget::staticMetaObject.className())) {
        auto* box = static_cast<VBoxWidget*>(object);
        // Plain boxes fall through to Qt's own widget interface.
        if (box->role() != VBoxWidget::Role::Plain)
            return new PressableAccessible(box);
        return nullptr;
    }
    if (class_name == QLatin1String(ImageWidget::staticMetaObject.className()))
        return new ImageAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

QString pressable_name(const QWidget* box)
{
    if (!box->accessibleName().isEmpty())
        return box->accessibleName();
    if (QString text = first_text(box); !text.isNull())
        return text;
    return box->objectName();
}

void install_accessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(make_interface);
}

}  // namespace Pelora::Desktop
