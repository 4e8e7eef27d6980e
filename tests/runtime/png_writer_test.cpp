/*
 * Compares the PNG encoder byte for byte with Qt's own writer. Small builders make repeatable
 * images, from noise to window-like drawings, and `qt_png` produces the expected bytes for each.
 * `png_writer_handles` divides the images into two groups: those given to `encode_png` directly,
 * and those that `write_png_file` must still save exactly as Qt would. The last tests cover files
 * on disk and a picture grabbed from a real widget.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "runtime/png_writer.h"

namespace Pelora {
namespace {

// The reference for all comparisons: QImageWriter with its default settings, writing into memory.
// If it fails, the test reports Qt's own error text and gets back whatever bytes were written.
QByteArray qt_png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Noise with every alpha value, premultiplied where the format says so.
QImage noise(int width, int height, QImage::Format format, quint32 seed, bool translucent)
{
    QImage image(width, height, format);
    // A fixed seed gives the same pixels on every run, so a failing case can be repeated.
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        // Treats each pixel as one 32-bit value, so only 32-bit formats may be passed in. Tests
        // that need grey, packed or indexed images convert the result afterwards.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb value = random.generate();
            const int alpha = translucent ? qAlpha(value) : 255;
            const QRgb straight = qRgba(qRed(value), qGreen(value), qBlue(value), alpha);
            // Premultiplied formats store colour already scaled by alpha: red 200 at alpha 128 is
            // stored as 100. With alpha 255 the channels stay as they are.
            line[x] = format == QImage::Format_ARGB32_Premultiplied ? qPremultiply(straight) : straight;
        }
    }
    return image;
}

// What a translucent window shot looks like: rounded panels on a clear ground, text, gradients.
QImage window_like(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    // A new QImage has uninitialised pixels, so the ground must be filled before anything is drawn
    // over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The half-pixel inset leaves the outermost pixels only partly covered, which gives partial
    // alpha along the straight sides as well as in the corners.
    outline.addRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 12, 12);
    painter.fillPath(outline, QColor(0x36, 0x39, 0x3f));
    QLinearGradient fade(0, 0, width, height);
    fade.setColorAt(0, QColor(88, 101, 242, 200));
    fade.setColorAt(1, QColor(237, 66, 69, 90));
    // Integer division places the gradient: a 1000 by 700 image gets a 500 by 233 rectangle at
    // (250, 175).
    painter.fillRect(QRect(width / 4, height / 4, width / 2, height / 3), fade);
    painter.setPen(QColor(0xe3, 0xe3, 0xe3));
    for (int y = 20; y < height; y += 40)
        painter.drawText(QPoint(16, y), QStringLiteral("Item %1 – a line of text").arg(y));
    painter.end();
    return image;
}

// `fill` stores the value as the raw pixel, with no conversion. For a premultiplied format the
// colour must therefore be premultiplied already, as fully opaque and fully clear values are.
QImage solid(int width, int height, QImage::Format format, QRgb colour)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// Changes only the metadata of the caller's copy; the pixel count stays the same.
QImage with_pixel_ratio(QImage image, qreal ratio)
{
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage with_density(QImage image, int x, int y)
{
    image.setDotsPerMeterX(x);
    image.setDotsPerMeterY(y);
    return image;
}

// The cases vary format, alpha, shape, density and size. Equal bytes demand more than equal
// pixels: row filters, compression and the division into chunks must match Qt's too.
TEST(PngWriter, GivesQtsBytesForTheImagesItHandles)
{
    constexpr auto rgb = QImage::Format_RGB32;
    constexpr auto argb = QImage::Format_ARGB32;
    constexpr auto premultiplied = QImage::Format_ARGB32_Premultiplied;
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"window shot", window_like(1000, 700, premultiplied)},
        {"window shot, straight alpha", window_like(640, 480, argb)},
        {"window shot, opaque", window_like(320, 200, rgb)},
        {"noise", noise(257, 131, rgb, 1, false)},
        {"translucent noise", noise(199, 97, argb, 2, true)},
        {"translucent premultiplied noise", noise(211, 89, premultiplied, 3, true)},
        {"opaque premultiplied noise", noise(160, 120, premultiplied, 4, false)},
        {"one colour (all filters tie)", solid(300, 100, premultiplied, 0xff2f3136)},
        {"fully clear", solid(300, 100, premultiplied, 0)},
        {"single row", noise(5000, 1, argb, 5, true)},
        {"single column", noise(1, 5000, rgb, 6, false)},
        {"just above libpng's small-image size", noise(64, 64, argb, 7, true)},
        {"no density", with_density(noise(300, 70, rgb, 8, false), 0, 0)},
        {"density across only", with_density(noise(300, 70, argb, 9, true), 2835, 0)},
        {"density along only", with_density(noise(300, 70, premultiplied, 10, true), 0, 3937)},
        {"high-density shot", with_pixel_ratio(window_like(400, 300, premultiplied), 2.0)},
        {"long stream (many IDAT chunks)", noise(900, 600, premultiplied, 11, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(png_writer_handles(c.image));
        const QByteArray ours = encode_png(c.image);
        EXPECT_EQ(ours, qt_png(c.image));
        // Reading it back gives the pixels that went in.
        const QImage back = QImage::fromData(ours, "PNG");
        // PNG stores straight alpha, so a premultiplied image cannot be compared as it is. Both
        // sides are brought to the same straight format, with or without alpha, before the
        // comparison.
        const QImage::Format straight = c.image.hasAlphaChannel() ? argb : rgb;
        EXPECT_EQ(back.convertToFormat(straight), c.image.convertToFormat(straight));
    }
}

// Each image departs from the handled kind in some way, such as a size of 60 by 60 where 64 by 64
// is accepted, another pixel format, or an added text, colour space or offset.
TEST(PngWriter, LeavesOtherImagesToQt)
{
    QImage text = noise(200, 200, QImage::Format_RGB32, 12, false);
    text.setText(QStringLiteral("Title"), QStringLiteral("shot"));
    QImage coloured = noise(200, 200, QImage::Format_RGB32, 13, false);
    coloured.setColorSpace(QColorSpace::SRgb);
    QImage moved = noise(200, 200, QImage::Format_RGB32, 14, false);
    moved.setOffset(QPoint(3, 4));
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"small", noise(60, 60, QImage::Format_ARGB32, 15, true)},
        {"grey", noise(200, 200, QImage::Format_RGB32, 16, false).convertToFormat(QImage::Format_Grayscale8)},
        {"packed RGB",
         noise(200, 200, QImage::Format_RGB32, 17, false).convertToFormat(QImage::Format_RGB888)},
        {"indexed",
         solid(200, 200, QImage::Format_RGB32, 0xff00ff00).convertToFormat(QImage::Format_Indexed8)},
        {"with text", text},
        {"with a colour space", coloured},
        {"with an offset", moved},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(png_writer_handles(c.image));
        // The case name becomes the file name, so names must be unique and free of slashes.
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".png");
        // Saving still succeeds for these images and gives Qt's bytes, so a caller need not ask
        // `png_writer_handles` before writing a file.
        ASSERT_TRUE(write_png_file(c.image, path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), qt_png(c.image));
    }
}

TEST(PngWriter, WritesFilesAndReportsWhenItCannot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = window_like(400, 300, QImage::Format_ARGB32_Premultiplied);
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    // An existing longer file is replaced, not overwritten in part.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 4 << 20 is 4,194,304 bytes, far more than the 480,000 bytes of raw pixels in the image, so
    // any tail left over would show in the comparison.
    old.write(QByteArray(4 << 20, 'x'));
    old.close();
    ASSERT_TRUE(write_png_file(image, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), qt_png(image));

    // Neither path can be written: the first lies in a folder that does not exist and is not
    // created, the second is itself a folder.
    EXPECT_FALSE(write_png_file(image, dir.filePath(QStringLiteral("missing/shot.png"))));
    EXPECT_FALSE(write_png_file(image, dir.path()));
}

// The pixel format here is chosen by Qt and the platform, not by the test. Asserting that it is
// handled shows that real window shots go through the encoder, with the rounded panel supplying
// partly clear pixels.
TEST(PngWriter, AShotOfARealTranslucentWindowMatchesQt)
{
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground, true);
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    window.setStyleSheet(QStringLiteral("QWidget#panel { background: #2f3136; border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("panel"));
    layout->addWidget(panel);
    window.resize(360, 240);
    window.show();
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(png_writer_handles(shot));
    EXPECT_EQ(encode_png(shot), qt_png(shot));
}

}  // namespace
}  // namespace Pelora
