// Box-like nodes (boxes, buttons, check boxes and every kind without a widget of its own): a
// painted box whose children sit in a box layout, inside a scroll area when the style scrolls.
// Buttons and check boxes also take clicks and show the node's text as a caption, which the box
// paints itself where it can (a caption label where it cannot).
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <vector>

#include "desktop/box_layout.h"
#include "desktop/box_widget.h"
#include "desktop/caption_item.h"
#include "desktop/layout_rules.h"
#include "desktop/max_width.h"
#include "desktop/node_controller.h"
#include "desktop/passive_box.h"
#include "desktop/scroll_bars.h"
#include "desktop/wrap_label.h"

namespace Pelora::Desktop {

namespace {

// The scroll area between a box and the content widget that carries its box layout, if any.
QScrollArea* scroll_area_between(QWidget* box, QWidget* content)
{
    for (QWidget* w = content; w && w != box; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    return nullptr;
}

class BoxController : public NodeController {
public:
    BoxController(const RenderNode& node, NodeHost& host)
        : host_(host), box_(new VBoxWidget(host.creation_parent()))
    {
        const Layers::ComputedStyle& s = node.style;
        box_->set_style(node.style);
        apply_fixed_size(box_, s);
        if (s.intent == "window:drag") {
            box_->drag_window = true;
        } else if (s.intent == "window:resize") {
            box_->resize_window = true;
            box_->setMouseTracking(true);
        }
        if (s.intent != "window:resize")
            box_->setCursor(Qt::ArrowCursor);

        children_.make(s, content_for(s), any_child_grows(node), node.children.empty());
        if (node.kind == NodeKind::Button || node.kind == NodeKind::CheckBox)
            make_clickable(node);
    }

    QWidget* widget() const override { return box_; }
    void update(const RenderNode& node) override;
    void set_opacity(double value) override
    {
        box_->set_opacity(value);
        if (caption_item_)
            caption_item_->set_opacity(value);
        if (caption_)
            caption_->set_opacity(value);
    }
    ChildBox* children() override { return &children_; }
    VBoxWidget* box() const override { return box_; }
    QWidget* focus_target() const override
    {
        return box_->role() == VBoxWidget::Role::Plain ? nullptr : box_;
    }

private:
    void make_clickable(const RenderNode& node);
    // Puts the caption after the leading spacer, in front of where children go.
    void make_caption(const RenderNode& node);
    // Takes the caption out of the layout and away, whichever form it has.
    void drop_caption();
    // The widget that carries the children's layout: the box, or the content of a scroll area
    // made inside it for the style's Layout.Scroll.
    QWidget* content_for(const Layers::ComputedStyle& style);
    // Makes the layout again when the box starts or stops scrolling, keeping the children.
    void rebuild_layout(const RenderNode& node);
    // Gives the children their alignment, and capped children their stretch, for the new style.
    void realign_children(const std::string& path);

    // The node's path is not kept: every update brings the node, and a copy per box cost more
    // than the box's own record.
    NodeHost& host_;
    VBoxWidget* box_;
    // The caption: an item the box paints, or (inside a scroll area, or under a style sheet or a
    // platform look of labels' own) a label; at most one of the two.
    CaptionItem* caption_item_ = nullptr;
    WrapLabel* caption_ = nullptr;
    ChildBox children_;
};

void BoxController::make_clickable(const RenderNode& node)
{
    const Layers::ComputedStyle& s = node.style;
    // The handlers hold the view and the path, not this controller: a click may remove the node.
    if (s.intent.starts_with("window:"))
        box_->click_handler = [&host = host_, intent = s.intent] { host.window_command(intent); };
    else
        box_->click_handler = [&host = host_, path = node.path] { host.report_click(path); };
    box_->setCursor(Qt::PointingHandCursor);
    if (node.kind == NodeKind::CheckBox) {
        box_->set_role(VBoxWidget::Role::CheckBox);
        // The view outlives every widget; this controller may go before its widget is deleted.
        box_->set_checked_query(
            [&host = host_, path = node.path] { return host.has_state(path, "Checked"); });
    } else {
        box_->set_role(VBoxWidget::Role::Button);
    }
    // A button made without a text never gets a caption later; making the node again does.
    if (!node.text.empty())
        make_caption(node);
}

void BoxController::make_caption(const RenderNode& node)
{
    QBoxLayout* layout = children_.layout();
    QWidget* holder = layout->parentWidget();
    const Qt::Alignment aligned = alignment_for(children_.horizontal, children_.align);
    // The box paints only itself: inside a scroll area the caption lives in the area's content.
    if (holder == box_ && CaptionItem::paints_like_a_label(box_)) {
        const QString text = QString::fromStdString(node.text);
        caption_item_ = new CaptionItem(box_, text, node_font(box_->font(), node.style, caption_pixel_size));
        caption_item_->set_color(QString::fromStdString(node.style->text_color));
        caption_item_->set_opacity(box_->opacity);
        caption_item_->setAlignment(aligned);
        layout->addItem(caption_item_);
        box_->set_caption(caption_item_);
    } else {
        // Made inside the widget that holds the layout: made without a parent, the label was a
        // window until the layout took it, and moving it in cost more than making it.
        caption_ = make_node_label(node, caption_pixel_size, holder);
        caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
        caption_->set_opacity(box_->opacity);
        layout->addWidget(caption_, 0, aligned);
    }
    children_.lead_count = 2;
}

void BoxController::drop_caption()
{
    if (caption_item_) {
        box_->set_caption(nullptr);
        if (QBoxLayout* layout = children_.made())
            layout->removeItem(caption_item_);
        delete caption_item_;
        caption_item_ = nullptr;
    }
    if (caption_) {
        delete caption_;
        caption_ = nullptr;
    }
}

QWidget* BoxController::content_for(const Layers::ComputedStyle& style)
{
    const std::string& scroll = style.scroll;
    if (scroll.empty())
        return box_;
    auto* wrapper_layout = new QVBoxLayout;
    set_layout_quietly(box_, wrapper_layout);
    wrapper_layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(box_);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // Neither the viewport nor the content paints a background, so the box shows through. This
    // is done with attributes, not a style sheet: a sheet here would put every widget of the
    // content under style sheet matching, which made long lists slow to build.
    area->viewport()->setAutoFillBackground(false);
    const bool vertical = scroll == "Vertical" || scroll == "Both";
    const bool horizontal = scroll == "Horizontal" || scroll == "Both";
    area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    style_scroll_bars(area, style);
    auto* content = new QWidget;
    area->setWidget(content);
    content->setAutoFillBackground(false);
    wrapper_layout->addWidget(area);
    if (vertical)
        host_.watch_scroll_bar(area->verticalScrollBar());
    return content;
}

void BoxController::update(const RenderNode& node)
{
    const Layers::ComputedStyle& s = node.style;
    box_->set_style(node.style);
    if (s.scroll.empty() == children_.scrollable)
        rebuild_layout(node);
    children_.restyle(s);
    children_.scrollable = !s.scroll.empty();
    // A new theme or state may recolour the bars; an unchanged colour costs nothing.
    if (children_.scrollable)
        style_scroll_bars(scroll_area_between(box_, children_.layout()->parentWidget()), s);
    realign_children(node.path);
    // A box still without a layout has nothing to lay out again; its stand-in sizes are current.
    if (QBoxLayout* layout = children_.made())
        layout->invalidate();
    children_.restretch();
    if (caption_item_) {
        // As a caption label takes a new render: text, colour, then font.
        caption_item_->set_text(QString::fromStdString(node.text));
        caption_item_->set_color(QString::fromStdString(node.style->text_color));
        caption_item_->set_font(node_font(caption_item_->font(), node.style, caption_pixel_size));
    }
    if (caption_)
        update_node_label(caption_, node, caption_pixel_size);
}

void BoxController::realign_children(const std::string& path)
{
    children_.realign([this, &path] { return host_.child_grows(path); });
}

void BoxController::rebuild_layout(const RenderNode& node)
{
    QBoxLayout* old_layout = children_.made();
    QWidget* old_content = old_layout ? old_layout->parentWidget() : box_;
    QScrollArea* old_area = scroll_area_between(box_, old_content);
    // The caption is made again for the new layout: the box paints it only outside a scroll area.
    const bool had_caption = caption_item_ || caption_;
    drop_caption();

    // The children in order: widgets, or passive boxes with their stretch (never capped).
    struct Kept {
        QWidget* widget = nullptr;
        PassiveBox* passive = nullptr;
        int stretch = 0;
        // A width cap in the layout moves with its widget.
        CapItem* cap = nullptr;
    };
    std::vector<Kept> kept;
    while (old_layout && old_layout->count() > 0) {
        const int stretch = old_layout->stretch(0);
        QLayoutItem* item = old_layout->takeAt(0);
        if (auto* cap = dynamic_cast<CapItem*>(item)) {
            kept.push_back({cap->widget(), nullptr, 0, cap});
            continue;
        }
        if (QWidget* widget = item->widget()) {
            kept.push_back({widget, nullptr, 0});
        } else if (auto* passive = qobject_cast<PassiveBox*>(item->layout())) {
            passive->setParent(nullptr);
            kept.push_back({nullptr, passive, stretch});
            continue;
        }
        delete item;
    }
    for (const Kept& child : kept)
        if (child.widget)
            child.widget->setParent(nullptr);
    delete old_layout;
    // The new layout (on the box or inside a scroll area) gives the box its sizes again.
    box_->stand_in_for_layout({}, {});
    if (old_area) {
        host_.forget_scroll_bar(old_area->verticalScrollBar());
        old_area->hide();
        old_area->setParent(nullptr);
        old_area->deleteLater();
    }
    delete box_->layout();

    const Layers::ComputedStyle& s = node.style;
    QWidget* content = content_for(s);
    children_.make(s, content, children_.any_grow);
    if (had_caption)
        make_caption(node);
    const auto grows = host_.child_grows(node.path);
    const Qt::Alignment aligned = alignment_for(children_.horizontal, children_.align);
    for (const Kept& child : kept) {
        if (child.passive) {
            child.passive->setAlignment(aligned);
            children_.layout()->addLayout(child.passive, child.stretch);
            // Its children's widgets moved with it into the new content.
            for (QWidget* widget : widgets_in(child.passive))
                widget->show();
            continue;
        }
        QWidget* widget = child.widget;
        const bool capped = child.cap || qobject_cast<MaxWidthContainer*>(widget) != nullptr;
        const auto grow = grows.find(widget);
        const int stretch =
            (children_.horizontal && capped) || grow == grows.end() ? 0 : static_cast<int>(grow->second);
        if (child.cap) {
            child.cap->setAlignment({});
            static_cast<BoxLayout*>(children_.layout())->insert_widget_item(-1, child.cap, stretch);
        } else {
            children_.layout()->addWidget(widget, stretch, capped ? Qt::Alignment() : aligned);
        }
        widget->show();
    }
    children_.finish();
    // The caption stays in front of the children, so later inserts must count it.
    if (had_caption)
        children_.lead_count = 2;
    if (QScrollArea* area = scroll_area_between(box_, content))
        area->show();
}

}  // namespace

std::unique_ptr<NodeController> make_box_controller(const RenderNode& node, NodeHost& host)
{
    return std::make_unique<BoxController>(node, host);
}

}  // namespace Pelora::Desktop
