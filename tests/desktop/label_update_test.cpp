// A text whose colour changes through an update patch repaints in the new colour, in the same
// label and without a palette of its own.
#include <QEvent>
#include <gtest/gtest.h>

#include "support/paint_probe.h"
#include "view_support.h"

using Pelora::Desktop::WrapLabel;
using Pelora::Testing::LoadedView;
using Pelora::Testing::PaintCounter;

namespace {

// Fully opaque pixels of exactly this colour in what the label paints.
int pixels_of(WrapLabel& label, QColor colour)
{
    const QImage image = label.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

TEST(LabelUpdate, AStateColourRepaintsTheShownLabel)
{
    LoadedView v("update");
    auto* label = qobject_cast<WrapLabel*>(v.widget("Label"));
    ASSERT_NE(label, nullptr);
    PaintCounter counter;
    label->installEventFilter(&counter);
    const QColor white(255, 255, 255);
    const QColor red(255, 0, 0);
    EXPECT_GT(pixels_of(*label, white), 0);
    EXPECT_EQ(pixels_of(*label, red), 0);

    struct Step {
        const char* name;
        QColor shown;
        QColor gone;
    };
    const Step steps[] = {{"into Big", red, white}, {"out of Big", white, red}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        counter.paints = 0;
        v.model.toggle_state("App/Label", "Big");
        v.render();
        v.settle();
        EXPECT_EQ(v.widget("Label"), label);
        EXPECT_GT(counter.paints, 0);
        EXPECT_GT(pixels_of(*label, step.shown), 0);
        EXPECT_EQ(pixels_of(*label, step.gone), 0);
        EXPECT_FALSE(label->testAttribute(Qt::WA_SetPalette));
    }
}

}  // namespace
