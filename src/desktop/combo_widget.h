#pragma once

// ComboWidget: a drop-down of (value, label) options inside a painted node box. The Qt combo box
// sits borderless and transparent inside the padding; the widget paints its own chevron. Only
// choices the user makes are reported; options and selections from the model are applied quietly.
// The selected label shows in full when the laid-out width allows and ends in "…" when not.

#include <QComboBox>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/box_widget.h"
#include "layers/style.h"

namespace Pelora::Desktop {

// (value, label) pairs in display order.
using ComboOptions = std::vector<std::pair<std::string, std::string>>;

class ComboWidget : public VBoxWidget {
    Q_OBJECT
public:
    ComboWidget();

    // Style, options (refilled only when they changed) and the model's selection.
    void configure(const Layers::ComputedStyle& style, const ComboOptions& options,
                   const std::string& selected);

    // The selected label as the combo draws it: whole, or shortened with "…" to fit.
    QString shown_label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Gets the value of an item the user chose; may be empty.
    std::function<void(const std::string&)> on_change;
    QComboBox* combo = nullptr;
    ComboOptions options;
    QString color;
    double font_size = 14.0;
    int margin_left = 0;
    int margin_top = 0;
    int margin_right = 0;
    int margin_bottom = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Pixels kept free at the right for the chevron.
    int chevron_room() const;
    // Where the Qt combo sits: inside the margins, short of the chevron.
    QRect inner_rect() const;
    void lay_out();

    // The inner combo has the focus, and it came from the keyboard.
    bool ring_shown_ = false;
};

}  // namespace Pelora::Desktop
