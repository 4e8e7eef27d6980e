#pragma once

// EditorWidget: a text field inside a painted node box. Single-line mode has a placeholder that
// rests inside the empty field and floats, smaller, above the text while the field is focused or
// filled, plus an optional leading icon; multi-line mode is a plain-text area. Only the user's
// edits are reported; values from the model never overwrite what the user is typing.

#include <QPoint>
#include <QString>

#include <functional>
#include <string>

#include "desktop/box_widget.h"
#include "layers/style.h"

class QLabel;
class QLineEdit;
class QTextEdit;
class QVariantAnimation;

namespace Pelora::Desktop {

class IconWidget;

class EditorWidget : public VBoxWidget {
    Q_OBJECT
public:
    EditorWidget();

    // `initial` is true when the node is made, false on every later update.
    void configure(const Layers::ComputedStyle& style, const std::string& placeholder,
                   const std::string& value, bool initial);
    // A value pushed by the model: shown without being reported as an edit.
    void set_value(const std::string& text);

    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Gets the text after each user edit; may be empty.
    std::function<void(const std::string&)> on_change;
    QLineEdit* line_edit = nullptr;
    QTextEdit* text_edit = nullptr;
    bool multiline = false;
    QLabel* placeholder_label = nullptr;
    QVariantAnimation* placeholder_animation = nullptr;
    QString value;
    QString applied;
    bool updating = false;
    std::string family;
    double font_size = 14.0;
    double small_size = 10.0;
    int margin_left = 0;
    int margin_top = 0;
    int margin_right = 0;
    int margin_bottom = 0;
    QPoint rest_position;
    QPoint float_position;
    // 0: resting inside the field, 1: floated above the text.
    double progress = 0;
    bool floated = false;
    IconWidget* icon = nullptr;
    int icon_size = 0;
    int indent = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void make_text_edit();
    void configure_multiline(const Layers::ComputedStyle& style, const QString& placeholder, bool changed);
    void configure_single_line(const Layers::ComputedStyle& style, const QString& placeholder, bool changed);
    void lay_out();
    void set_progress(double p);
    void update_placeholder(bool immediate);
    // The placeholder label's font at a pixel size, upright, with the node's family.
    QFont font_at(double size) const;
    int line_height(double size) const;
};

}  // namespace Pelora::Desktop
