#pragma once

// A real model loaded from the desktop fixtures (kind layers, a Theme mount, one theme file and
// one application style directory) with a DesktopView built over it on a shown root.

#include <QApplication>
#include <QBoxLayout>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QStringList>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/box_widget.h"
#include "desktop/caption_item.h"
#include "desktop/passive_box.h"
#include "desktop/root_container.h"
#include "desktop/view.h"
#include "desktop/wrap_label.h"
#include "model/app.h"

namespace Pelora::Testing {

inline std::string desktop_fixture(const std::string& relative)
{
    return std::string(PELORA_FIXTURES) + "/desktop/" + relative;
}

struct LoadedView {
    explicit LoadedView(const std::string& app_dir, QSize size = {1000, 800}, bool object_names = true)
    {
        const std::string framework = desktop_fixture("framework");
        loaded = model.load(framework + "/themes", framework + "/styles", "Test", {desktop_fixture(app_dir)});
        model.root = "App";
        view = std::make_unique<Desktop::DesktopView>(model);
        view->set_object_names(object_names);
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

    // Asks the view about the node at "App/" + path each time, so it stays right across renders.
    struct Probe {
        const Desktop::DesktopView* view;
        std::string path;

        bool exists() const { return view->has_node(path); }
        QWidget* widget() const { return view->widget_of(path); }
        QWidget* outer() const { return view->outer_of(path); }
        template <class W> W* as() const { return qobject_cast<W*>(widget()); }
        Desktop::VBoxWidget* box() const { return as<Desktop::VBoxWidget>(); }
        QBoxLayout* layout() const { return view->child_layout_of(path); }
        // The stretch of the spacer after the children.
        int trailing_stretch() const { return layout()->stretch(layout()->count() - 1); }
        // A button's caption painted by the button: an item of its layout.
        Desktop::CaptionItem* caption() const
        {
            QLayout* box_layout = layout();
            for (int i = 0; box_layout && i < box_layout->count(); ++i)
                if (auto* item = dynamic_cast<Desktop::CaptionItem*>(box_layout->itemAt(i)))
                    return item;
            return nullptr;
        }
        int floated() const { return view->floated_children_of(path); }
        // The floating state; a node that does not float reads as not floating at all.
        Desktop::FloatState floating() const
        {
            return view->float_state_of(path).value_or(Desktop::FloatState{});
        }
        bool floats() const { return view->float_state_of(path).has_value(); }
        bool floats_at_bottom() const { return floats() && floating().bottom; }
        bool floats_at_side() const { return floats() && !floating().bottom; }
        double offset() const { return floating().offset; }
        QVBoxLayout* margin_layout() const { return view->margin_layout_of(path); }
        QWidget* scrim() const { return view->scrim_of(path); }
        double opacity() const { return view->opacity_of(path); }
        bool collapsed() const { return view->is_collapsed(path); }
        QVariantAnimation* collapse_animation() const { return view->collapse_animation_of(path); }
    };

    Probe node(const std::string& path) const { return Probe{view.get(), "App/" + path}; }
    QWidget* widget(const std::string& path) { return view->widget_of("App/" + path); }
    QRect geometry(const std::string& path) { return view->geometry_of("App/" + path); }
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

// The object names of the widgets and passive boxes in a box layout, in layout order (spacers
// left out).
inline QStringList layout_names(QLayout* layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            names << w->objectName();
        else if (auto* passive = qobject_cast<Desktop::PassiveBox*>(item->layout()))
            names << passive->objectName();
    }
    return names;
}

}  // namespace Pelora::Testing
