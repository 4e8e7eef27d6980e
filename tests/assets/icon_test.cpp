// The shipped icons: drawn on one grid, tinted completely by the text colour (the badge keeps its
// own colours), and the animated ones move.

#include "support/paint_probe.h"
#include "svg/document.h"
#include "svg/recolor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <filesystem>
#include <set>

using Pelora::Testing::painted_pixels;
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct IconFile {
    std::string name;
    fs::path path;
    QString text;
};

std::vector<IconFile> shipped_icons()
{
    std::vector<IconFile> icons;
    const fs::path root(PELORA_SOURCE_DIR);
    for (const auto& dir : {root / "assets" / "pelora" / "icons", root / "assets" / "demo" / "icons"})
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".svg") {
                QFile file(QString::fromStdString(entry.path().string()));
                EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << entry.path();
                icons.push_back(
                    {entry.path().stem().string(), entry.path(), QString::fromUtf8(file.readAll())});
            }
    return icons;
}

// The icon drawn into a transparent square, as the icon widget paints it.
QImage render(const QByteArray& svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

const std::set<std::string> multicolour = {"logo_pelora_badge"};
const std::set<std::string> animated = {"spinner", "pulse"};

TEST(ShippedIcons, AreValidAndDrawnOnTheTwentyFourUnitGrid)
{
    const auto icons = shipped_icons();
    ASSERT_GT(icons.size(), 20u);
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.name);
        QSvgRenderer renderer(icon.text.toUtf8());
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.defaultSize(), QSize(24, 24));
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
        EXPECT_GT(painted_pixels(render(icon.text.toUtf8(), 48)), 48 * 48 / 50) << "draws almost nothing";
    }
}

// A shape without a fill of its own would keep the default black whatever the theme.
TEST(ShippedIcons, MonochromeIconsTakeTheTextColourEverywhere)
{
    for (const auto& icon : shipped_icons()) {
        if (multicolour.count(icon.name))
            continue;
        SCOPED_TRACE(icon.name);
        const QImage image = render(Pelora::recolor_svg(icon.text, "#ff0000"), 48);
        int off_colour = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Premultiplied: a pure red pixel has its red channel equal to its alpha.
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) > 0 && (std::abs(qRed(p) - qAlpha(p)) > 8 || qGreen(p) > 8 || qBlue(p) > 8))
                    ++off_colour;
            }
        EXPECT_EQ(off_colour, 0);
    }
}

TEST(ShippedIcons, TheBadgeKeepsItsColoursWhenTinted)
{
    for (const auto& icon : shipped_icons())
        if (multicolour.count(icon.name))
            EXPECT_EQ(Pelora::recolor_svg(icon.text, "#ff0000"), icon.text.toUtf8()) << icon.name;
}

TEST(ShippedIcons, OnlyTheAnimatedIconsMove)
{
    std::set<std::string> moving;
    for (const auto& icon : shipped_icons()) {
        SCOPED_TRACE(icon.name);
        const Pelora::AnimatedSvg doc(icon.text.toStdString());
        if (!doc.is_animated())
            continue;
        moving.insert(icon.name);
        // Frames a quarter of a second apart look different, and neither is blank.
        const QImage early = render(QByteArray::fromStdString(doc.render_at(100)), 48);
        const QImage later = render(QByteArray::fromStdString(doc.render_at(350)), 48);
        EXPECT_NE(early, later);
        EXPECT_GT(painted_pixels(early), 0);
        EXPECT_GT(painted_pixels(later), 0);
    }
    EXPECT_EQ(moving, animated);
}

}  // namespace
