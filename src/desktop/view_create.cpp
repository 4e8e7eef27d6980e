// Making the widgets of new nodes: the per-kind choice, boxes with their layouts, scroll and
// margin wrappers, width caps, text labels, and whole subtrees.
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "desktop/box_layout.h"
#include "desktop/box_widget.h"
#include "desktop/max_width.h"
#include "desktop/scroll_bars.h"
#include "desktop/view.h"
#include "desktop/wrap_label.h"
#include "model/app.h"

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

}  // namespace

QWidget* DesktopView::create_widget(const RenderNode& node)
{
    const Layers::ComputedStyle& s = node.style;
    DNode d;
    d.kind = static_cast<int>(node.kind);
    d.grow = s.grow;
    switch (node.kind) {
    case NodeKind::Text:
        create_text(node, d);
        break;
    case NodeKind::Icon:
        create_icon(node, d);
        break;
    case NodeKind::Editor:
        create_editor(node, d);
        break;
    case NodeKind::Image:
        create_image(node, d);
        break;
    case NodeKind::Video:
        create_video(node, d);
        break;
    case NodeKind::Markdown:
        create_markdown(node, d);
        break;
    case NodeKind::QR:
        create_qr(node, d);
        break;
    case NodeKind::ComboBox:
        create_combo(node, d);
        break;
    default:
        create_box(node, d);
        break;
    }
    // Automation finds widgets by the node's name.
    d.widget->setObjectName(QString::fromStdString(node.name));

    make_wrappers(node, d);
    if (s.collapsed) {
        // Both limits: a fixed Size.Height has just set the minimum, which would outweigh a
        // maximum of 0 in the layout.
        d.collapsed = true;
        d.widget->setMinimumHeight(0);
        d.widget->setMaximumHeight(0);
    }
    d.opacity = s.opacity;
    const DNode* parent = parent_of(node.path);
    d.effective_opacity = d.opacity * (parent ? parent->effective_opacity : 1.0);
    if (d.effective_opacity < 1)
        push_opacity(d, d.effective_opacity);
    QWidget* outer = d.outer;
    // A record made anew floats nothing yet.
    floated.erase(node.path);
    sliding_bars.erase(node.path);
    nodes[node.path] = std::move(d);
    return outer;
}

QWidget* DesktopView::build_subtree(const RenderNode& node)
{
    QWidget* widget = create_widget(node);
    DNode* d = find_node(node.path);
    const bool places = !node.path.empty() && d && d->box_layout;
    for (std::size_t j = 0; j < node.children.size(); ++j) {
        const RenderNode& child = node.children[j];
        QWidget* child_widget = build_subtree(child);
        if (node.path.empty()) {
            root_layout->addWidget(child_widget);
        } else if (places) {
            const int i = static_cast<int>(j);
            place_child(*d, i + d->lead_count - (i > 0 ? d->floated_count : 0), child_widget, child);
        }
    }
    if (places)
        d->box_layout->addStretch(d->trail_stretch);
    return widget;
}

void DesktopView::create_text(const RenderNode& node, DNode& d)
{
    d.label = make_label(node, 28);
    d.label->setWordWrap(node.style.wrap);
    apply_fixed_size(d.label, node.style);
    d.widget = d.label;
}

void DesktopView::create_box(const RenderNode& node, DNode& d)
{
    const Layers::ComputedStyle& s = node.style;
    auto* box = new VBoxWidget;
    box->set_style(s);
    apply_fixed_size(box, s);
    d.box = box;
    d.widget = box;

    if (s.intent == "window:drag") {
        box->drag_window = true;
    } else if (s.intent == "window:resize") {
        box->resize_window = true;
        box->setMouseTracking(true);
    }
    if (s.intent != "window:resize")
        box->setCursor(Qt::ArrowCursor);

    QWidget* content = s.scroll.empty() ? box : make_scroll_wrapper(box, s);
    const bool row = direction_for(s.direction).horizontal;
    bool any_grow = false;
    for (const RenderNode& child : node.children) {
        const bool capped_in_row = row && child.style.max_width > 0;
        if (child.style.grow != 0 && !capped_in_row)
            any_grow = true;
    }
    make_box_layout(s, d, content, any_grow);

    if (node.kind == NodeKind::Button || node.kind == NodeKind::CheckBox) {
        if (s.intent.starts_with("window:")) {
            box->click_handler = [this, intent = s.intent] { window_command(intent); };
        } else {
            box->click_handler = [this, path = node.path] { report_click(path); };
        }
        box->setCursor(Qt::PointingHandCursor);
        if (node.kind == NodeKind::CheckBox) {
            box->set_role(VBoxWidget::Role::CheckBox);
            box->checked = [this, path = node.path] {
                const auto states = model.node_states.find(path);
                return states != model.node_states.end() && states->second.count("Checked") > 0;
            };
        } else {
            box->set_role(VBoxWidget::Role::Button);
        }
        if (!node.text.empty()) {
            d.label = make_label(node, 18);
            d.label->setAttribute(Qt::WA_TransparentForMouseEvents);
            d.box_layout->addWidget(d.label, 0, alignment_for(d.horizontal, d.align));
            d.lead_count = 2;
        }
    }
}

void DesktopView::make_box_layout(const Layers::ComputedStyle& s, DNode& d, QWidget* content, bool any_grow)
{
    const BoxDirection direction = direction_for(s.direction);
    d.box_layout = new BoxLayout(direction.direction, content);
    d.horizontal = direction.horizontal;
    const int border = static_cast<int>(s.border_thickness);
    d.box_layout->setContentsMargins(
        border + static_cast<int>(s.padding_left), border + static_cast<int>(s.padding_top),
        border + static_cast<int>(s.padding_right), border + static_cast<int>(s.padding_bottom));
    d.box_layout->setSpacing(static_cast<int>(s.spacing));
    d.align = s.align;
    d.justify = s.justify;
    d.scrollable = !s.scroll.empty();
    d.border_width = border;
    d.base_bottom_margin = border + static_cast<int>(s.padding_bottom);

    d.any_grow = any_grow;
    const SpacerFactors factors = spacer_factors(any_grow, d.scrollable, d.justify);
    d.box_layout->addStretch(factors.leading);
    d.trail_stretch = factors.trailing;
    d.lead_count = 1;
}

QWidget* DesktopView::make_scroll_wrapper(VBoxWidget* box, const Layers::ComputedStyle& style)
{
    const std::string& scroll = style.scroll;
    auto* wrapper_layout = new QVBoxLayout(box);
    wrapper_layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(box);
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

    if (vertical) {
        QScrollBar* bar = area->verticalScrollBar();
        scroll_positions[bar] = bar->value();
        QObject::connect(bar, &QScrollBar::valueChanged, timer_context.data(),
                         [this, bar](int value) { scrolled(bar, value); });
        QObject::connect(bar, &QObject::destroyed, timer_context.data(),
                         [this, bar] { scroll_positions.erase(bar); });
    }
    return content;
}

void DesktopView::scrolled(QScrollBar* bar, int value)
{
    int& stored = scroll_positions[bar];
    const int old = stored;
    stored = value;
    if (value == old)
        return;
    // A sliding bar moves the content itself; that is not the user scrolling.
    if (sliding_bars.empty() && model.scroll_by(value - old))
        render_now();
    schedule_video_check();
}

void DesktopView::make_wrappers(const RenderNode& node, DNode& d)
{
    const Layers::ComputedStyle& s = node.style;
    d.outer = d.widget;
    if (any_margin(s)) {
        auto* wrapper = new QWidget;
        auto* layout = new QVBoxLayout(wrapper);
        layout->setContentsMargins(static_cast<int>(s.margin_left), static_cast<int>(s.margin_top),
                                   static_cast<int>(s.margin_right), static_cast<int>(s.margin_bottom));
        layout->setSpacing(0);
        layout->addWidget(d.outer);
        d.outer = wrapper;
        d.margin_layout = layout;
    }
    if (wants_width_cap(s))
        d.outer = new MaxWidthContainer(d.outer, static_cast<int>(s.max_width));
}

bool DesktopView::wrappers_match(const RenderNode& node, const DNode& d) const
{
    const bool capped = qobject_cast<MaxWidthContainer*>(d.outer) != nullptr;
    return any_margin(node.style) == (d.margin_layout != nullptr) && wants_width_cap(node.style) == capped;
}

WrapLabel* DesktopView::make_label(const RenderNode& node, int default_size)
{
    auto* label = new WrapLabel(QString::fromStdString(node.text));
    label->set_color(QString::fromStdString(node.style.text_color));
    apply_label_font(label, node.style, default_size);
    return label;
}

void DesktopView::apply_label_font(WrapLabel* label, const Layers::ComputedStyle& s, int default_size)
{
    QFont font = label->font();
    font.setPixelSize(s.font_size > 0 ? static_cast<int>(s.font_size) : default_size);
    const int weight = s.font_weight > 0 ? static_cast<int>(s.font_weight) : 400;
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    apply_font_family(font, s.font_family);
    if (font != label->font())
        label->setFont(font);
}

}  // namespace Pelora::Desktop
