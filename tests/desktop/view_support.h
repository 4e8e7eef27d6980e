#pragma once

// A real model loaded from the desktop fixtures (kind layers, a Theme mount, one theme file and
// one application style directory) with a DesktopView built over it on a shown root.

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/root_container.h"
#include "desktop/view.h"
#include "model/app.h"

namespace Pelora::Testing {

inline std::string desktop_fixture(const std::string& relative)
{
    return std::string(PELORA_FIXTURES) + "/desktop/" + relative;
}

struct LoadedView {
    explicit LoadedView(const std::string& app_dir, QSize size = {1000, 800})
    {
        const std::string framework = desktop_fixture("framework");
        loaded = model.load(framework + "/themes", framework + "/styles", "Test", {desktop_fixture(app_dir)});
        model.root = "App";
        view = std::make_unique<Desktop::DesktopView>(model);
        root = view->build();
        // Like the real window: translucent, so grabs show what the nodes paint and nothing else.
        root->setAttribute(Qt::WA_TranslucentBackground);
        root->resize(size);
        root->show();
        settle();
    }

    // Lets posted layout requests, timers and deferred deletes run.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (root->layout())
            root->layout()->activate();
        QApplication::processEvents();
    }

    Desktop::DesktopView::DNode& node(const std::string& path) { return view->nodes.at("App/" + path); }
    QWidget* widget(const std::string& path) { return node(path).widget; }
    QRect geometry(const std::string& path)
    {
        QWidget* w = widget(path);
        return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
    }
    QImage grab() { return root->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    void render()
    {
        view->render_now();
        settle();
    }

    static bool press(QWidget* widget, QPoint at = {5, 5})
    {
        QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }

    PApp model;
    bool loaded = false;
    std::unique_ptr<Desktop::DesktopView> view;
    Desktop::RootContainer* root = nullptr;
};

// The object names of the widgets in a box layout, in layout order (spacers left out).
inline QStringList layout_names(QLayout* layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget())
            names << w->objectName();
    return names;
}

}  // namespace Pelora::Testing
