#pragma once

// WrapLabel: the label of text nodes and button captions. Its colour and opacity come from the
// node through a small style sheet; with word wrap it asks for the width of its unwrapped lines.

#include <QLabel>

namespace Pelora::Desktop {

class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString& text, QWidget* parent = nullptr);

    // The node's text colour ("#aarrggbb" or any QColor name); empty keeps the palette's.
    void set_color(const QString& value);
    // Does nothing when the value is unchanged.
    void set_opacity(double value);

    QSize sizeHint() const override;

    QString color;
    double opacity = 1.0;

private:
    void apply_style_sheet();
};

}  // namespace Pelora::Desktop
