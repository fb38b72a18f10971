// ESysBitmap: the DIB layout for 1, 4, 8 and 24 bits both ways, headers, and the mask drawings.
#include "telephony/util/gui/ESysBitmap.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A 5 x 3 image (odd width, so rows need padding) of colours of the default palette.
QImage sample(int bits)
{
    // For 24 bits the palette goes unused; other depths take colours from the default palette of
    // their own depth, so each pixel maps to an exact entry and the round trip compares equal.
    const QList<QRgb> palette = ESysBitmap::defaultPalette(bits == 24 ? 4 : bits);
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, bits == 24 ? qRgb(x * 50, y * 90, 7) : palette[(x + 2 * y) % palette.size()]);
    return image;
}

// Copies out the first 40 bytes rather than casting, which avoids alignment trouble; the block
// must hold at least a whole header.
BITMAPINFOHEADER headerOf(const QByteArray &dib)
{
    BITMAPINFOHEADER h{};
    std::memcpy(&h, dib.constData(), sizeof h);
    return h;
}

TEST(ESysBitmap, PacksAndUnpacksEachDepth)
{
    struct Case {
        int bits;
        int colours;
        std::uint32_t rowBytes;
    };
    ESysBitmap b;
    // Rows are padded to four bytes at width 5: 1 bit needs 1 byte, 4 bits 3, 8 bits 5 and 24 bits
    // 15, which round to 4, 4, 8 and 16.
    for (const Case &c : {Case{1, 2, 4}, Case{4, 16, 4}, Case{8, 256, 8}, Case{24, 0, 16}}) {
        SCOPED_TRACE(c.bits);
        const QImage image = sample(c.bits);
        const QByteArray dib = b.BitmapToDib(image, BI_RGB, std::uint16_t(c.bits));
        ASSERT_FALSE(dib.isEmpty());
        const BITMAPINFOHEADER h = headerOf(dib);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 5);
        EXPECT_EQ(h.biHeight, 3);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biSizeImage, c.rowBytes * 3);
        EXPECT_EQ(b.GetDibColorCount(dib.constData()), c.colours);
        EXPECT_EQ(b.GetDibPaletteSize(dib.constData()), 4 * c.colours);
        // At 8 bits the block is 40 header bytes, 1024 table bytes and 24 pixel bytes, 1088 in
        // all.
        EXPECT_EQ(dib.size(), int(40 + 4 * c.colours + c.rowBytes * 3));
        EXPECT_EQ(b.DibToBitmap(dib), image);
    }
}

TEST(ESysBitmap, RowsRunBottomUpPaddedWithTheFirstPixelInTheHighBits)
{
    ESysBitmap b;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 1, qRgb(0, 0, 0)); // bottom row, first pixel
    image.setPixel(2, 0, qRgb(0, 0, 0));
    const QByteArray dib = b.BitmapToDib(image, BI_RGB, 1);
    // Pixels start after the 40-byte header and the two 4-byte table entries, black then white,
    // stored blue, green, red, zero.
    const QByteArray bits = dib.mid(40 + 8);
    // The first stored row is the image's bottom row, black, white, white, which gives indices 0,
    // 1, 1 in the high bits (0x60); the top row gives 1, 1, 0 (0xc0).
    EXPECT_EQ(bits.toHex(), QByteArray("60000000" "c0000000")); // 011, then 110
    EXPECT_EQ(dib.mid(40, 8).toHex(), QByteArray("00000000ffffff00"));

    // A palette of the caller's: colours map to its nearest entry.
    const QList<QRgb> greys = {qRgb(250, 250, 250), qRgb(10, 10, 10)};
    // Near-white is entry 0 and near-black entry 1, so the bottom row becomes 1, 0, 0 (0x80) and
    // the top row 0, 0, 1 (0x20).
    EXPECT_EQ(b.BitmapToDib(image, BI_RGB, 1, &greys).mid(48).toHex(), QByteArray("80000000" "20000000"));
    // Kinds that cannot be made.
    EXPECT_TRUE(b.BitmapToDib(image, 1 /* RLE8 */, 8).isEmpty());
    EXPECT_TRUE(b.BitmapToDib(image, BI_RGB, 16).isEmpty());
    EXPECT_TRUE(b.BitmapToDib(QImage(), BI_RGB, 8).isEmpty());
}

TEST(ESysBitmap, ReadsCoreHeadersTopDownRowsAndRefusesBrokenBlocks)
{
    ESysBitmap b;
    // A 12-byte header with 3-byte colours, 4 bits, 2 x 1.
    QByteArray core;
    // Fields are size, width, height, planes and bit count.
    const BITMAPCOREHEADER h{12, 2, 1, 1, 4};
    core.append(reinterpret_cast<const char *>(&h), sizeof h);
    // Core tables hold 3-byte entries in blue, green, red order, so byte 2 of entry 1 is its red
    // and byte 0 of entry 2 its blue.
    QByteArray table(16 * 3, '\0');
    table[3 * 1 + 2] = char(0xFF); // entry 1: red
    table[3 * 2 + 0] = char(0xFF); // entry 2: blue
    core += table;
    // The high nibble of 0x12 is the first pixel (entry 1, red) and the low nibble the second
    // (entry 2, blue); three padding bytes complete the row.
    core += QByteArray::fromHex("12000000");
    EXPECT_EQ(b.GetDibColorCount(core.constData()), 16);
    // Four bits still mean 16 colours, but at 3 bytes each the table takes 48 bytes, not 64.
    EXPECT_EQ(b.GetDibPaletteSize(core.constData()), 48);
    const QImage fromCore = b.DibToBitmap(core);
    ASSERT_FALSE(fromCore.isNull());
    EXPECT_EQ(fromCore.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(fromCore.pixel(1, 0), qRgb(0, 0, 255));

    // A negative height: the first row is the top one.
    QByteArray dib = b.BitmapToDib(sample(24), BI_RGB, 24);
    BITMAPINFOHEADER info = headerOf(dib);
    // The rows were written bottom-up, so reading them as top-down flips the image vertically.
    info.biHeight = -3;
    std::memcpy(dib.data(), &info, sizeof info);
    EXPECT_EQ(b.DibToBitmap(dib), sample(24).mirrored(false, true));

    // A header that counts its used colours answers that.
    info = BITMAPINFOHEADER{40, 1, 1, 1, 8, 0, 0, 0, 0, 7, 0};
    EXPECT_EQ(b.GetDibColorCount(&info), 7);

    const QByteArray good = b.BitmapToDib(sample(8), BI_RGB, 8);
    QByteArray huge = good;
    info = headerOf(good);
    info.biWidth = 60000;
    std::memcpy(huge.data(), &info, sizeof info);
    // The blocks are empty, shorter than the header, one pixel byte short, and a width whose rows
    // would need far more bytes than the block holds.
    for (const QByteArray &broken : {QByteArray(), good.left(30), good.left(good.size() - 1), huge})
        EXPECT_TRUE(b.DibToBitmap(broken).isNull()) << broken.size();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Set under AddressSanitizer or ThreadSanitizer, detected through the GCC macros or clang's
// __has_feature.
#define ARDENA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ARDENA_SANITIZED 1
#endif
#endif

// In a child process: caps the address space 512 MB above what is in use and
// converts; exit code 0 for a null image.
[[noreturn]] void convertUnderAMemoryLimit(const QByteArray &dib)
{
    long pages = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
        std::_Exit(2);
    // The first statm field is the program's total size in pages; the cap allows 512 MiB on top of
    // it in bytes.
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    // _Exit ends the child without running destructors or atexit handlers; code 2 means statm
    // could not be read, and 3 means an image was made.
    std::_Exit(ESysBitmap().DibToBitmap(dib).isNull() ? 0 : 3);
}

// A valid block whose image does not fit in the memory the process may take.
TEST(ESysBitmap, ImageThatCannotBeAllocatedGivesANullImage)
{
#ifdef ARDENA_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocators do not run under an address-space limit";
#else
    // 20000 x 20000 pixels at 4 bytes each is 1.6e9 bytes, far beyond the 512 MiB of headroom.
    const std::int32_t side = 20000; // 1.6 GB as 32-bit pixels
    const BITMAPINFOHEADER info{40, side, side, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    QByteArray dib(reinterpret_cast<const char *>(&info), sizeof info);
    dib += QByteArray::fromHex("00000000ffffff00");
    // Each 1-bit row takes 2500 bytes, already a multiple of four, so the 20000 rows are about 50
    // MB and the block itself stays valid.
    dib += QByteArray(qsizetype(side) * (side / 8), char(0x55));
    // EXPECT_EXIT runs the conversion in a child, so the address-space cap never reaches the test
    // process.
    EXPECT_EXIT(convertUnderAMemoryLimit(dib), testing::ExitedWithCode(0), "");
#endif
}

TEST(ESysBitmap, CreateDibHeaderRoundsTheBitsAndLeavesRoomForTheTable)
{
    struct Case {
        QImage::Format format;
        int bitCount;
        std::uint32_t used;
        std::uint32_t imageSize; // 10 x 2
    };
    ESysBitmap b;
    // Image sizes for 10 x 2: 1 bit takes 2 bytes per row padded to 4 (8), 8 bits 10 to 12 (24),
    // 24 bits 30 to 32 (64), and 32 bits 40 (80).
    for (const Case &c : {Case{QImage::Format_Mono, 1, 2, 8}, Case{QImage::Format_Indexed8, 8, 256, 24},
                          Case{QImage::Format_RGB888, 24, 0, 64}, Case{QImage::Format_RGB32, 32, 0, 80}}) {
        BITMAPINFOHEADER *h = b.CreateDibHeader(QImage(10, 2, c.format));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->biSize, 40u);
        EXPECT_EQ(h->biWidth, 10);
        EXPECT_EQ(h->biHeight, 2);
        EXPECT_EQ(h->biPlanes, 1);
        EXPECT_EQ(h->biBitCount, c.bitCount);
        EXPECT_EQ(h->biClrUsed, c.used);
        EXPECT_EQ(h->biSizeImage, c.imageSize) << c.bitCount;
        // The header passes to the caller, who releases it with std::free.
        std::free(h);
    }
    EXPECT_EQ(b.CreateDibHeader(QImage()), nullptr);
}

TEST(ESysBitmap, DrawingsLeaveTheMaskedPixelsAndAndTheTarget)
{
    ESysBitmap b;
    QImage bitmap(2, 2, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 0, 0));
    bitmap.setPixel(1, 1, qRgb(0, 255, 0));
    // Each drawing gets a fresh 4 x 4 blue target, and the painter is ended before the image is
    // returned so all painting has finished.
    auto drawn = [&](auto draw) {
        QImage target(4, 4, QImage::Format_RGB32);
        target.fill(qRgb(0, 0, 255));
        QPainter p(&target);
        draw(p);
        p.end();
        return target;
    };

    const QImage transparent = drawn([&](QPainter &p) { b.DrawTransparentBitmap(p, bitmap, 1, 1, qRgb(0, 255, 0)); });
    EXPECT_EQ(transparent.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(transparent.pixel(2, 2), qRgb(0, 0, 255)); // the green pixel shows the target
    EXPECT_EQ(transparent.pixel(0, 0), qRgb(0, 0, 255));

    QImage mask(2, 2, QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    mask.setPixel(0, 0, 1);
    // Mask pixels of entry 1 (white) leave the target showing, while pixels of entry 0 draw the
    // bitmap.
    const QImage masked = drawn([&](QPainter &p) { b.DrawMaskedBitmap(p, bitmap, mask, 0, 0); });
    EXPECT_EQ(masked.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(masked.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(masked.pixel(1, 1), qRgb(0, 255, 0));

    QImage grey(1, 1, QImage::Format_RGB32);
    grey.fill(qRgb(0x0F, 0xFF, 0x30));
    const QImage anded = drawn([&](QPainter &p) { b.DrawBitmapAnd(p, grey, 3, 3); });
    // Each channel is ANDed with the target's: 0x0F & 0x00, 0xFF & 0x00 and 0x30 & 0xFF give 0, 0
    // and 0x30.
    EXPECT_EQ(anded.pixel(3, 3), qRgb(0x00, 0x00, 0x30));
    EXPECT_EQ(anded.pixel(2, 2), qRgb(0, 0, 255));
    // Coordinates are 16-bit: 65536 + 1 lands at 1.
    const QImage wrapped = drawn([&](QPainter &p) { b.DrawBitmapAnd(p, grey, 65537, 65537); });
    EXPECT_EQ(wrapped.pixel(1, 1), qRgb(0x00, 0x00, 0x30));
}

} // namespace
