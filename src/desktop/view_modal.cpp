// "Modal" nodes that the model inserts on their own become frameless application-modal dialogs
// centred on the window, over a layer that dims the whole window. A "Modal" node that arrives
// inside a larger subtree (the first render) is laid out in place like any other node.
#include <QVBoxLayout>

#include "desktop/root_container.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

bool DesktopView::show_as_modal(const RenderPatch& patch)
{
    if (patch.node.style.overlay != "Modal" || !root)
        return false;

    // Not in the root's layout: it lies over everything and follows root resizes (width handler).
    auto* dim = new QWidget(root);
    dim->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0.5);"));
    dim->setGeometry(root->rect());
    dim->show();
    dim->raise();

    // A child of the root, so it goes with the window and stays on top of it.
    auto* dialog = new QWidget(root, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(build_subtree(patch.node));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog->adjustSize();

    if (QWidget* window = root->window()) {
        const QRect frame = window->geometry();
        dialog->move(frame.x() + (frame.width() - dialog->width()) / 2,
                     frame.y() + (frame.height() - dialog->height()) / 2);
    }
    dialog->show();
    modals[patch.path] = ModalOverlay{dialog, dim};
    return true;
}

} // namespace Pelora::Desktop
