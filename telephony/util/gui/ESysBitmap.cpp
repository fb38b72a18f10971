// ESysBitmap: packing and unpacking the DIB layout, and the mask drawings.
#include "telephony/util/gui/ESysBitmap.h"

#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

int roundBits(int bits)
{
    // Rounds a depth up to a DIB bit count: 2 gives 4, 12 gives 16, 17 gives 24, and anything
    // above 24 gives 32.
    for (int b : {1, 4, 8, 16, 24})
        if (bits <= b)
            return b;
    return 32;
}

// Rows are padded to 32-bit boundaries: width 3 at 24 bits needs 72 bits, rounded to 96, so 12
// bytes; width 10 at 1 bit needs 4 bytes. The 64-bit product keeps large widths from overflowing.
std::uint32_t stride(std::int64_t width, int bits) { return std::uint32_t(((width * bits + 31) / 32) * 4); }

int nearest(const QList<QRgb> &palette, QRgb colour)
{
    int best = 0;
    // Uses squared RGB distance with alpha ignored; ties keep the lower index, and an exact match
    // ends the search. An empty palette answers 0.
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int i = 0; i < palette.size(); ++i) {
        const long long dr = qRed(palette[i]) - qRed(colour), dg = qGreen(palette[i]) - qGreen(colour),
                        db = qBlue(palette[i]) - qBlue(colour);
        const long long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// The bitmap with holes where the monochrome mask is white.
QImage withHoles(const QImage &bitmap, const QImage &mask)
{
    QImage out = bitmap.convertToFormat(QImage::Format_ARGB32);
    // A mask grey of 128 or more counts as white and clears the pixel to fully transparent; pixels
    // beyond the mask's size stay as they are.
    for (int y = 0; y < out.height() && y < mask.height(); ++y)
        for (int x = 0; x < out.width() && x < mask.width(); ++x)
            if (qGray(mask.pixel(x, y)) >= 128)
                out.setPixel(x, y, qRgba(0, 0, 0, 0));
    return out;
}

} // namespace

QList<QRgb> ESysBitmap::defaultPalette(int bits)
{
    if (bits == 1)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (bits == 4)
        return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    QList<QRgb> out;
    // Any depth other than 1 or 4 gets 256 entries: 216 cube colours in steps of 51, then 40 greys
    // from 0 to 255; e.g. grey 1 is 255/39 truncated to 6.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                out << qRgb(r * 51, g * 51, b * 51);
    for (int i = 0; i < 40; ++i)
        out << qRgb(i * 255 / 39, i * 255 / 39, i * 255 / 39);
    return out;
}

int ESysBitmap::GetDibColorCount(const void *header) const
{
    if (!header)
        return 0;
    std::uint32_t size;
    // The first four bytes pick the layout: 12 means a core header, and any other size is read as
    // a 40-byte info header, so the block must then hold 40 bytes.
    std::memcpy(&size, header, 4);
    int bits;
    if (size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, header, sizeof core);
        bits = core.bcBitCount;
    } else {
        BITMAPINFOHEADER info;
        std::memcpy(&info, header, sizeof info);
        if (info.biClrUsed != 0)
            return int(info.biClrUsed & 0xFFFF);
        bits = info.biBitCount;
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    // 16, 24 and 32 bits have no table here and count 0.
    default: return 0;
    }
}

int ESysBitmap::GetDibPaletteSize(const void *header) const
{
    if (!header)
        return 0;
    std::uint32_t size;
    std::memcpy(&size, header, 4);
    // Example: an 8-bit info header gives 256 × 4 = 1024 bytes, and a 4-bit core header gives 16 ×
    // 3 = 48.
    return GetDibColorCount(header) * (size == sizeof(BITMAPCOREHEADER) ? 3 : 4);
}

BITMAPINFOHEADER *ESysBitmap::CreateDibHeader(const QImage &bitmap) const
{
    if (bitmap.isNull())
        return nullptr;
    const int bits = roundBits(bitmap.depth());
    // Room for the table follows the rounded count, and 32 bits still reserves one 4-byte entry.
    // Example: a 100 × 10 image of depth 8 gets 40 + 1024 bytes and biSizeImage 100 × 10 = 1000.
    const std::size_t colours = bits == 24 ? 0 : (bits == 32 ? 1 : std::size_t(1) << bits);
    auto *header = static_cast<BITMAPINFOHEADER *>(std::calloc(1, sizeof(BITMAPINFOHEADER) + 4 * colours));
    if (!header)
        return nullptr;
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = bitmap.width();
    header->biHeight = bitmap.height();
    header->biPlanes = 1;
    // biBitCount keeps the image's own depth, while biClrUsed and biSizeImage use the rounded
    // count.
    header->biBitCount = std::uint16_t(bitmap.depth());
    header->biCompression = BI_RGB;
    header->biClrUsed = bits < 24 ? (1u << bits) : 0;
    header->biSizeImage = stride(bitmap.width(), bits) * std::uint32_t(bitmap.height());
    return header;
}

QByteArray ESysBitmap::BitmapToDib(const QImage &bitmap, std::uint32_t compression, std::uint16_t bitCount,
                                   const QList<QRgb> *palette) const
{
    const int bits = bitCount ? bitCount : bitmap.depth();
    if (bitmap.isNull() || compression != BI_RGB || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return {};
    // Converting to 32-bit RGB lets every row be read as QRgb values, whatever the source format.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {}; // no memory for the copy
    QList<QRgb> table;
    if (bits <= 8) {
        // The table is cut, or padded with black, to exactly 2^bits entries, so every index
        // written fits in its bits.
        table = (palette && !palette->isEmpty() ? *palette : defaultPalette(bits)).mid(0, 1 << bits);
        while (table.size() < (1 << bits))
            table << qRgb(0, 0, 0);
    }
    const std::uint32_t rowBytes = stride(image.width(), bits);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = image.width();
    header.biHeight = image.height();
    header.biPlanes = 1;
    header.biBitCount = std::uint16_t(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = rowBytes * std::uint32_t(image.height());
    // The array starts zeroed. The OR packing below relies on this, and it leaves the fourth byte
    // of each 32-bit pixel and all row padding at 0; biClrUsed stays 0, so readers take the full
    // table.
    QByteArray dib(qsizetype(sizeof header + 4 * std::size_t(table.size()) + header.biSizeImage), '\0');
    auto *out = reinterpret_cast<std::uint8_t *>(dib.data());
    std::memcpy(out, &header, sizeof header);
    out += sizeof header;
    for (QRgb c : table) {
        *out++ = std::uint8_t(qBlue(c));
        *out++ = std::uint8_t(qGreen(c));
        *out++ = std::uint8_t(qRed(c));
        *out++ = 0;
    }
    // Rows from the bottom up.
    for (int y = image.height() - 1; y >= 0; --y, out += rowBytes) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (bits >= 24) {
                std::uint8_t *px = out + x * (bits / 8);
                px[0] = std::uint8_t(qBlue(line[x]));
                px[1] = std::uint8_t(qGreen(line[x]));
                px[2] = std::uint8_t(qRed(line[x]));
                continue;
            }
            const int index = nearest(table, line[x]);
            const int perByte = 8 / bits;
            // Pixels pack from the high bits: at 4 bits x 0 shifts by 4 and x 1 by 0; at 1 bit x 0
            // shifts by 7, and x 8 starts the next byte.
            const int shift = 8 - bits * (x % perByte + 1);
            out[x / perByte] |= std::uint8_t(index << shift);
        }
    }
    return dib;
}

QImage ESysBitmap::DibToBitmap(const QByteArray &dib, const QList<QRgb> *) const
{
    const auto *data = reinterpret_cast<const std::uint8_t *>(dib.constData());
    const std::size_t size = std::size_t(dib.size());
    if (size < 4)
        return {};
    std::uint32_t headerSize;
    std::memcpy(&headerSize, data, 4);
    std::int64_t width, height;
    int bits;
    std::uint32_t compression = BI_RGB, used = 0;
    std::size_t entryBytes = 4;
    // Each branch also checks that the header lies within the block before copying it.
    if (headerSize == sizeof(BITMAPCOREHEADER) && size >= headerSize) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, data, sizeof core);
        width = core.bcWidth, height = core.bcHeight, bits = core.bcBitCount;
        entryBytes = 3;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && size >= headerSize) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, data, sizeof info);
        width = info.biWidth, height = info.biHeight, bits = info.biBitCount;
        compression = info.biCompression, used = info.biClrUsed;
    } else {
        return {};
    }
    const bool topDown = height < 0;
    // A negative height marks rows stored top-down, and only bottom-up rows are flipped below; a
    // core header's unsigned height is always bottom-up.
    height = topDown ? -height : height;
    if (compression != BI_RGB || width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return {};
    // A used count applies only when it is nonzero and within 2^bits, otherwise the full table is
    // assumed; the table starts right after the header, however long that is.
    const std::size_t colours = bits <= 8 ? (used && used <= (1u << bits) ? used : (1u << bits)) : 0;
    const std::size_t tableAt = headerSize, bitsAt = tableAt + colours * entryBytes;
    const std::uint32_t rowBytes = stride(width, bits);
    // The 64-bit product keeps a huge row count from wrapping, and the test ensures all rows lie
    // inside the block before any are read.
    if (bitsAt > size || std::uint64_t(rowBytes) * std::uint64_t(height) > size - bitsAt)
        return {};
    QList<QRgb> table;
    for (std::size_t i = 0; i < colours; ++i) {
        const std::uint8_t *e = data + tableAt + i * entryBytes;
        table << qRgb(e[2], e[1], e[0]);
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {}; // no memory for it
    for (int row = 0; row < int(height); ++row) {
        const std::uint8_t *in = data + bitsAt + std::size_t(row) * rowBytes;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(topDown ? row : int(height) - 1 - row));
        for (int x = 0; x < int(width); ++x) {
            if (bits >= 24) {
                const std::uint8_t *px = in + x * (bits / 8);
                line[x] = qRgb(px[2], px[1], px[0]);
                continue;
            }
            const int perByte = 8 / bits;
            const int index = (in[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1 << bits) - 1);
            // An index past the table, possible when the used count is small, reads as black.
            line[x] = std::size_t(index) < colours ? table[index] : qRgb(0, 0, 0);
        }
    }
    return image;
}

void ESysBitmap::DrawTransparentBitmap(QPainter &dc, const QImage &bitmap, int x, int y, QRgb transparent) const
{
    // The mask made against the colour: white where the bitmap has it.
    QImage mask(bitmap.size(), QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Alpha is masked off on both sides, so only the RGB value decides; a matching pixel sets mask
    // bit 1, which is white.
    for (int py = 0; py < bitmap.height(); ++py)
        for (int px = 0; px < bitmap.width(); ++px)
            mask.setPixel(px, py, (bitmap.pixel(px, py) & 0xFFFFFF) == (transparent & 0xFFFFFF) ? 1 : 0);
    DrawMaskedBitmap(dc, bitmap, mask, x, y);
}

void ESysBitmap::DrawMaskedBitmap(QPainter &dc, const QImage &bitmap, const QImage &mask, int x, int y) const
{
    // Coordinates are cut to 16 bits, so 40000 becomes -25536. withHoles returns transparent
    // pixels, which under the default source-over mode leave the target showing.
    dc.drawImage(QPoint(std::int16_t(x), std::int16_t(y)), withHoles(bitmap, mask));
}

void ESysBitmap::DrawBitmapAnd(QPainter &dc, const QImage &bitmap, int x, int y) const
{
    const QPainter::CompositionMode before = dc.compositionMode();
    // The previous mode is restored afterwards, so later drawing on the same painter is
    // unaffected.
    dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    dc.drawImage(QPoint(std::int16_t(x), std::int16_t(y)), bitmap.convertToFormat(QImage::Format_RGB32));
    dc.setCompositionMode(before);
}
