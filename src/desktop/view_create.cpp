// Making the widgets of new nodes: the kind's controller, the margin and width-cap wrappers every
// kind shares, whole subtrees, and where a new widget goes under its parent.
#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "desktop/box_layout.h"
#include "desktop/box_widget.h"
#include "desktop/floating_panels.h"
#include "desktop/layout_rules.h"
#include "desktop/max_width.h"
#include "desktop/passive_box.h"
#include "desktop/view.h"

namespace Pelora::Desktop {

namespace {

bool any_margin(const Layers::ComputedStyle& s)
{
    return s.margin_left > 0 || s.margin_top > 0 || s.margin_right > 0 || s.margin_bottom > 0;
}

// A side sheet applies its width cap when it is placed, so it is never wrapped in a container.
bool wants_width_cap(const Layers::ComputedStyle& s)
{
    return s.max_width > 0 && s.overlay != "SideSheet";
}

// Where a layout of the view's boxes holds the node, its cap is an item of that layout; the root's
// children and floating nodes keep a container widget.
bool cap_in_layout(const RenderNode& node)
{
    return cap_as_item(node.style) && node.path.find('/') != std::string::npos;
}

bool wants_cap_container(const RenderNode& node)
{
    return wants_width_cap(node.style) && !cap_in_layout(node);
}

void set_height_limit(QWidget* widget, int height)
{
    widget->setMinimumHeight(height);
    widget->setMaximumHeight(height);
}

}  // namespace

QWidget* DesktopView::create_widget(const RenderNode& node)
{
    const Layers::ComputedStyle& s = node.style;
    ViewNode d;
    d.kind = node.kind;
    d.grow = s.grow;
    MaxWidthContainer* cap = nullptr;
    QWidget* margin_wrapper = nullptr;
    if (QWidget* holder = passive_holder(node)) {
        d.controller = std::make_unique<PassiveController>(node, *this, holder);
    } else {
        // The wrappers come first and the widget is made inside them: moved out of its parent
        // later, the widget would make the parent's layout search all its items, which made
        // building a long list of wrapped cards quadratic.
        QWidget* const parent_widget = creation_parent_;
        if (wants_cap_container(node))
            cap = new MaxWidthContainer(static_cast<int>(s.max_width), parent_widget);
        if (any_margin(s))
            margin_wrapper = new QWidget(cap ? cap : parent_widget);
        creation_parent_ = margin_wrapper ? margin_wrapper : cap ? static_cast<QWidget*>(cap) : parent_widget;
        d.controller = make_controller(node, *this);
        creation_parent_ = parent_widget;
        // Automation and assistive tools find widgets by the node's name.
        if (object_names_)
            d.widget()->setObjectName(QString::fromStdString(node.name));
    }

    make_wrappers(node, d, margin_wrapper, cap);
    if (s.collapsed) {
        // Both limits: a fixed Size.Height has just set the minimum, which would outweigh a
        // maximum of 0 in the layout.
        d.collapsed = true;
        set_height_limit(d.widget(), 0);
    }
    d.opacity = s.opacity;
    const ViewNode* parent = parent_of(node.path);
    d.effective_opacity = d.opacity * (parent ? parent->effective_opacity : 1.0);
    if (d.effective_opacity < 1)
        d.controller->set_opacity(d.effective_opacity);
    QWidget* outer = d.outer;
    // A record made anew floats nothing yet.
    floats_->forget_one(node.path);
    nodes_[node.path] = std::move(d);
    return outer;
}

QWidget* DesktopView::passive_holder(const RenderNode& node) const
{
    if (!needs_no_widget(node))
        return nullptr;
    // Bars, sheets and dialogs float out of a box widget.
    for (const RenderNode& child : node.children)
        if (!child.style->overlay.empty())
            return nullptr;
    const ViewNode* parent = parent_of(node.path);
    ChildBox* siblings = parent ? parent->children() : nullptr;
    QWidget* holder = siblings ? siblings->content() : nullptr;
    if (!holder || holder->cursor().shape() != Qt::ArrowCursor)
        return nullptr;
    // A box that resizes the window sets its cursor as the pointer moves.
    for (QWidget* above = holder; above; above = above->parentWidget())
        if (auto* box = qobject_cast<VBoxWidget*>(above))
            return box->resize_window ? nullptr : holder;
    return holder;
}

void DesktopView::give_widget(const std::string& path, const RenderNode& node)
{
    ViewNode* d = find_node(nodes_, path);
    PassiveBox* box = d ? d->controller->passive() : nullptr;
    if (!box)
        return;
    // The children leave the box in order, with their stretch and alignment.
    struct Kept {
        QWidget* widget = nullptr;
        PassiveBox* passive = nullptr;
        CapItem* cap = nullptr;
        int stretch = 0;
        Qt::Alignment alignment;
    };
    std::vector<Kept> kept;
    while (box->count() > 0) {
        const int stretch = box->stretch(0);
        QLayoutItem* item = box->takeAt(0);
        if (auto* inner = qobject_cast<PassiveBox*>(item->layout())) {
            inner->setParent(nullptr);
            kept.push_back({nullptr, inner, nullptr, stretch, inner->alignment()});
            continue;
        }
        if (auto* cap = dynamic_cast<CapItem*>(item)) {
            kept.push_back({nullptr, nullptr, cap, stretch, cap->alignment()});
            continue;
        }
        if (QWidget* widget = item->widget())
            kept.push_back({widget, nullptr, nullptr, stretch, item->alignment()});
        delete item;
    }
    auto* holder_layout = qobject_cast<QBoxLayout*>(box->parent());
    const int position = holder_layout ? holder_layout->indexOf(static_cast<QLayoutItem*>(box)) : -1;
    if (position >= 0)
        holder_layout->takeAt(position);
    box->setParent(nullptr);
    delete box;

    const ViewNode* parent = parent_of(path);
    ChildBox* siblings = parent ? parent->children() : nullptr;
    QWidget* const outer_parent = creation_parent_;
    creation_parent_ = siblings ? siblings->content() : nullptr;
    d->controller = make_controller(node, *this);
    creation_parent_ = outer_parent;
    if (object_names_)
        d->widget()->setObjectName(QString::fromStdString(node.name));
    make_wrappers(node, *d);
    if (d->effective_opacity < 1)
        d->controller->set_opacity(d->effective_opacity);
    ChildBox* children = d->children();
    for (const Kept& child : kept) {
        if (child.passive) {
            child.passive->setAlignment(child.alignment);
            children->layout()->addLayout(child.passive, child.stretch);
        } else if (child.cap) {
            static_cast<BoxLayout*>(children->layout())->insert_widget_item(-1, child.cap, child.stretch);
        } else {
            children->layout()->addWidget(child.widget, child.stretch, child.alignment);
        }
    }
    children->finish();
    if (siblings && position >= 0)
        siblings->place(position, d->outer, node);
    d->controller->update(node);
    // The children moved into a box that is not shown yet; they appear with it.
    if (QBoxLayout* layout = children->made())
        for (QWidget* widget : widgets_in(layout))
            widget->show();
    show_attached(d->outer);
}

void DesktopView::place_child(ChildBox& children, int position, QWidget* widget, const RenderNode& child)
{
    if (widget) {
        children.place(position, widget, child);
    } else if (ViewNode* d = find_node(nodes_, child.path); d && d->controller->passive()) {
        children.place(position, d->controller->passive(), child);
    }
}

int DesktopView::position_in(const QLayout* layout, const ViewNode& d) const
{
    if (!layout)
        return -1;
    if (PassiveBox* box = d.controller->passive())
        return layout->indexOf(static_cast<const QLayoutItem*>(box));
    // indexOf(nullptr) would find the first spacer.
    return d.outer ? layout->indexOf(d.outer) : -1;
}

QWidget* DesktopView::build_subtree(const RenderNode& node)
{
    QWidget* widget = create_widget(node);
    ViewNode* d = find_node(nodes_, node.path);
    ChildBox* children = !node.path.empty() && d ? d->children() : nullptr;
    QWidget* const outer_parent = creation_parent_;
    QWidget* const inner_parent = node.path.empty() ? root_layout_->parentWidget()
                                  : children        ? children->content()
                                                    : nullptr;
    for (std::size_t j = 0; j < node.children.size(); ++j) {
        const RenderNode& child = node.children[j];
        creation_parent_ = inner_parent;
        QWidget* child_widget = build_subtree(child);
        creation_parent_ = outer_parent;
        if (node.path.empty())
            root_layout_->addWidget(child_widget);
        else if (children)
            place_child(*children, children->position_of(static_cast<int>(j)), child_widget, child);
    }
    if (children)
        children->finish();
    return widget;
}

void DesktopView::make_wrappers(const RenderNode& node, ViewNode& d, QWidget* margin_wrapper,
                                MaxWidthContainer* cap)
{
    const Layers::ComputedStyle& s = node.style;
    d.outer = d.widget();
    if (any_margin(s)) {
        auto* wrapper = margin_wrapper ? margin_wrapper : new QWidget;
        auto* layout = new QVBoxLayout;
        set_layout_quietly(wrapper, layout);
        layout->setContentsMargins(static_cast<int>(s.margin_left), static_cast<int>(s.margin_top),
                                   static_cast<int>(s.margin_right), static_cast<int>(s.margin_bottom));
        layout->setSpacing(0);
        layout->addWidget(d.outer);
        d.outer = wrapper;
        d.set_margin_layout(layout);
    }
    // The parent's layout makes the cap item when the node is placed.
    d.cap_item = cap_in_layout(node);
    d.cap_width = d.cap_item ? static_cast<int>(s.max_width) : 0;
    if (wants_cap_container(node)) {
        if (cap)
            cap->take_child(d.outer);
        else
            cap = new MaxWidthContainer(d.outer, static_cast<int>(s.max_width));
        d.outer = cap;
    }
}

bool DesktopView::wrappers_match(const RenderNode& node, const ViewNode& d) const
{
    const bool container = qobject_cast<MaxWidthContainer*>(d.outer) != nullptr;
    return any_margin(node.style) == (d.margin_layout() != nullptr) &&
           wants_cap_container(node) == container && cap_in_layout(node) == d.cap_item;
}

void DesktopView::rebuild_wrappers(ViewNode& d, const std::string& path, const RenderNode& node)
{
    if (floats_->is_floating_bar(path) || !d.outer)
        return;
    QBoxLayout* layout = holder_layout(path);
    if (!layout)
        return;
    const int position = layout->indexOf(d.outer);
    if (position < 0)
        return;
    const int stretch = layout->stretch(position);
    const Qt::Alignment alignment = layout->itemAt(position)->alignment();
    delete layout->takeAt(position);

    d.widget()->setParent(nullptr);
    d.set_margin_layout(nullptr);
    if (d.outer != d.widget()) {
        d.outer->setParent(nullptr);
        d.outer->deleteLater();
    }
    make_wrappers(node, d);
    const ViewNode* parent = parent_of(path);
    const bool in_row = parent && parent->children() && parent->children()->horizontal;
    if (d.cap_item) {
        auto* item = new CapItem(d.outer, d.cap_width, in_row);
        item->setAlignment(alignment);
        static_cast<BoxLayout*>(layout)->insert_widget_item(position, item, stretch);
    } else {
        if (in_row)
            if (auto* container = qobject_cast<MaxWidthContainer*>(d.outer))
                container->set_fixed_mode(true);
        layout->insertWidget(position, d.outer, stretch, alignment);
    }
    d.widget()->show();
    d.outer->show();
}

void DesktopView::attach(QWidget* widget, const std::string& parent_path, int index, const RenderNode& node)
{
    if (parent_path.empty()) {
        root_layout_->addWidget(widget);
        return;
    }
    ViewNode* parent = find_node(nodes_, parent_path);
    ChildBox* children = parent ? parent->children() : nullptr;
    if (!children)
        return;
    // Surviving siblings keep their old order, so an index may point past the children; the
    // trailing spacer always stays last.
    const int position =
        std::clamp(children->position_of(index), 0, std::max(children->layout()->count() - 1, 0));
    place_child(*children, position, widget, node);
}

void DesktopView::put_back(const std::string& path, QWidget* outer, const RenderNode& node)
{
    if (path.find('/') == std::string::npos) {
        root_layout_->addWidget(outer);
    } else if (ViewNode* parent = find_node(nodes_, parent_path_of(path))) {
        if (ChildBox* children = parent->children())
            children->place(children->lead_count, outer, node);
    }
}

void DesktopView::show_attached(QWidget* widget)
{
    // A subtree whose parent is missing stays unattached: showing it would open a stray window.
    // Under a parent that is not shown yet (the first render) the widget appears with it, so it
    // is not shown, polished and laid out on its own first.
    QWidget* parent = widget->parentWidget();
    if (parent && parent->isVisible()) {
        lay_out_before_show(widget);
        if (applying_) {
            hold_layout(parent);
            // Laid out, the subtree is polished: its requests no longer meet layout requests.
            polish_requests_left_ = true;
        } else {
            drop_polish_requests();
        }
        widget->setVisible(true);
    }
}

void DesktopView::show_attached(PassiveBox* box)
{
    // Its children's widgets are shown one by one; a box without any is laid out with the
    // others once, as a shown widget would be.
    QWidget* holder = box->parentWidget();
    if (!holder || !holder->isVisible())
        return;
    for (QWidget* widget : widgets_in(box))
        show_attached(widget);
    if (applying_)
        hold_layout(holder);
}

void DesktopView::hold_layout(QWidget* parent)
{
    QLayout* layout = parent->layout();
    if (!layout || !layout->isEnabled())
        return;
    // A layout that is off does nothing when a child is shown, and stops the shown child from
    // laying out the parents above it.
    layout->setEnabled(false);
    held_layouts_.emplace_back(layout);
}

void DesktopView::release_layouts()
{
    std::vector<QPointer<QLayout>> held;
    held.swap(held_layouts_);
    auto depth = [](const QLayout* layout) {
        int d = 0;
        for (const QWidget* w = layout->parentWidget(); w; w = w->parentWidget())
            ++d;
        return d;
    };
    std::erase_if(held, [](const QPointer<QLayout>& layout) { return layout.isNull(); });
    // Innermost first, so that each outer layout finds the inner ones done.
    std::stable_sort(held.begin(), held.end(), [&](const QPointer<QLayout>& a, const QPointer<QLayout>& b) {
        return depth(a) > depth(b);
    });
    for (const QPointer<QLayout>& layout : held) {
        layout->setEnabled(true);
        layout->activate();
    }
}

QBoxLayout* DesktopView::holder_layout(const std::string& path) const
{
    if (path.find('/') == std::string::npos)
        return root_layout_;
    const ViewNode* parent = parent_of(path);
    return parent && parent->children() ? parent->children()->layout() : nullptr;
}

}  // namespace Pelora::Desktop
