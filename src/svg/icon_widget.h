// A named SVG icon, recoloured to a colour text, animated when the SVG carries animations.
#pragma once

#include <QString>
#include <QSvgRenderer>
#include <QWidget>

#include <string>

#include "svg/frame_player.h"

class QTimer;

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
    const std::string& color() const { return player_.color(); }
    const std::string& fit() const { return fit_; }
    double rotation() const { return rotation_; }
    double opacity() const { return opacity_; }
    const QString& svg_text() const { return player_.svg_text(); }
    bool is_animated() const { return player_.is_animated(); }
    const QTimer* frame_timer() const { return player_.frame_timer(); }
    QSvgRenderer& renderer() { return player_.renderer(); }
    const QSvgRenderer& renderer() const { return player_.renderer(); }
    const SvgFramePlayer& player() const { return player_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    std::string fit_;
    double rotation_ = 0;
    double opacity_ = 1.0;
    SvgFramePlayer player_;
};

// Sizes the widget from the requested width and height (0 or less: not set); one side given
// derives the other from the icon's aspect ratio, a side not set leaves the widget free.
void apply_icon_size(IconWidget* widget, double width, double height);

}  // namespace Pelora::Desktop
