#pragma once

// FocusKeeper: keeps the keyboard focus, and an editor's cursor and selection, across a change
// of the widget tree. Taking a widget out of its layout and putting it back (a box that starts
// scrolling, a new margin wrapper, a panel that floats) hides it for a moment, and Qt then moves
// the focus on and drops the selection; the keeper puts both back once the change is done.

#include <QPointer>
#include <QTextCursor>
#include <QWidget>

namespace Pelora::Desktop {

class FocusKeeper {
public:
    // Remembers the application's focus widget and its editing state now.
    FocusKeeper();
    // Gives the focus back when the change took it away and the widget is still shown.
    void restore();
    // The window that had the focus when the keeper was made and has none it can use now (its
    // focus went away with its widget), or null.
    QWidget* lost_in() const;

private:
    QPointer<QWidget> focus_;
    QPointer<QWidget> window_;
    // A line edit's cursor and selection.
    int cursor_ = -1;
    int selection_start_ = -1;
    int selection_length_ = 0;
    // A text edit's cursor, selection included.
    QTextCursor text_cursor_;
    bool has_text_cursor_ = false;
};

}  // namespace Pelora::Desktop
