#pragma once

// PNG files of window shots, byte for byte what Qt's own PNG writer gives for the same image, at a
// fraction of its cost: libpng spends most of a shot's saving time choosing each row's filter with
// a general byte-by-byte loop, and this writer makes the same choice with loops the compiler can
// vectorise, then compresses with the same zlib settings.

#include <QByteArray>

class QImage;
class QString;

namespace Pelora {

// Whether encode_png gives exactly Qt's bytes for this image: 8-bit RGB or ARGB (premultiplied or
// not) without text, colour space or offset, and large enough that libpng keeps zlib's full
// window. Other images are left to QImageWriter.
bool png_writer_handles(const QImage& image);

// The PNG file of `image`; png_writer_handles(image) must hold.
QByteArray encode_png(const QImage& image);

// Writes `image` to `path` as PNG; false when the file cannot be written. Images this writer does
// not handle go through QImageWriter.
bool write_png_file(const QImage& image, const QString& path);

}  // namespace Pelora
