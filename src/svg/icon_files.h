// Icon files looked up by name in the ordered list of icon directories, and the window icon.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace Pelora::Desktop {

// Search order, first hit wins; empty until the runtime sets it at start-up.
const std::vector<std::string>& icon_search_dirs();
void set_icon_search_dirs(std::vector<std::string> dirs);

// The first existing directory + "/" + name (no extension added), as UTF-8; empty when none.
std::string find_icon_file(const std::string& name);

// SVG files are read whole and re-parsed on every frame, so files beyond this size are refused
// unread with one line on standard error ("icons: FILE: ..." or "images: FILE: ...", once per
// file): no real icon or picture comes near it.
constexpr qint64 svg_file_limit = qint64{16} << 20;

// The bytes of the SVG file at `path`, or nothing when it cannot be opened or is beyond the
// limit. `kind` starts the line that reports an oversized file.
std::optional<QByteArray> read_svg_file(const QString& path, const char* kind);

// The text of the first name + ".svg" that opens for reading (and is within the limit), decoded
// as UTF-8; empty when none.
QString read_icon_svg(const std::string& name);
// The same text as UTF-8 bytes.
std::string read_icon_svg_bytes(const std::string& name);

// The application icon at 16 to 256 pixels: a ".png" file from the icon directories, otherwise the
// SVG icon of that name. Null when nothing could be loaded.
QIcon make_window_icon(const std::string& icon);

// Sets make_window_icon(icon) as the application's window icon unless it is null.
void apply_window_icon(const std::string& icon);

}  // namespace Pelora::Desktop
