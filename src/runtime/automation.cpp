#include "runtime/automation.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPointingDevice>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "runtime/png_writer.h"
#include "runtime/shell.h"

namespace Pelora {

namespace {

int delay_from_env(const char* name, int fallback)
{
    const int value = env_leading_int(name, fallback);
    return value < 1 ? fallback : value;
}

QString env_text(const char* name)
{
    return qEnvironmentVariable(name);
}

// The format follows the file's extension; a path without one still gets an image, as PNG,
// rather than silently none. PNG files, the usual case, go through the faster writer of the same
// bytes.
void save_shot(QWidget& widget, const QString& path)
{
    const QPixmap shot = widget.grab();
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty() || suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        write_png_file(shot.toImage(), path);
        return;
    }
    shot.save(path);
}

bool name_fits(const QString& name, const QString& segment)
{
    const bool prefix = segment.endsWith('*');
    return prefix ? name.startsWith(segment.chopped(1)) : name == segment;
}

// Where a path has led so far: a widget, or a box laid out without a widget of its own (a
// layout named like a node), whose widgets live in the widget that holds it.
struct Scope {
    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
};

// The widgets placed in a layout and in the layouts inside it, in order.
void widgets_of(const QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            out << widget;
        else if (const QLayout* inner = item->layout())
            widgets_of(inner, out);
    }
}

// The first widget below `from` whose name fits the segment, else the first such layout.
Scope find_descendant(const Scope& from, const QString& segment)
{
    QList<QWidget*> widgets;
    QList<QLayout*> layouts;
    if (from.widget) {
        // findChildren walks the subtree depth first, each parent before its children.
        widgets = from.widget->findChildren<QWidget*>();
        layouts = from.widget->findChildren<QLayout*>();
    } else if (from.layout) {
        QList<QWidget*> placed;
        widgets_of(from.layout, placed);
        layouts = from.layout->findChildren<QLayout*>();
        for (QWidget* widget : placed) {
            widgets << widget << widget->findChildren<QWidget*>();
            layouts << widget->findChildren<QLayout*>();
        }
    }
    for (QWidget* widget : widgets)
        if (name_fits(widget->objectName(), segment))
            return {widget, nullptr};
    for (QLayout* layout : layouts)
        if (name_fits(layout->objectName(), segment))
            return {nullptr, layout};
    return {};
}

Scope find_by_path(const QStringList& path)
{
    if (path.isEmpty())
        return {};
    for (QWidget* top : QApplication::topLevelWidgets()) {
        Scope current{top, nullptr};
        for (const QString& segment : path) {
            current = find_descendant(current, segment);
            if (!current.widget && !current.layout)
                break;
        }
        if (current.widget || current.layout)
            return current;
    }
    return {};
}

struct Automation {
    QPointer<QWidget> window;
    QString second_shot;
    QList<ClickStep> clicks;
    QList<QKeyCombination> keys;
    int click_delay = 1;
    int second_delay = 100;

    void take_second_shot()
    {
        if (window)
            save_shot(*window, second_shot);
        int counter = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == window || !top->isVisible())
                continue;
            save_shot(*top, extra_window_shot_name(second_shot, counter++));
        }
        finish();
    }

    // Ends the event loop with its normal result. quit() would first close every window, which
    // hides each of their widgets in turn: for a long list a cost of its own, with no one to see.
    static void finish() { QCoreApplication::exit(0); }

    static void step(const std::shared_ptr<Automation>& self, int index)
    {
        if (index >= self->clicks.size()) {
            press_keys(self, 0);
            return;
        }
        perform_click(self->clicks[index]);
        QTimer::singleShot(self->click_delay, qApp, [self, index] { step(self, index + 1); });
    }

    // After the clicks, the keys go one by one to whatever holds the focus by then.
    static void press_keys(const std::shared_ptr<Automation>& self, int index)
    {
        if (index >= self->keys.size()) {
            QTimer::singleShot(self->second_delay, qApp, [self] { self->take_second_shot(); });
            return;
        }
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = self->window;
        if (target)
            perform_key(*target, self->keys[index]);
        QTimer::singleShot(self->click_delay, qApp, [self, index] { press_keys(self, index + 1); });
    }
};

}  // namespace

ClickStep parse_click_step(const QString& step)
{
    ClickStep result;
    const qsizetype equals = step.indexOf('=');
    const QString path = (equals < 0 ? step : step.left(equals)).trimmed();
    if (equals >= 0) {
        result.enters_text = true;
        result.text = step.mid(equals + 1);
    }
    for (const QString& segment : path.split('/', Qt::SkipEmptyParts)) {
        const QString trimmed = segment.trimmed();
        if (!trimmed.isEmpty())
            result.path << trimmed;
    }
    return result;
}

QList<ClickStep> parse_click_list(const QString& list)
{
    QList<ClickStep> steps;
    for (const QString& part : list.split(',', Qt::SkipEmptyParts))
        steps << parse_click_step(part);
    return steps;
}

QWidget* find_widget_by_path(const QStringList& path)
{
    return find_by_path(path).widget;
}

void perform_click(const ClickStep& step)
{
    // A press on a box without a widget goes to the widget holding it, at the box's place
    // there: where a press on a box that takes no input ends up.
    const Scope found = find_by_path(step.path);
    QWidget* target = found.widget ? found.widget : found.layout ? found.layout->parentWidget() : nullptr;
    if (!target)
        return;
    const QPoint origin = found.layout ? found.layout->geometry().topLeft() : QPoint();
    if (step.enters_text) {
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (!edit)
            edit = target->findChild<QLineEdit*>();
        if (!edit)
            return;
        edit->selectAll();
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, step.text);
        QCoreApplication::sendEvent(edit, &key);
        return;
    }
    const QPointF local = QPointF(origin) + QPointF(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(target, &press);
}

QList<QKeyCombination> parse_key_list(const QString& list)
{
    QList<QKeyCombination> keys;
    for (const QString& part : list.split(',', Qt::SkipEmptyParts)) {
        const QKeySequence sequence = QKeySequence::fromString(part.trimmed(), QKeySequence::PortableText);
        if (sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown)
            keys << sequence[0];
    }
    return keys;
}

void perform_key(QWidget& target, QKeyCombination key)
{
    const QString text = key.key() == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers(), text);
    QCoreApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), text);
    QCoreApplication::sendEvent(&target, &release);
}

QString extra_window_shot_name(const QString& second_shot_path, int index)
{
    // The extension is the file name's: a dot in a directory name ("out.d/second") is no extension.
    const qsizetype slash = second_shot_path.lastIndexOf(u'/');
    const qsizetype dot = second_shot_path.lastIndexOf(u'.');
    const QString base = dot <= slash ? second_shot_path : second_shot_path.left(dot);
    // One multi-argument call: a "%1" inside the path must stay text, not be filled in again.
    return QStringLiteral("%1.win%2.png").arg(base, QString::number(index));
}

bool automation_finds_widgets()
{
    return qEnvironmentVariableIsSet("PELORA_SHOT") && !env_text("PELORA_SHOT2").isEmpty();
}

void arm_automation(QWidget& main_window)
{
    if (!qEnvironmentVariableIsSet("PELORA_SHOT"))
        return;
    auto self = std::make_shared<Automation>();
    self->window = &main_window;
    self->second_shot = env_text("PELORA_SHOT2");
    const QString clicks = env_text("PELORA_CLICK");
    self->clicks = parse_click_list(clicks.isEmpty() ? QStringLiteral("Toggle") : clicks);
    self->keys = parse_key_list(env_text("PELORA_KEYS"));
    self->click_delay = delay_from_env("PELORA_CLICK_DELAY", 1);
    self->second_delay = delay_from_env("PELORA_SHOT2_DELAY", 100);
    const QString first_shot = env_text("PELORA_SHOT");
    QTimer::singleShot(delay_from_env("PELORA_SHOT_DELAY", 200), &main_window, [self, first_shot] {
        if (self->window)
            save_shot(*self->window, first_shot);
        if (self->second_shot.isEmpty()) {
            Automation::finish();
            return;
        }
        Automation::step(self, 0);
    });
}

}  // namespace Pelora
