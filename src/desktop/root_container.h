#pragma once

// The window's root widget: it reports its width and maximised state to whoever listens.

#include <QWidget>

#include <functional>

namespace Pelora::Desktop {

class RootContainer : public QWidget {
    Q_OBJECT
public:
    RootContainer();

    std::function<void(int width)> width_handler;
    std::function<void(bool maximized)> maximized_handler;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace Pelora::Desktop
