#pragma once

// WrapLabel: the label of text nodes and button captions. Its colour and opacity come from the
// node; with word wrap it asks for the width of its unwrapped lines.

#include <QFontMetrics>
#include <QLabel>

#include <optional>

#include <utility>
#include <vector>

#include "desktop/text_shape.h"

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
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    QString color;
    double opacity = 1.0;

private:
    void apply_colour();

    // The text colour last applied; invalid while the palette's own colour is used.
    QColor applied;

    // What the text measured as, kept while the text and everything that sizes it stay the same.
    struct Measures {
        bool valid = false;
        QString text;
        QFont font;
        bool wrap = false;
        int margin = 0;
        QMargins margins;
        int flags = 0;
        int indent = 0;
        QSize minimum_size;
        int maximum_width = 0;
        QSize size;                                // whole text, unwrapped
        QSize minimum_hint;                        // minimumSizeHint with word wrap
        std::vector<std::pair<int, int>> heights;  // (width, height-for-width), newest last
        std::optional<TextShape> shape;            // when shape_text answers for this text
        bool shape_known = false;
    };
    void refresh_measures() const;
    // The label's text flags, as QLabel lays its text out with them.
    int text_flags() const;
    // The size QLabel gives its text at a width (-1: the width it would choose itself).
    QSize size_for_width(int width) const;
    // The bounding size of the text laid out at an inner width, shaped only when needed.
    QSize text_bounds(const QFontMetrics& metrics, int width) const;
    // The whole text on one line.
    QSize whole_text_size(const QFontMetrics& metrics) const;
    // The text's sizes from one shaping, when the text and flags allow it; else null.
    const TextShape* one_shaping() const;
    mutable Measures measured;
};

}  // namespace Pelora::Desktop
