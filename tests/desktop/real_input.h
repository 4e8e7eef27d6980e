#pragma once

// Input events for widget tests, delivered the way the window system delivers them: marked as
// spontaneous, so Qt propagates what a widget ignores to its parents.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace Pelora::Input {

inline bool deliver(QWidget* target, QEvent& event)
{
    QSpontaneKeyEvent::setSpontaneous(&event);
    return QApplication::instance()->notify(target, &event);
}

// Press and release of one key; `text` is what the key types (empty for editing keys). As from the
// window system, the press is preceded by a shortcut override, which some widgets act on.
inline void key_click(QWidget* target, Qt::Key key, const QString& text = {},
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent shortcut(QEvent::ShortcutOverride, key, modifiers, text);
    shortcut.ignore();
    deliver(target, shortcut);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    deliver(target, press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    deliver(target, release);
}

// Types every character of `text` as its own key press and release.
inline void type_text(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        const QString one(c);
        const int key = one.toUpper().at(0).unicode();
        key_click(target, static_cast<Qt::Key>(key), one);
    }
}

inline void mouse_click(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(at), global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, button, Qt::NoModifier);
    deliver(target, press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    deliver(target, release);
}

// One notch of the wheel; negative `notches` scroll down.
inline void wheel(QWidget* target, QPoint at, int notches)
{
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    deliver(target, event);
}

// Gives `target` the keyboard focus inside its active top-level window.
inline void focus(QWidget* target)
{
    QWidget* window = target->window();
    window->show();
    QApplication::setActiveWindow(window);
    target->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

}  // namespace Pelora::Input
