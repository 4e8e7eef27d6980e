/*
 * Encodes a QImage as PNG, choosing a filter for each row and compressing the result with zlib.
 * write_png_file sends images that png_writer_handles refuses to Qt and the others to encode_png.
 * There each row is unpacked, filtered in up to five ways and measured by row_cost; the cheapest
 * version goes to IdatStream, which deflates it and cuts the output into chunks. Rows must go in
 * from top to bottom, because the filters look at the unfiltered row above. All chunks land in one
 * byte array in the order they are appended, so header chunks come before the first row and IEND
 * after finish().
 */
#include "runtime/png_writer.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QString>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Pelora {

namespace {

// libpng's filter numbers, in the order it tries them; an earlier filter wins a tie.
enum Filter : int { None = 0, Sub, Up, Average, Paeth, FilterCount };

// Below this much filtered data libpng shrinks zlib's window and rewrites the stream header; such
// small images are left to it.
constexpr qsizetype smallest_handled_data = 16385;
// libpng's default limit on either side.
constexpr int largest_handled_side = 1000000;
// libpng's compression buffer: every IDAT chunk but the last holds this many bytes.
constexpr uInt idat_chunk_bytes = 8192;

// libpng's measure of a filtered row: the sum of its bytes read as signed magnitudes. The
// magnitude of a byte fits in a byte (128 at most), which lets the loop stay eight bits wide.
std::uint32_t row_cost(const std::uint8_t* __restrict bytes, std::size_t count)
{
    // Cannot overflow: the longest handled row has 4 * 1000000 bytes of at most 128 each,
    // 512000000 in total.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t value = bytes[i];
        // Negating modulo 256 gives the magnitude of a negative byte: 250 stands for -6, its
        // negation is 6, and the smaller of the two is added.
        const std::uint8_t negated = static_cast<std::uint8_t>(-value);
        sum += value < negated ? value : negated;
    }
    return sum;
}

// Stores the difference from the same channel one pixel to the left, `bpp` bytes back. The first
// pixel has no left neighbour and is kept as it is. Differences wrap modulo 256: 5 after 10
// becomes 251, which a decoder adds back to get 5. The buffers must not overlap, as __restrict
// promises the compiler.
void filter_sub(const std::uint8_t* __restrict row, std::uint8_t* __restrict out, std::size_t count,
                std::size_t bpp)
{
    for (std::size_t i = 0; i < bpp; ++i)
        out[i] = row[i];
    for (std::size_t i = bpp; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - row[i - bpp]);
}

void filter_up(const std::uint8_t* __restrict row, const std::uint8_t* __restrict prior,
               std::uint8_t* __restrict out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - prior[i]);
}

void filter_average(const std::uint8_t* __restrict row, const std::uint8_t* __restrict prior,
                    std::uint8_t* __restrict out, std::size_t count, std::size_t bpp)
{
    // The missing left neighbour counts as 0, which leaves half of the byte above.
    for (std::size_t i = 0; i < bpp; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - (prior[i] >> 1));
    // The sum is formed in int, so 255 + 255 gives 510 and halves to 255 instead of wrapping
    // first.
    for (std::size_t i = bpp; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - ((row[i - bpp] + prior[i]) >> 1));
}

void filter_paeth(const std::uint8_t* __restrict row, const std::uint8_t* __restrict prior,
                  std::uint8_t* __restrict out, std::size_t count, std::size_t bpp)
{
    // Without a left pixel the left and upper-left values are 0, and the predictor always comes
    // out as the byte above.
    for (std::size_t i = 0; i < bpp; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - prior[i]);
    // Sixteen bits hold every intermediate value, so the loop runs eight bytes to a vector.
    for (std::size_t i = bpp; i < count; ++i) {
        const std::int16_t a = row[i - bpp];
        const std::int16_t b = prior[i];
        const std::int16_t c = prior[i - bpp];
        // The predictor is whichever of a, b and c lies closest to a + b - c. Its distance to a
        // reduces to b - c, to b to a - c, and to c to a + b - 2c, which stays within -510 to 510.
        const std::int16_t pa = static_cast<std::int16_t>(std::abs(b - c));
        const std::int16_t pb = static_cast<std::int16_t>(std::abs(a - c));
        const std::int16_t pc = static_cast<std::int16_t>(std::abs(a + b - 2 * c));
        // Ties go to a, then b, then c; a decoder repeats this choice, so the order is part of the
        // format. With a = 10, b = 20 and c = 12 the distances are 8, 2 and 6, and b is taken.
        const std::int16_t predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        out[i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

void append_be32(QByteArray& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

void append_chunk(QByteArray& out, const char type[4], const std::uint8_t* data, std::size_t size)
{
    append_be32(out, static_cast<std::uint32_t>(size));
    out.append(type, 4);
    if (size)
        out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The checksum covers the type and the data but not the length before them.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    // IEND comes with a null pointer, for which crc32 would return its start value and lose the
    // checksum of the type.
    if (size)
        crc = crc32(crc, data, static_cast<uInt>(size));
    append_be32(out, static_cast<std::uint32_t>(crc));
}

// Splits the compressed stream into IDAT chunks exactly where libpng's buffer fills.
class IdatStream {
public:
    IdatStream(QByteArray& out, int strategy) : out_(out)
    {
        // zlib reads these three during initialisation; null makes it use its own allocator.
        stream_.zalloc = Z_NULL;
        stream_.zfree = Z_NULL;
        stream_.opaque = Z_NULL;
        ok_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, strategy) == Z_OK;
        stream_.next_out = buffer_.data();
        stream_.avail_out = idat_chunk_bytes;
    }
    // Also runs after a failed initialisation: the state pointer is then null and deflateEnd just
    // returns an error.
    ~IdatStream() { deflateEnd(&stream_); }
    // zlib's state points back at its z_stream, and next_out points into buffer_, so a copy would
    // work on the wrong object.
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    bool ok() const { return ok_; }

    // Returns once zlib has taken all the input; the compressed bytes may still sit inside zlib or
    // in buffer_ until later calls or finish().
    void add(const std::uint8_t* data, std::size_t size)
    {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        while (ok_ && stream_.avail_in > 0) {
            ok_ = deflate(&stream_, Z_NO_FLUSH) == Z_OK;
            flush_full_buffer();
        }
    }

    void finish()
    {
        int result = Z_OK;
        while (ok_ && result == Z_OK) {
            // Z_OK here means the output buffer ran out before the stream ended, so it is emptied
            // and deflate called again. Z_STREAM_END ends the loop, and any other result marks the
            // stream as failed.
            result = deflate(&stream_, Z_FINISH);
            ok_ = result == Z_OK || result == Z_STREAM_END;
            flush_full_buffer();
        }
        // What the last partly filled buffer holds: with 5000 bytes free, 3192 are written. A
        // stream that ends exactly on a full buffer leaves 0, and no empty chunk follows.
        const uInt pending = idat_chunk_bytes - stream_.avail_out;
        if (ok_ && pending > 0)
            append_chunk(out_, "IDAT", buffer_.data(), pending);
    }

private:
    // Has to follow every deflate call: with no output space left, the next call would return
    // Z_BUF_ERROR and be taken for a failure.
    void flush_full_buffer()
    {
        if (stream_.avail_out != 0)
            return;
        append_chunk(out_, "IDAT", buffer_.data(), idat_chunk_bytes);
        stream_.next_out = buffer_.data();
        stream_.avail_out = idat_chunk_bytes;
    }

    // Not owned; the array must outlive the stream.
    QByteArray& out_;
    z_stream stream_{};
    std::array<std::uint8_t, idat_chunk_bytes> buffer_{};
    bool ok_ = false;
};

bool opaque_row(const QRgb* pixels, int width)
{
    // ANDing all pixels keeps an alpha bit only if every pixel has it: alphas 255 and 254 leave
    // 254, so the row is not opaque. The loop has no early exit.
    QRgb all = 0xff000000u;
    for (int x = 0; x < width; ++x)
        all &= pixels[x];
    return qAlpha(all) == 255;
}

// One row as the bytes the file stores: R, G, B and, with alpha, straight (not premultiplied) A.
void unpack_row(const QImage& image, int y, std::uint8_t* out)
{
    const int width = image.width();
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Declared out here because `pixels` may point into it until the end of the function.
    QImage straight;
    if (image.format() == QImage::Format_ARGB32_Premultiplied && !opaque_row(pixels, width)) {
        // An opaque pixel is the same in both forms; only rows with translucency need Qt's own
        // conversion, which the PNG writer of Qt applies to the whole image.
        straight = QImage(image.constScanLine(y), width, 1, image.bytesPerLine(), image.format())
                       .convertToFormat(QImage::Format_ARGB32);
        pixels = reinterpret_cast<const QRgb*>(straight.constScanLine(0));
    }
    // The fourth byte of RGB32 carries no alpha, so only three bytes per pixel are written; the
    // caller's buffer must be sized to match.
    if (image.format() == QImage::Format_RGB32) {
        for (int x = 0; x < width; ++x) {
            out[3 * x] = static_cast<std::uint8_t>(qRed(pixels[x]));
            out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
            out[3 * x + 2] = static_cast<std::uint8_t>(qBlue(pixels[x]));
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        out[4 * x] = static_cast<std::uint8_t>(qRed(pixels[x]));
        out[4 * x + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
        out[4 * x + 2] = static_cast<std::uint8_t>(qBlue(pixels[x]));
        out[4 * x + 3] = static_cast<std::uint8_t>(qAlpha(pixels[x]));
    }
}

}  // namespace

bool png_writer_handles(const QImage& image)
{
    // A null image has an invalid format and is refused here.
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (image.width() > largest_handled_side || image.height() > largest_handled_side)
        return false;
    if (!image.textKeys().isEmpty() || image.colorSpace().isValid() || !image.offset().isNull())
        return false;
    const qsizetype bpp = format == QImage::Format_RGB32 ? 3 : 4;
    // Each row adds one filter byte to its pixels. An RGB image 100 wide gives 301 bytes a row: 54
    // rows make 16254 and are refused, 55 make 16555 and are taken.
    return (bpp * image.width() + 1) * image.height() >= smallest_handled_data;
}

QByteArray encode_png(const QImage& image)
{
    const bool alpha = image.format() != QImage::Format_RGB32;
    const std::size_t bpp = alpha ? 4 : 3;
    const int width = image.width();
    const int height = image.height();
    const std::size_t row_bytes = bpp * static_cast<std::size_t>(width);

    // As libpng: a single row has nothing above it, a single column nothing to its left.
    bool allowed[FilterCount] = {true, true, true, true, true};
    if (height == 1)
        allowed[Up] = allowed[Average] = allowed[Paeth] = false;
    if (width == 1)
        allowed[Sub] = allowed[Average] = allowed[Paeth] = false;
    const bool filtering = allowed[Sub] || allowed[Up];

    QByteArray out;
    // Only a guess to spare reallocations; the array grows if the image compresses less well.
    out.reserve(static_cast<qsizetype>(row_bytes) * height / 16 + 1024);
    out.append("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t header[13];
    const auto put_be32 = [](std::uint8_t* at, std::uint32_t value) {
        at[0] = static_cast<std::uint8_t>(value >> 24);
        at[1] = static_cast<std::uint8_t>(value >> 16);
        at[2] = static_cast<std::uint8_t>(value >> 8);
        at[3] = static_cast<std::uint8_t>(value);
    };
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;                             // bits per channel
    header[9] = alpha ? 6 : 2;                 // RGBA or RGB
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filtering, no interlace
    append_chunk(out, "IHDR", header, sizeof header);
    // PNG requires pHYs before the first IDAT, so this has to stay ahead of the row loop.
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0) {
        std::uint8_t density[9];
        put_be32(density, static_cast<std::uint32_t>(image.dotsPerMeterX()));
        put_be32(density + 4, static_cast<std::uint32_t>(image.dotsPerMeterY()));
        density[8] = 1;  // per metre
        append_chunk(out, "pHYs", density, sizeof density);
    }

    IdatStream idat(out, filtering ? Z_FILTERED : Z_DEFAULT_STRATEGY);
    // Zeros stand in for the row above the first one. Up then equals the raw row there, and the
    // tie goes to None.
    std::vector<std::uint8_t> prior(row_bytes, 0);
    std::array<std::vector<std::uint8_t>, FilterCount> filtered;
    // Byte 0 of each buffer holds its filter number, set once; the filters write from byte 1, so
    // the winner can go to zlib as it stands.
    for (int f = None; f < FilterCount; ++f) {
        filtered[f].resize(row_bytes + 1);
        filtered[f][0] = static_cast<std::uint8_t>(f);
    }
    for (int y = 0; y < height && idat.ok(); ++y) {
        // The raw row lives in the None buffer, serving both as a candidate and as the source for
        // the other filters.
        unpack_row(image, y, filtered[None].data() + 1);
        const std::uint8_t* current = filtered[None].data() + 1;
        int best = None;
        std::uint32_t best_cost = row_cost(current, row_bytes);
        const auto consider = [&](int filter) {
            const std::uint32_t cost = row_cost(filtered[filter].data() + 1, row_bytes);
            // Strictly less, so the calls below must stay in the order of the enum for ties to
            // fall as they should.
            if (cost < best_cost) {
                best_cost = cost;
                best = filter;
            }
        };
        if (allowed[Sub]) {
            filter_sub(current, filtered[Sub].data() + 1, row_bytes, bpp);
            consider(Sub);
        }
        if (allowed[Up]) {
            filter_up(current, prior.data(), filtered[Up].data() + 1, row_bytes);
            consider(Up);
        }
        if (allowed[Average]) {
            filter_average(current, prior.data(), filtered[Average].data() + 1, row_bytes, bpp);
            consider(Average);
        }
        if (allowed[Paeth]) {
            filter_paeth(current, prior.data(), filtered[Paeth].data() + 1, row_bytes, bpp);
            consider(Paeth);
        }
        idat.add(filtered[best].data(), row_bytes + 1);
        // Keeps the unfiltered bytes whichever filter won, since a decoder predicts from restored
        // rows.
        std::memcpy(prior.data(), current, row_bytes);
    }
    // Can fail as well, so the check comes after it; an empty array is how the caller learns of a
    // failure.
    idat.finish();
    if (!idat.ok())
        return {};
    append_chunk(out, "IEND", nullptr, 0);
    return out;
}

bool write_png_file(const QImage& image, const QString& path)
{
    if (!png_writer_handles(image))
        return image.save(path, "PNG");
    // Encoding is complete before the file is opened for writing, which truncates it, so a failed
    // encode leaves an existing file alone.
    const QByteArray bytes = encode_png(image);
    if (bytes.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

}  // namespace Pelora
