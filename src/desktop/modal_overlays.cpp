#include "desktop/modal_overlays.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "desktop/box_widget.h"
#include "desktop/painter_paths.h"

namespace Pelora::Desktop {

namespace {

// The dialog window: it is a window of its own, so Tab never leaves it, and it asks the view for
// the order in which its nodes take focus.
class ModalDialog : public QWidget {
public:
    using FocusMove = std::function<bool(QWidget* dialog, bool next)>;
    ModalDialog(QWidget* root, FocusMove move)
        : QWidget(root, Qt::Dialog | Qt::FramelessWindowHint), move_(std::move(move))
    {
    }

protected:
    bool focusNextPrevChild(bool next) override
    {
        return move_(this, next) || QWidget::focusNextPrevChild(next);
    }

private:
    FocusMove move_;
};

// Darkens the window behind a modal dialog, within the window's own shape, so that the
// transparent corners of a rounded window stay transparent.
class DimLayer : public QWidget {
public:
    explicit DimLayer(QWidget* root) : QWidget(root) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

bool paints(const VBoxWidget* box)
{
    return !box->node_style->fill.empty() ||
           (box->node_style->border_thickness > 0 && !box->node_style->border_fill.empty());
}

// The widget that gives the window its visible shape: going down from the root through children
// that cover their parent exactly, the first box that paints something, else the last one met.
QWidget* window_frame(QWidget* root)
{
    QWidget* current = root;
    for (;;) {
        if (auto* box = qobject_cast<VBoxWidget*>(current); box && paints(box))
            return current;
        QWidget* cover = nullptr;
        for (QObject* object : current->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow() || !child->isVisible() || dynamic_cast<DimLayer*>(child))
                continue;
            if (child->geometry() == current->rect()) {
                cover = child;
                break;
            }
        }
        if (!cover)
            return current;
        current = cover;
    }
}

// The window's visible shape in root coordinates: the frame's rounded outline (square corners when
// the window is maximised), or the frame's rectangle when it paints nothing.
QPainterPath window_shape(QWidget* root)
{
    QWidget* frame = window_frame(root);
    const QRectF rect(QPointF(frame->mapTo(root, QPoint(0, 0))), QSizeF(frame->size()));
    QPainterPath path;
    const QWidget* window = root->window();
    const bool square = window && (window->isMaximized() || window->isFullScreen());
    auto* box = qobject_cast<VBoxWidget*>(frame);
    if (!box || square) {
        path.addRect(rect);
        return path;
    }
    // The box strokes its border inside itself, centred half a border in from its edge; the
    // outline of the stroke is the painted edge.
    const Layers::ComputedStyle& s = box->node_style;
    const bool stroked = s.border_thickness > 0 && !s.border_fill.empty();
    const double half = std::max(s.border_thickness, 0.0) / 2;
    const QRectF edge = stroked ? rect : rect.adjusted(half, half, -half, -half);
    auto outer = [&](double radius) { return stroked && radius > 0 ? radius + half : radius; };
    return rounded_path(edge, outer(s.radius_top_left), outer(s.radius_top_right),
                        outer(s.radius_bottom_right), outer(s.radius_bottom_left));
}

void DimLayer::paintEvent(QPaintEvent*)
{
    QWidget* root = parentWidget();
    if (!root)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(window_shape(root).translated(-QPointF(pos())), QColor::fromRgbF(0, 0, 0, 0.5));
}

}  // namespace

ModalOverlays::ModalOverlays(QWidget* root) : root_(root) {}

void ModalOverlays::show(const std::string& path, const std::function<QWidget*()>& build)
{
    // Not in the root's layout: it lies over everything and follows root resizes.
    auto* dim = new DimLayer(root_);
    dim->setGeometry(root_->rect());
    dim->show();
    dim->raise();

    // A child of the root, so it goes with the window and stays on top of it.
    auto* dialog = new ModalDialog(
        root_, [this](QWidget* self, bool next) { return focus_handler && focus_handler(self, next); });
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(build());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog->adjustSize();

    if (QWidget* window = root_->window()) {
        const QRect frame = window->geometry();
        dialog->move(frame.x() + (frame.width() - dialog->width()) / 2,
                     frame.y() + (frame.height() - dialog->height()) / 2);
    }
    dialog->show();
    overlays_[path] = Overlay{dialog, dim};
}

void ModalOverlays::remove(const std::string& path)
{
    auto found = overlays_.find(path);
    if (found == overlays_.end())
        return;
    if (found->second.dialog)
        found->second.dialog->deleteLater();
    if (found->second.dim)
        found->second.dim->deleteLater();
    overlays_.erase(found);
}

void ModalOverlays::fit_to_root()
{
    for (auto& [path, overlay] : overlays_)
        if (overlay.dim)
            overlay.dim->setGeometry(root_->rect());
}

void ModalOverlays::refresh()
{
    for (auto& [path, overlay] : overlays_)
        if (overlay.dim)
            overlay.dim->update();
}

QWidget* ModalOverlays::dialog(const std::string& path) const
{
    auto found = overlays_.find(path);
    return found == overlays_.end() ? nullptr : found->second.dialog.data();
}

QWidget* ModalOverlays::dim(const std::string& path) const
{
    auto found = overlays_.find(path);
    return found == overlays_.end() ? nullptr : found->second.dim.data();
}

}  // namespace Pelora::Desktop
