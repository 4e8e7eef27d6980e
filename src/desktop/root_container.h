#pragma once

// The window's root widget: it reports its width and maximised state to whoever listens, and
// hands Tab, Shift+Tab and an Escape nobody else took to the view.

#include <QWidget>

#include <functional>

namespace Pelora::Desktop {

class RootContainer : public QWidget {
    Q_OBJECT
public:
    RootContainer();

    std::function<void(int width)> width_handler;
    std::function<void(bool maximized)> maximized_handler;
    // Moves the focus on (true) or back; answers whether it took care of the move.
    std::function<bool(bool next)> focus_handler;
    // Answers whether Escape closed something.
    std::function<bool()> escape_handler;

    // Showing the hidden window first lays out the whole tree at the window's size.
    void setVisible(bool visible) override;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace Pelora::Desktop
