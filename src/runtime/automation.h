#pragma once

// Unattended visual checks: photograph the main window, drive clicks and text entry by widget
// name, photograph again with every other open window, and quit. Steered by PELORA_SHOT and friends.

#include <QKeyCombination>
#include <QString>
#include <QStringList>

class QWidget;

namespace Pelora {

struct ClickStep {
    QStringList path;  // trimmed segments; one ending in "*" matches by prefix
    bool enters_text = false;
    QString text;  // everything after the first "=", untrimmed
};

ClickStep parse_click_step(const QString& step);
QList<ClickStep> parse_click_list(const QString& list);

// The first widget, across all top-level widgets in Qt's order, reached by resolving every segment
// among the descendants of the previous one; null when none is. A segment may also name a box
// laid out without a widget (by its layout's name): the next one is then looked for among that
// box's contents.
QWidget* find_widget_by_path(const QStringList& path);

// A text entry replaces the line edit's contents; a click is a left-button press at (5, 5).
void perform_click(const ClickStep& step);

// Key names as QKeySequence writes them ("Tab", "Shift+Tab", "Space", "Return"), comma-separated;
// unknown names and chords of several keys are left out.
QList<QKeyCombination> parse_key_list(const QString& list);

// A press and a release of the key, sent to `target`.
void perform_key(QWidget& target, QKeyCombination key);

// The file name of the n-th extra window of the second screenshot.
QString extra_window_shot_name(const QString& second_shot_path, int index);

// Whether the automation the environment asks for looks widgets up by name: it clicks, types or
// presses keys only on the way to a second shot.
bool automation_finds_widgets();

// Arms the automation when PELORA_SHOT is set; does nothing otherwise.
void arm_automation(QWidget& main_window);

}  // namespace Pelora
