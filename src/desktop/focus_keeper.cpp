/*
 * Records the focused widget, its window and its text cursor at construction. After the widget
 * tree has changed, it can tell which window was left without usable focus and put focus and
 * selection back. Widgets are held through guarded pointers, so one deleted in between reads as
 * null.
 */
#include "desktop/focus_keeper.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

namespace Pelora::Desktop {

FocusKeeper::FocusKeeper() : focus_(QApplication::focusWidget())
{
    if (focus_)
        window_ = focus_->window();
    if (auto* line = qobject_cast<QLineEdit*>(focus_.data())) {
        cursor_ = line->cursorPosition();
        selection_start_ = line->selectionStart();
        selection_length_ = static_cast<int>(line->selectedText().size());
    } else if (auto* area = qobject_cast<QTextEdit*>(focus_.data())) {
        text_cursor_ = area->textCursor();
        has_text_cursor_ = true;
    }
}

QWidget* FocusKeeper::lost_in() const
{
    if (!window_ || !window_->isVisible())
        return nullptr;
    const QWidget* now = QApplication::focusWidget();
    // A focus widget that is hidden counts as no focus.
    return !now || !now->isVisible() ? window_.data() : nullptr;
}

void FocusKeeper::restore()
{
    if (!focus_ || QApplication::focusWidget() == focus_ || !focus_->isVisible())
        return;
    focus_->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(focus_.data())) {
        // QLineEdit reports a selection start of -1 when nothing is selected, so only the cursor
        // is set.
        if (selection_start_ < 0) {
            line->setCursorPosition(cursor_);
        } else if (cursor_ == selection_start_) {
            // Selected towards the start: the cursor goes back to the selection's start.
            line->setSelection(selection_start_ + selection_length_, -selection_length_);
        } else {
            // A positive length leaves the cursor at the selection's end: start 2 and length 3 put
            // it at 5.
            line->setSelection(selection_start_, selection_length_);
        }
    } else if (auto* area = qobject_cast<QTextEdit*>(focus_.data()); area && has_text_cursor_) {
        area->setTextCursor(text_cursor_);
    }
}

}  // namespace Pelora::Desktop
