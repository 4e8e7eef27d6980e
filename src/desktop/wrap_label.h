#pragma once

// WrapLabel: the label of text nodes and button captions. Its colour and opacity come from the
// node; with word wrap it asks for the width of its unwrapped lines. It paints its plain text in
// that colour itself, so most labels need no palette of their own.

#include <QFontMetrics>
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

    // The window-text colour the label paints with: the one it holds, or the palette's when it has
    // none or left its painting to QLabel (a style sheet may then have had the last word).
    QColor text_colour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    QString color;
    double opacity = 1.0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply_colour();
    // Puts the held colour into the label's palette, for painting that only Qt can do.
    void write_palette();
    // Whether the label's own painting gives exactly what QLabel's would with the colour in the
    // palette: plain text only, no selection, mnemonic, frame or style sheet.
    bool paints_itself() const;
    // Where QLabel draws a plain text: the contents less margin and indent.
    QRect text_rect() const;

    // The text colour last applied; invalid while the palette's own colour is used.
    QColor applied;
    // Once the label's painting had to be left to QLabel, the colour lives in the palette.
    bool palette_holds_colour = false;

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
        bool shaped = false;                       // size, widest and one_line_from are known
        QSize widest;                              // laid out at no width: the widest word
        int one_line_from = -1;                    // from this inner width on, one line of size
        bool one_line_lowest = false;              // no layout of the text is lower than one line
        QSize minimum_hint;                        // minimumSizeHint (both hints unwrapped)
        std::vector<std::pair<int, int>> heights;  // (width, height-for-width), newest last
    };
    void refresh_measures() const;
    // The label's alignment and text flags in the text's direction, as QLabel paints with them.
    int text_alignment() const;
    // The same flags as QLabel measures its text with.
    int text_flags() const;
    // The size QLabel gives its text at a width (-1: the width it would choose itself).
    QSize size_for_width(int width) const;
    // The bounding size of the text laid out at an inner width, shaped only when needed.
    QSize text_bounds(const QFontMetrics& metrics, int width) const;
    // The size of the whole unwrapped text.
    QSize whole_size(const QFontMetrics& metrics) const;
    // Whether an unwrapped text's hints can be measured here, from one shaping.
    bool unwrapped_hint_applies() const;
    // Both hints of an unwrapped text, which QLabel makes alike.
    QSize unwrapped_hint() const;
    // Whether the text's sizes at several widths can come from one shaped layout.
    bool shapes_once() const;
    void shape_whole() const;
    void shape_whole_now() const;
    mutable Measures measured;
};

}  // namespace Pelora::Desktop
