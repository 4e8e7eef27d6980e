/*
 * Shows a list of problems as a label laid over the bottom of its parent window. set_problems
 * writes the text, places the label and shows it; from then on the event filter installed on the
 * window places it again on a resize and raises it above new children, as long as it is visible.
 */
#include "desktop/reload_banner.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>

namespace Pelora::Desktop {

ReloadBanner::ReloadBanner(QWidget& window) : QLabel(&window)
{
    setObjectName(QStringLiteral("Pelora Reload Banner"));
    // Its own colours, not the theme's: it must stay readable whatever the styles being edited do.
    setStyleSheet(
        QStringLiteral("QLabel { background: rgba(179, 27, 27, 240); color: #ffffff; border-radius: 6px;"
                       " padding: 6px 10px; }"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window.installEventFilter(this);
    hide();
}

void ReloadBanner::set_problems(const QStringList& problems)
{
    if (problems == problems_)
        return;
    problems_ = problems;
    if (problems_.isEmpty()) {
        hide();
        return;
    }
    QStringList lines = problems_.mid(0, max_lines);
    // With 9 problems the first 6 are listed and the last line counts the other 3.
    if (problems_.size() > max_lines)
        lines << tr("… and %1 more (see standard error)").arg(problems_.size() - max_lines);
    setText(lines.join(u'\n'));
    // The height follows from the wrapped text, so the text must be set before placing.
    place();
    show();
    raise();
}

bool ReloadBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    // New children of the window (a re-created root) would otherwise cover the banner.
    if (watched == parent() && event->type() == QEvent::ChildAdded && isVisible())
        raise();
    return QLabel::eventFilter(watched, event);
}

void ReloadBanner::place()
{
    auto* window = parentWidget();
    if (!window)
        return;
    const int margin = 12;
    const int width = std::max(0, window->width() - 2 * margin);
    // In a 400 x 300 window the label is 376 wide and at most 276 high, its lower edge 12 above
    // the window's.
    const int height = std::min(heightForWidth(width), std::max(0, window->height() - 2 * margin));
    setGeometry(margin, window->height() - margin - height, width, height);
}

}  // namespace Pelora::Desktop
