// A named SVG icon, recoloured to a colour text, animated when the SVG carries animations.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QSvgRenderer>
#include <QWidget>

#include <memory>
#include <string>

class QTimer;

namespace Pelora {
class AnimatedSvg;
}

namespace Pelora::Desktop {

class IconWidget : public QWidget {
    Q_OBJECT

public:
    // Reads the icon; the first set_color loads it into the renderer.
    explicit IconWidget(const std::string& name, QWidget* parent = nullptr);
    ~IconWidget() override;

    void set_icon_name(const std::string& name);
    void set_color(const std::string& color);  // re-renders even when unchanged
    void set_fit(const std::string& fit);  // "Contain"/"Aspect" fit inside, other text fills, empty stretches
    void set_rotation(double degrees);
    void set_opacity(double opacity);

    // Writes the current frame (recoloured) into the renderer and schedules a repaint.
    void render_frame();
    // What each frame-timer tick does: render_frame, unless the frame is the one already shown.
    void next_frame();

    const std::string& name() const { return name_; }
    const std::string& color() const { return color_; }
    const std::string& fit() const { return fit_; }
    double rotation() const { return rotation_; }
    double opacity() const { return opacity_; }
    const QString& svg_text() const { return svg_text_; }
    bool is_animated() const;
    const QTimer* frame_timer() const { return frame_timer_; }
    QSvgRenderer& renderer() { return renderer_; }
    const QSvgRenderer& renderer() const { return renderer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load_animation();
    std::string current_frame() const;
    void load_frame(const QString& text);

    std::string name_;
    std::string color_;
    std::string fit_;
    double rotation_ = 0;
    double opacity_ = 1.0;
    QString svg_text_;
    std::unique_ptr<AnimatedSvg> animation_;
    QTimer* frame_timer_ = nullptr;  // child of this widget
    QElapsedTimer clock_;
    QSvgRenderer renderer_;
    std::string shown_frame_;  // the animation frame in the renderer, before recolouring
};

// Sizes the widget from the requested width and height (0 or less: not set); one side given
// derives the other from the icon's aspect ratio, a side not set leaves the widget free.
void apply_icon_size(IconWidget* widget, double width, double height);

}  // namespace Pelora::Desktop
