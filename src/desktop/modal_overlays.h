#pragma once

// ModalOverlays: "Modal" nodes that the model inserts on their own become frameless
// application-modal dialogs centred on the window, over a layer that dims the window within its
// shape. A "Modal" node that arrives inside a larger subtree (the first render) is laid out in
// place like any other node.

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace Pelora::Desktop {

class ModalOverlays {
public:
    explicit ModalOverlays(QWidget* root);

    // Dims the window and shows what `build` makes as a dialog over it, kept under `path`.
    void show(const std::string& path, const std::function<QWidget*()>& build);
    // Closes the dialog and its dim layer, if `path` has one.
    void remove(const std::string& path);
    // The dim layers cover the whole root again (after a resize).
    void fit_to_root();
    // Repaints the dim layers: the window's shape follows its frame's style, which any render may
    // change.
    void refresh();

    // Tab and Shift+Tab inside a dialog: the dialog and the direction; answers whether the focus
    // was taken care of.
    std::function<bool(QWidget* dialog, bool next)> focus_handler;

    std::size_t count() const { return overlays_.size(); }
    QWidget* dialog(const std::string& path) const;
    QWidget* dim(const std::string& path) const;

private:
    struct Overlay {
        QPointer<QWidget> dialog;
        QPointer<QWidget> dim;
    };
    QWidget* root_;
    std::map<std::string, Overlay> overlays_;
};

}  // namespace Pelora::Desktop
