// The live reload banner: shown with problems, hidden without, kept along the window's bottom.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "desktop/reload_banner.h"

namespace Pelora::Desktop {
namespace {

TEST(ReloadBanner, ShowsProblemsAlongTheBottomAndHidesWithoutThem)
{
    QWidget window;
    window.resize(400, 300);
    window.setStyleSheet("background: #ffffff;");
    ReloadBanner banner(window);
    window.show();
    // A child reports visible only while its window is shown, so this check means something only
    // after show().
    EXPECT_FALSE(banner.isVisible());

    banner.set_problems({"a.lyr:2:11: error: Found single `<`"});
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.text(), "a.lyr:2:11: error: Found single `<`");
    const QRect place = banner.geometry();
    EXPECT_EQ(place.left(), 12);
    EXPECT_EQ(place.width(), 400 - 24);
    // QRect::bottom() is top plus height minus one, so a 12-pixel margin in a 300-pixel window
    // ends the banner at row 287.
    EXPECT_EQ(place.bottom(), 300 - 12 - 1);

    // The banner is painted over the window, in its own red.
    const QImage shot = window.grab().toImage();
    // Sampled two rows above the banner's lower edge rather than at its centre, where a glyph of
    // the text could be hit.
    const QColor middle = shot.pixelColor(place.center().x(), place.bottom() - 2);
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.green(), 60);

    window.resize(600, 300);
    QApplication::processEvents();
    EXPECT_EQ(banner.geometry().width(), 600 - 24);

    banner.set_problems({});
    EXPECT_FALSE(banner.isVisible());
}

TEST(ReloadBanner, LongListsEndWithACount)
{
    QWidget window;
    window.resize(400, 600);
    ReloadBanner banner(window);
    QStringList problems;
    // Three problems over the limit: the text becomes max_lines problems plus one closing line
    // that counts the other three.
    for (int i = 0; i < ReloadBanner::max_lines + 3; ++i)
        problems << QStringLiteral("problem %1").arg(i);
    banner.set_problems(problems);
    const QStringList lines = banner.text().split(u'\n');
    ASSERT_EQ(lines.size(), ReloadBanner::max_lines + 1);
    EXPECT_EQ(lines.first(), "problem 0");
    EXPECT_TRUE(lines.last().contains("3 more")) << lines.last().toStdString();
    // Only the text is shortened; problems() still returns the whole list, in order.
    EXPECT_EQ(banner.problems(), problems);
}

}  // namespace
}  // namespace Pelora::Desktop
