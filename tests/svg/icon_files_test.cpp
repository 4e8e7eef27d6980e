/*
 * Checks how icon files are found and read through an ordered list of search directories, and how
 * window icons are built from them. The fixture puts two fresh temporary directories on that list,
 * and the tests place files in one or the other, so the order of the two decides what a lookup
 * returns. The list lives outside the fixture and is emptied after each test. The window icon test
 * also sets the icon of the application itself, so it needs a running QGuiApplication.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "support/qt_print.h"
#include "svg/icon_files.h"

namespace Pelora::Desktop {
namespace {

// A failed ASSERT leaves this helper, not the calling test, which carries on without the file. The
// QFile destructor flushes and closes, so the content is on disk when the caller reads it.
void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

class IconFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(first_.isValid() && second_.isValid());
        set_icon_search_dirs({first_.path().toStdString(), second_.path().toStdString()});
    }
    void TearDown() override { set_icon_search_dirs({}); }

    // Google Test builds a new fixture for each test and QTemporaryDir deletes its directory when
    // destroyed, so no test sees another's files.
    QTemporaryDir first_, second_;
};

TEST_F(IconFiles, FirstDirectoryWins)
{
    write(first_.filePath("star.svg"), "<svg id=\"first\"/>");
    write(second_.filePath("star.svg"), "<svg id=\"second\"/>");
    EXPECT_EQ(read_icon_svg("star"), QStringLiteral("<svg id=\"first\"/>"));
    EXPECT_EQ(read_icon_svg_bytes("star"), "<svg id=\"first\"/>");
    EXPECT_EQ(icon_search_dirs().size(), 2u);
}

TEST_F(IconFiles, UnopenableFileIsSkipped)
{
    // A directory where the file should be exists but cannot be read as a file.
    ASSERT_TRUE(QDir(first_.path()).mkdir("star.svg"));
    // The two bytes are one character in UTF-8; read as Latin-1 they would become two and the
    // comparison would fail.
    write(second_.filePath("star.svg"), "<svg>\xc3\xa9</svg>");
    EXPECT_EQ(read_icon_svg("star"), QString::fromUtf8("<svg>\xc3\xa9</svg>"));
    // A dangling link is skipped the same way.
    ASSERT_TRUE(QFile::link(first_.filePath("gone"), first_.filePath("moon.svg")));
    write(second_.filePath("moon.svg"), "<svg/>");
    EXPECT_EQ(read_icon_svg("moon"), QStringLiteral("<svg/>"));
}

// A file beyond the limit is refused unread (a sparse file: its size alone must decide), said
// once on standard error, and the search goes on; a file of exactly the limit is read.
TEST_F(IconFiles, OversizedFilesAreSkippedWithOneLine)
{
    QFile huge(first_.filePath("star.svg"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(svg_file_limit + 1));
    huge.close();
    write(second_.filePath("star.svg"), "<svg id=\"second\"/>");
    QFile full(first_.filePath("full.svg"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    ASSERT_TRUE(full.resize(svg_file_limit));
    full.close();

    testing::internal::CaptureStderr();
    EXPECT_EQ(read_icon_svg("star"), QStringLiteral("<svg id=\"second\"/>"));
    // The second read meets the huge file again, yet the output compared below holds its message
    // once.
    EXPECT_EQ(read_icon_svg("star"), QStringLiteral("<svg id=\"second\"/>"));
    EXPECT_EQ(read_icon_svg("full").size(), svg_file_limit);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "icons: " + huge.fileName().toStdString() + ": the file is larger than 16 MB; skipped.\n");
}

TEST_F(IconFiles, MissingEverywhereIsEmpty)
{
    EXPECT_TRUE(read_icon_svg("nothing").isEmpty());
    EXPECT_EQ(find_icon_file("nothing.png"), "");
    // The file written next exists, but with an empty list no directory leads to it.
    set_icon_search_dirs({});
    write(first_.filePath("star.svg"), "<svg/>");
    EXPECT_TRUE(read_icon_svg("star").isEmpty());
}

TEST_F(IconFiles, FindAddsNoExtension)
{
    // The content is no image, so the lookup goes by name and does not decode.
    write(second_.filePath("logo.png"), "x");
    EXPECT_EQ(find_icon_file("logo.png"), second_.filePath("logo.png").toStdString());
    EXPECT_EQ(find_icon_file("logo"), "");
}

TEST_F(IconFiles, WindowIconFromPngOrSvgAtSevenSizes)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The upper-case extension must still count as one, or the name would be searched as an SVG.
    ASSERT_TRUE(image.save(second_.filePath("badge.PNG")));
    write(first_.filePath("badge.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" "
                                        "height=\"8\"><rect width=\"8\" height=\"8\"/></svg>");

    const QIcon png = make_window_icon("badge.PNG");
    ASSERT_FALSE(png.isNull());
    // Scaled keeping the aspect ratio: 2:1 pixmaps, as wide as each size.
    const auto png_sizes = png.availableSizes();
    ASSERT_EQ(png_sizes.size(), 7);
    // 16 wide gives 16 * 20 / 40 = 8 high, and 256 gives 128.
    EXPECT_EQ(png_sizes.front(), QSize(16, 8));
    EXPECT_EQ(png_sizes.back(), QSize(256, 128));

    const QIcon svg = make_window_icon("badge");
    ASSERT_FALSE(svg.isNull());
    const QList<QSize> square{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    EXPECT_EQ(svg.availableSizes(), square);
    // A rect without a fill is black, so an opaque centre shows the drawing was painted and not
    // just a blank pixmap of the right size.
    EXPECT_EQ(qAlpha(svg.pixmap(QSize(48, 48)).toImage().pixel(24, 24)), 255);

    EXPECT_TRUE(make_window_icon("").isNull());
    EXPECT_TRUE(make_window_icon("absent.png").isNull());
    EXPECT_TRUE(make_window_icon("absent").isNull());

    // Equal cache keys mean the very same icon, so a name that is not found leaves the current one
    // in place.
    const QIcon before = QGuiApplication::windowIcon();
    apply_window_icon("absent");
    EXPECT_EQ(QGuiApplication::windowIcon().cacheKey(), before.cacheKey());
    apply_window_icon("badge");
    EXPECT_EQ(QGuiApplication::windowIcon().availableSizes(), square);
}

}  // namespace
}  // namespace Pelora::Desktop
