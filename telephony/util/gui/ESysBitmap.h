// ESysBitmap: device-independent bitmaps (the DIB layout) and drawing with masks, over QImage.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstdint>

class QPainter;

#pragma pack(push, 1)
struct BITMAPCOREHEADER {
    std::uint32_t bcSize; // 12
    std::uint16_t bcWidth;
    std::uint16_t bcHeight;
    std::uint16_t bcPlanes;
    std::uint16_t bcBitCount;
};

struct BITMAPINFOHEADER {
    std::uint32_t biSize; // 40
    std::int32_t biWidth;
    std::int32_t biHeight; // positive: the last row first
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPCOREHEADER) == 12 && sizeof(BITMAPINFOHEADER) == 40);

inline constexpr std::uint32_t BI_RGB = 0;

// The screen's bitmaps are QImages; a palette is a colour table. A packed DIB is
// the 40-byte header, the colour table (4 bytes a colour, blue first) and the
// rows, each padded to 4 bytes.
class ESysBitmap {
public:
    virtual ~ESysBitmap() = default;

    // 2, 16 or 256 for 1, 4 or 8 bits, else 0; a header that counts its used
    // colours answers that count (its low 16 bits).
    int GetDibColorCount(const void *header) const;
    // Bytes of the colour table: 3 a colour after a core header, 4 after the others.
    int GetDibPaletteSize(const void *header) const;
    // A zeroed header with room for the colour table; the caller frees it with
    // std::free. Null for a null image.
    BITMAPINFOHEADER *CreateDibHeader(const QImage &bitmap) const;
    // The packed DIB of 1, 4, 8, 24 or 32 bits (0: the image's own depth); colours
    // of 1 to 8 bits map to the nearest entry of the palette (none: the default
    // palette). Empty when the image is null or the kind cannot be made
    // (compressed, or another bit count).
    QByteArray BitmapToDib(const QImage &bitmap, std::uint32_t compression = BI_RGB, std::uint16_t bitCount = 0,
                           const QList<QRgb> *palette = nullptr) const;
    // The image of a packed DIB (12- or 40-byte and longer headers; 1, 4, 8, 24 or
    // 32 bits, uncompressed), in the screen's format; null when the block is not
    // one. The screen shows every colour, so a palette changes nothing.
    QImage DibToBitmap(const QByteArray &dib, const QList<QRgb> *palette = nullptr) const;

    // Draws at x, y (16-bit coordinates) leaving the pixels of the colour transparent.
    void DrawTransparentBitmap(QPainter &dc, const QImage &bitmap, int x, int y, QRgb transparent) const;
    // The same with a monochrome mask: where it is white, the target stays.
    void DrawMaskedBitmap(QPainter &dc, const QImage &bitmap, const QImage &mask, int x, int y) const;
    // Target AND bitmap, pixel by pixel.
    void DrawBitmapAnd(QPainter &dc, const QImage &bitmap, int x, int y) const;

    // The palettes used when none is given: black and white; the 16 standard
    // colours; a 6 x 6 x 6 colour cube and 40 greys.
    static QList<QRgb> defaultPalette(int bits);
};
