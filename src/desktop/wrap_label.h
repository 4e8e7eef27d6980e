#pragma once

// WrapLabel: the label of text nodes and button captions. Its colour and opacity come from the
// node; with word wrap it asks for the width of its unwrapped lines.

#include <QLabel>

#include <utility>
#include <vector>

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
    int heightForWidth(int width) const override;

    QString color;
    double opacity = 1.0;

private:
    void apply_colour();

    // The text colour last applied; invalid while the palette's own colour is used.
    QColor applied;

    // What the text measured as, kept while text, font, wrapping and margins stay the same.
    struct Measures {
        bool valid = false;
        QString text;
        QFont font;
        bool wrap = false;
        int margin = 0;
        QMargins margins;
        QSize size;                                // whole text, unwrapped
        std::vector<std::pair<int, int>> heights;  // (width, height-for-width), newest last
    };
    void refresh_measures() const;
    mutable Measures measured;
};

}  // namespace Pelora::Desktop
