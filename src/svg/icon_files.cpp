/*
 * Finds icons by name in one process-wide ordered list of directories, reads SVG files under a
 * size cap and builds the application's window icon. The list starts empty, so name lookups come
 * back empty until set_icon_search_dirs has run. read_icon_svg goes through the directories with
 * read_svg_file; make_window_icon takes its text, or find_icon_file's path for a PNG, and
 * apply_window_icon installs the result.
 */
#include "svg/icon_files.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QSvgRenderer>

#include <cstdio>

namespace Pelora::Desktop {
namespace {

// Holds the one list behind both the getter and the setter. Replacing it changes the contents seen
// through references handed out earlier.
std::vector<std::string>& search_dirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

constexpr int window_icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};

// Said once per file: a list of a thousand entries showing the same icon needs one line.
void report_oversized(const QString& path, const char* kind)
{
    static QSet<QString> reported;
    if (reported.contains(path))
        return;
    reported.insert(path);
    const std::string line = std::string(kind) + ": " + path.toStdString() + ": the file is larger than " +
                             std::to_string(svg_file_limit >> 20) + " MB; skipped.\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::optional<QByteArray> read_svg_file(const QString& path, const char* kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > svg_file_limit) {
        report_oversized(path, kind);
        return std::nullopt;
    }
    // Bounded even when the size is unknown or the file grows while it is read.
    QByteArray bytes = file.read(svg_file_limit + 1);
    // The read asks for one byte more than the limit, so a file of exactly 16777216 bytes is
    // accepted while a longer one shows itself here.
    if (bytes.size() > svg_file_limit) {
        report_oversized(path, kind);
        return std::nullopt;
    }
    return bytes;
}

const std::vector<std::string>& icon_search_dirs()
{
    return search_dirs();
}

void set_icon_search_dirs(std::vector<std::string> dirs)
{
    search_dirs() = std::move(dirs);
}

std::string find_icon_file(const std::string& name)
{
    for (const auto& dir : search_dirs()) {
        const QString path = QString::fromStdString(dir) + u'/' + QString::fromStdString(name);
        if (QFile::exists(path))
            return path.toStdString();
    }
    return {};
}

QString read_icon_svg(const std::string& name)
{
    for (const auto& dir : search_dirs()) {
        const QString path =
            QString::fromStdString(dir) + u'/' + QString::fromStdString(name) + QStringLiteral(".svg");
        // A file that cannot be opened or is too large does not end the search: the next directory
        // is tried. find_icon_file differs, stopping at the first path that exists.
        if (const std::optional<QByteArray> bytes = read_svg_file(path, "icons"))
            return QString::fromUtf8(*bytes);
    }
    return {};
}

std::string read_icon_svg_bytes(const std::string& name)
{
    return read_icon_svg(name).toStdString();
}

QIcon make_window_icon(const std::string& icon)
{
    QIcon result;
    if (icon.empty())
        return result;
    // A PNG is looked up with its extension as given, whereas read_icon_svg appends ".svg" itself.
    if (QString::fromStdString(icon).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        const QPixmap pixmap(QString::fromStdString(find_icon_file(icon)));
        if (pixmap.isNull())
            return result;
        // Each size is a bounding box, since the aspect ratio is kept: a 200x100 picture becomes
        // 16x8 in the smallest entry.
        for (const int size : window_icon_sizes)
            result.addPixmap(pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return result;
    }
    const QString svg = read_icon_svg(icon);
    if (svg.isEmpty())
        return result;
    QSvgRenderer renderer(svg.toUtf8());
    for (const int size : window_icon_sizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting has to end before the pixmap is shared with the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

void apply_window_icon(const std::string& icon)
{
    const QIcon window_icon = make_window_icon(icon);
    if (!window_icon.isNull())
        QApplication::setWindowIcon(window_icon);
}

}  // namespace Pelora::Desktop
