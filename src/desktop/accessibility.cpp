#include "desktop/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLayout>

#include <vector>

#include "desktop/box_widget.h"
#include "desktop/image_widget.h"
#include "desktop/passive_box.h"
#include "desktop/wrap_label.h"

namespace Pelora::Desktop {

namespace {

// The widgets a box shows inside itself, in reading order: its layout's, or, for a widget that
// places its child itself (a width cap, a scroll area), its child widgets.
std::vector<const QWidget*> shown_children(const QWidget* widget)
{
    std::vector<const QWidget*> children;
    if (const QLayout* layout = widget->layout()) {
        // Passive boxes inside it hold their children's widgets in this widget.
        for (const QWidget* child : widgets_in(layout))
            children.push_back(child);
    } else {
        for (const QObject* object : widget->children())
            if (object->isWidgetType())
                children.push_back(static_cast<const QWidget*>(object));
    }
    return children;
}

// The first label with a text met walking the box's contents in order, depth first.
const WrapLabel* first_label(const QWidget* widget)
{
    for (const QWidget* child : shown_children(widget)) {
        if (child->isHidden() || child->isWindow())
            continue;
        if (const auto* label = qobject_cast<const WrapLabel*>(child); label && !label->text().isEmpty())
            return label;
        if (const WrapLabel* inner = first_label(child))
            return inner;
    }
    return nullptr;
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
    if (const WrapLabel* label = first_label(box))
        return label->text();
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
