// Floating panels: nodes whose Overlay takes them out of their parent's layout. Bars and bottom
// sheets are anchored to the parent box's bottom edge, side sheets to its right edge with a dimming
// scrim behind them. Each is pushed out of view by a fraction of its own size (0 shown, 1 hidden),
// and changes of that fraction slide.
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>

#include "desktop/box_widget.h"
#include "desktop/max_width.h"
#include "desktop/root_container.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

namespace {

constexpr int slide_duration_ms = 200;

bool is_bar_overlay(const std::string& overlay)
{
    return overlay == "PinnedBottom" || overlay == "BottomSheet" || overlay == "ModalSheet";
}

std::string float_parent_path(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void take_out_of_layout(QWidget* widget)
{
    if (QWidget* holder = widget->parentWidget())
        if (QLayout* layout = holder->layout())
            layout->removeWidget(widget);
}

// Slides are children of the root named after their node, so a new slide can find the old one.
QString slide_name(const std::string& path)
{
    return QStringLiteral("slide:") + QString::fromStdString(path);
}

QVariantAnimation* running_slide(QWidget* root, const std::string& path)
{
    if (!root)
        return nullptr;
    return root->findChild<QVariantAnimation*>(slide_name(path), Qt::FindDirectChildrenOnly);
}

// A stopped slide deletes itself later; renaming it keeps it from being found again meanwhile.
void stop_slide(QWidget* root, const std::string& path)
{
    if (QVariantAnimation* slide = running_slide(root, path)) {
        slide->setObjectName(QString());
        slide->disconnect();
        slide->stop();
    }
}

// Starts the slide of one floated node from `from` to `to`: `step` places the node at every value,
// `done` runs once the slide has ended on its own.
void start_slide(QWidget* root, const std::string& path, double from, double to,
                 std::function<void(double)> step, std::function<void()> done)
{
    auto* slide = new QVariantAnimation(root);
    slide->setObjectName(slide_name(path));
    slide->setDuration(slide_duration_ms);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    slide->setStartValue(from);
    slide->setEndValue(to);
    QObject::connect(slide, &QVariantAnimation::valueChanged, slide,
                     [step = std::move(step)](const QVariant& value) { step(value.toDouble()); });
    QObject::connect(slide, &QVariantAnimation::finished, slide, std::move(done));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void set_side_visible(DesktopView::DNode& d, bool visible)
{
    if (d.scrim)
        d.scrim->setVisible(visible);
    if (d.outer)
        d.outer->setVisible(visible);
}

}  // namespace

void DesktopView::float_overlays(const RenderNode& node)
{
    const std::string& overlay = node.style.overlay;
    if (is_bar_overlay(overlay)) {
        if (DNode* d = find_node(node.path)) {
            d->is_sheet = overlay != "PinnedBottom";
            d->is_modal_sheet = overlay == "ModalSheet";
            float_bar(*d, node.path, node.style.offset_y);
        }
    } else if (overlay == "SideSheet") {
        if (DNode* d = find_node(node.path))
            float_side(*d, node.path, node.style.offset_x, node.style.max_width);
    }
    for (const RenderNode& child : node.children)
        float_overlays(child);
}

void DesktopView::float_bar(DNode& d, const std::string& path, double offset)
{
    const std::string parent_path = float_parent_path(path);
    DNode* parent = parent_path.empty() ? nullptr : find_node(parent_path);
    if (!parent || !parent->box || !d.outer || d.bar_floating)
        return;
    d.float_parent = parent_path;
    // A sheet spans its parent; the cap only keeps its content centred.
    if (d.is_sheet)
        if (auto* container = qobject_cast<MaxWidthContainer*>(d.outer))
            container->set_fixed_mode(false);
    parent->box->resize_handler = [this] { relayout_floats(); };
    take_out_of_layout(d.outer);
    d.outer->setParent(parent->box);
    if (!d.bar_effect) {
        d.bar_effect = new QGraphicsOpacityEffect(d.outer);
        d.outer->setGraphicsEffect(d.bar_effect);
    }
    d.outer->show();
    d.outer->raise();
    d.bar_floating = true;
    floated.insert(path);
    set_animating(d, path, false);
    parent->floated_count += 1;
    place_bar(d, offset);
    d.outer->setVisible(d.bar_offset < 1);
}

void DesktopView::place_bar(DNode& d, double offset)
{
    DNode* parent = find_node(d.float_parent);
    if (!parent || !parent->box || !d.outer)
        return;
    const int border = parent->border_width;
    const int width = std::max(parent->box->width() - 2 * border, 0);
    int height = d.outer->hasHeightForWidth() ? d.outer->heightForWidth(width) : 0;
    if (height <= 0)
        height = d.outer->sizeHint().height();
    // A hint does not know the widget's own limits (a fixed Size.Height); the resize below keeps
    // to them, so the placement must too.
    height = std::clamp(height, d.outer->minimumHeight(), d.outer->maximumHeight());
    d.outer->resize(width, height);
    d.outer->move(border, parent->box->height() + static_cast<int>(height * offset) - border - height);
    d.outer->raise();
    d.bar_offset = offset;
    if (d.bar_effect)
        d.bar_effect->setOpacity(1 - offset);
    bottom_inset(d, d.is_sheet ? 0 : static_cast<int>((1 - offset) * height));
}

void DesktopView::bottom_inset(DNode& d, int pixels)
{
    DNode* parent = find_node(d.float_parent);
    if (!parent || !parent->box_layout)
        return;
    QMargins margins = parent->box_layout->contentsMargins();
    margins.setBottom(pixels + parent->base_bottom_margin);
    parent->box_layout->setContentsMargins(margins);
}

void DesktopView::unfloat(DNode& d, const std::string& path, const RenderNode& node)
{
    stop_slide(root, path);
    set_animating(d, path, false);
    d.bar_floating = false;
    d.is_sheet = false;
    d.is_modal_sheet = false;
    // Side sheets are never unfloated, so the node floats no more.
    floated.erase(path);
    bottom_inset(d, 0);
    if (DNode* parent = find_node(d.float_parent))
        parent->floated_count = std::max(parent->floated_count - 1, 0);
    d.float_parent.clear();
    if (!d.outer)
        return;
    d.outer->setGraphicsEffect(nullptr);
    d.bar_effect = nullptr;
    d.bar_offset = 0;
    d.outer->setParent(nullptr);
    if (path.find('/') == std::string::npos) {
        root_layout->addWidget(d.outer);
    } else if (DNode* parent = parent_of(path); parent && parent->box_layout) {
        place_child(*parent, parent->lead_count, d.outer, node);
    }
    // Without a layout to go back to it stays hidden rather than become a window of its own.
    if (d.outer->parentWidget())
        d.outer->setVisible(true);
}

void DesktopView::float_side(DNode& d, const std::string& path, double offset, double cap)
{
    const std::string parent_path = float_parent_path(path);
    DNode* parent = parent_path.empty() ? nullptr : find_node(parent_path);
    if (!parent || !parent->box || !d.outer || d.side_floating)
        return;
    d.float_parent = parent_path;
    d.side_max_width = cap;
    parent->box->resize_handler = [this] { relayout_floats(); };
    take_out_of_layout(d.outer);
    d.outer->setParent(parent->box);
    d.outer->show();

    d.scrim = new VBoxWidget(parent->box);
    Layers::ComputedStyle scrim_style;
    scrim_style.fill = "#80000000";
    d.scrim->set_style(scrim_style);
    // Clicking beside the sheet is a click on the sheet's node, which usually closes it.
    d.scrim->click_handler = [this, path] { report_click(path); };
    d.scrim_effect = new QGraphicsOpacityEffect(d.scrim);
    d.scrim->setGraphicsEffect(d.scrim_effect);
    d.scrim->show();

    d.side_floating = true;
    floated.insert(path);
    set_animating(d, path, false);
    parent->floated_count += 1;
    place_side(d, offset);
    set_side_visible(d, d.side_offset < 1);
}

void DesktopView::place_side(DNode& d, double offset)
{
    DNode* parent = find_node(d.float_parent);
    if (!parent || !parent->box || !d.outer)
        return;
    const int border = parent->border_width;
    const int width = std::max(parent->box->width() - 2 * border, 0);
    const int height = std::max(parent->box->height() - 2 * border, 0);
    const int sheet_width =
        d.side_max_width > 0 && d.side_max_width < width ? static_cast<int>(d.side_max_width) : width;
    d.outer->resize(sheet_width, height);
    d.outer->move(static_cast<int>(sheet_width * offset) + width + border - sheet_width, border);
    d.side_offset = offset;
    d.outer->raise();
    if (d.scrim) {
        d.scrim->setGeometry(border, border, width, height);
        d.scrim->stackUnder(d.outer);
        if (d.scrim_effect)
            d.scrim_effect->setOpacity(1 - offset);
    }
}

void DesktopView::relayout_floats()
{
    for (const std::string& path : floated) {
        DNode* found = find_node(path);
        if (!found)
            continue;
        DNode& d = *found;
        if (d.bar_floating && !d.animating) {
            place_bar(d, d.bar_offset);
            if (d.outer)
                d.outer->setVisible(d.bar_offset < 1);
        } else if (d.side_floating && !d.animating) {
            place_side(d, d.side_offset);
            set_side_visible(d, d.side_offset < 1);
        }
    }
}

void DesktopView::overlay_step(DNode& d, const std::string& path, const RenderNode& node)
{
    const Layers::ComputedStyle& s = node.style;
    if (s.overlay == "SideSheet") {
        if (!d.side_floating) {
            float_side(d, path, s.offset_x, s.max_width);
            return;
        }
        d.side_max_width = s.max_width;
        if (s.offset_x != d.side_offset)
            slide_side(path, d.side_offset, s.offset_x);
        else
            place_side(d, d.side_offset);
        return;
    }
    if (!is_bar_overlay(s.overlay)) {
        if (d.bar_floating)
            unfloat(d, path, node);
        return;
    }
    if (d.bar_floating) {
        // A plain bottom sheet stays where it first came to rest.
        if (d.is_sheet && !d.is_modal_sheet)
            return;
        if (s.offset_y != d.bar_offset)
            slide_bar(path, d.bar_offset, s.offset_y);
        return;
    }
    d.is_sheet = s.overlay != "PinnedBottom";
    d.is_modal_sheet = s.overlay == "ModalSheet";
    float_bar(d, path, s.offset_y);
}

void DesktopView::slide_bar(const std::string& path, double from, double to)
{
    DNode* d = find_node(path);
    if (!d || !root)
        return;
    // Another update while the slide runs asks for the same end again; the slide goes on.
    if (QVariantAnimation* running = running_slide(root, path);
        running && running->endValue().toDouble() == to)
        return;
    stop_slide(root, path);
    if (d->outer)
        d->outer->setVisible(true);
    set_animating(*d, path, true);

    start_slide(
        root, path, from, to,
        [this, path](double value) {
            if (DNode* node = find_node(path); node && node->bar_floating)
                place_bar(*node, value);
        },
        [this, path, to] {
            DNode* node = find_node(path);
            if (!node || !node->bar_floating)
                return;
            set_animating(*node, path, false);
            place_bar(*node, to);
            if (node->outer)
                node->outer->setVisible(node->bar_offset < 1);
        });
}

void DesktopView::slide_side(const std::string& path, double from, double to)
{
    DNode* d = find_node(path);
    if (!d || !root)
        return;
    if (QVariantAnimation* running = running_slide(root, path);
        running && running->endValue().toDouble() == to)
        return;
    stop_slide(root, path);
    set_side_visible(*d, true);
    set_animating(*d, path, true);

    start_slide(
        root, path, from, to,
        [this, path](double value) {
            if (DNode* node = find_node(path); node && node->side_floating)
                place_side(*node, value);
        },
        [this, path, to] {
            DNode* node = find_node(path);
            if (!node || !node->side_floating)
                return;
            set_animating(*node, path, false);
            place_side(*node, to);
            set_side_visible(*node, node->side_offset < 1);
        });
}

void DesktopView::release_floats(DNode& d, const std::string& path)
{
    stop_slide(root, path);
    if (d.collapse_animation) {
        QVariantAnimation* animation = d.collapse_animation;
        d.collapse_animation = nullptr;
        animation->disconnect();
        animation->stop();
    }
    if (!d.bar_floating && !d.side_floating)
        return;
    // A shown bar no longer pushes its parent's content up, and the parent's child positions no
    // longer skip it.
    if (d.bar_floating)
        bottom_inset(d, 0);
    if (DNode* parent = find_node(d.float_parent))
        parent->floated_count = std::max(parent->floated_count - 1, 0);
    // The scrim belongs to the parent's box; left behind it would dim the parent and take its
    // clicks for a node that is gone.
    if (d.scrim) {
        d.scrim->hide();
        d.scrim->deleteLater();
        d.scrim = nullptr;
        d.scrim_effect = nullptr;
    }
    set_animating(d, path, false);
    d.bar_floating = false;
    d.side_floating = false;
    floated.erase(path);
}

void DesktopView::set_animating(DNode& d, const std::string& path, bool on)
{
    d.animating = on;
    if (on && d.bar_floating)
        sliding_bars.insert(path);
    else
        sliding_bars.erase(path);
}

void DesktopView::forget_floats(const std::string& path)
{
    for (std::set<std::string>* paths : {&floated, &sliding_bars}) {
        paths->erase(path);
        paths->erase(paths->lower_bound(path + '/'), paths->lower_bound(path + char('/' + 1)));
    }
}

}  // namespace Pelora::Desktop
