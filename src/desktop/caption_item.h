#pragma once

// CaptionItem: a button's caption as an item of the button's own layout, painted by the button.
// A caption label was one more widget per button (made, polished, shown, given an accessibility
// interface, walked on every paint); the item sizes and places itself exactly as that label in
// the same layout would, and the button paints its text with the label's calls.

#include <QColor>
#include <QFont>
#include <QLayoutItem>
#include <QString>

class QPainter;
class QWidget;

namespace Pelora::Desktop {

// The pixel size of a caption whose style gives none.
constexpr int caption_pixel_size = 18;

class CaptionItem : public QLayoutItem {
public:
    // `host` holds the layout this item goes into and paints it; `font` as a label there has it.
    CaptionItem(QWidget* host, const QString& text, const QFont& font);

    // Whether a caption painted by `host` gives exactly what a label there would: no style
    // sheet, and no palette or font the platform gives labels alone.
    static bool paints_like_a_label(const QWidget* host);

    const QString& text() const { return text_; }
    const QFont& font() const { return font_; }
    // Each does nothing when the value is unchanged; a new text or font resizes the item.
    void set_text(const QString& value);
    void set_font(const QFont& value);
    // The node's text colour ("#aarrggbb" or any QColor name); empty keeps the palette's.
    void set_color(const QString& value);
    void set_opacity(double value);
    // The colour the text paints in: the node's, or the palette's window text.
    QColor text_colour() const;

    // Paints the text in the item's place; the painter is fresh on the host.
    void paint(QPainter& painter) const;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    QRect geometry() const override;
    bool isEmpty() const override;
    QSizePolicy::ControlTypes controlTypes() const override;

private:
    // The label's own alignment of its text within its rectangle.
    int text_alignment() const;
    void apply_colour();
    void repaint() const;

    QWidget* host_;
    QString text_;
    QFont font_;
    QString color_;
    double opacity_ = 1.0;
    // The colour applied; invalid while the palette's own colour is used.
    QColor applied_;
    QRect rect_;
    // Both hints, as the label gives them: an unwrapped text measures alike at every width. Kept
    // until the text or font changes (layouts invalidate their items on every pass).
    mutable QSize hint_;
};

}  // namespace Pelora::Desktop
