// Device-independent bitmaps, the stock palette, device capabilities and stretched transfers:
// the record layouts, both passes of GetDIBits in every depth (rows bottom-up and padded, colours
// to the nearest table entry), run-length encoding byte for byte, the layer's DIB reader on
// hand-laid DIBs of every depth, header kind and compression, and StretchBlt's mapping,
// mirroring and clipping. Buffers are sized exactly so that a read or
// write past them shows under AddressSanitizer; sentinels show writes that stay inside.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/dib_codec.h"
#include "platform/gdi/objects.h"
#include "platform/user/user.h"
#include "raster_page.h"

using namespace platform;

namespace {

using Page = raster_test::RasterPage;

// A BITMAPINFO with room for a full 256-entry table (or masks), the rest filled with 0xEE.
struct Info {
    Info(int bits, DWORD compression, LONG width, LONG height) : bytes(40 + 256 * 4, 0xEE) {
        BITMAPINFOHEADER header{};
        header.biSize = 40;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = WORD(bits);
        header.biCompression = compression;
        std::memcpy(bytes.data(), &header, sizeof header);
    }
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
    BITMAPINFOHEADER& header() { return info()->bmiHeader; }
    const BYTE* table() const { return bytes.data() + 40; }
    std::uint32_t colour(int k) const {  // an RGBQUAD as 0x00RRGGBB
        const BYTE* q = table() + 4 * k;
        return std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0];
    }
    std::vector<BYTE> bytes;
};

std::vector<BYTE> rowsOf(Page& page, Info& info, UINT start, UINT lines, std::size_t size,
                         int* result) {
    std::vector<BYTE> bits(size + 4, 0xEE);
    *result =
        GetDIBits(page.dc, page.bitmap, start, lines, bits.data(), info.info(), DIB_RGB_COLORS);
    return bits;
}

// The bitmap the layer's DIB reader makes of a header (with its masks or colour table) and
// bits; null when it refuses the header.
std::unique_ptr<Bitmap> decoded(std::span<const BYTE> header, std::span<const BYTE> bits) {
    const std::optional<dib::Layout> layout = dib::readLayout(header);
    if (!layout) return nullptr;
    auto bitmap = std::make_unique<Bitmap>(int(layout->width), int(layout->rows), 32);
    dib::decode(*layout, bits, *bitmap, false);
    return bitmap;
}

TEST(PlatformDib, RecordsFollowThePublishedLayout) {
    EXPECT_EQ(offsetof(BITMAPFILEHEADER, bfSize), 2u);
    EXPECT_EQ(offsetof(BITMAPFILEHEADER, bfOffBits), 10u);
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biBitCount), 14u);
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biSizeImage), 20u);
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biClrUsed), 32u);
    EXPECT_EQ(offsetof(BITMAPCOREHEADER, bcBitCount), 10u);
    EXPECT_EQ(offsetof(BITMAPINFO, bmiColors), 40u);
}

TEST(PlatformDib, FirstPassWithoutBitCountDescribesTheBitmap) {
    Page page(5, 3);
    Info info(0, BI_RGB, 0, 0);
    EXPECT_TRUE(GetDIBits(page.dc, page.bitmap, 0, 3, nullptr, info.info(), DIB_RGB_COLORS));
    const BITMAPINFOHEADER& h = info.header();
    EXPECT_EQ(h.biWidth, 5);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biSizeImage, 60u);
    EXPECT_EQ(info.table()[0], 0xEE);  // no table for 32 bits
}

TEST(PlatformDib, FirstPassSizesTheImageAndFillsTheTable) {
    struct Case {
        int bits;
        DWORD compression;
        LONG width, height;
        DWORD size;
    };
    const Case cases[] = {
        {24, BI_RGB, 100, 50, 15000}, {8, BI_RGB, 10, 10, 120}, {1, BI_RGB, 17, 3, 12},
        {4, BI_RGB, 9, -2, 16},       {16, BI_RGB, 3, 3, 24},   {32, BI_BITFIELDS, 5, 2, 40},
        {16, BI_BITFIELDS, 1, 1, 4},
    };
    Page page(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits, " << c.width << " x " << c.height);
        Info info(c.bits, c.compression, c.width, c.height);
        EXPECT_TRUE(GetDIBits(page.dc, page.bitmap, 0, 4, nullptr, info.info(), DIB_RGB_COLORS));
        EXPECT_EQ(info.header().biSizeImage, c.size);
        EXPECT_EQ(info.header().biWidth, c.width);  // the caller's format stays
    }

    Info one(1, BI_RGB, 1, 1), four(4, BI_RGB, 1, 1), eight(8, BI_RGB, 1, 1);
    Info masks(16, BI_BITFIELDS, 1, 1);
    for (Info* info : {&one, &four, &eight, &masks})
        GetDIBits(page.dc, page.bitmap, 0, 1, nullptr, info->info(), DIB_RGB_COLORS);
    EXPECT_EQ(one.colour(0), 0x000000u);
    EXPECT_EQ(one.colour(1), 0xFFFFFFu);
    EXPECT_EQ(one.table()[8], 0xEE);  // two entries, no more
    EXPECT_EQ(four.colour(7), 0xC0C0C0u);
    EXPECT_EQ(four.colour(9), 0xFF0000u);
    EXPECT_EQ(four.colour(15), 0xFFFFFFu);
    EXPECT_EQ(eight.colour(0), 0x000000u);
    EXPECT_EQ(eight.colour(9), 0xA6CAF0u);            // static colours at the start,
    EXPECT_EQ(eight.colour(10 + 5 * 36), 0xFF0000u);  // the cube,
    EXPECT_EQ(eight.colour(226), 0x0C0C0Cu);          // the greys
    EXPECT_EQ(eight.colour(255), 0xFFFFFFu);          // and the rest of the static colours
    const std::uint32_t expected[3] = {0xF800, 0x07E0, 0x001F};
    EXPECT_EQ(std::memcmp(masks.table(), expected, 12), 0);
}

TEST(PlatformDib, TrueColourRowsRunBottomUpPaddedToFourBytes) {
    Page page(3, 2);
    const std::uint32_t pixels[2][3] = {{0x112233, 0x445566, 0x778899},
                                        {0xAABBCC, 0xDDEEFF, 0x010203}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) page.at(x, y) = pixels[y][x];

    int lines = 0;
    Info bottomUp(24, BI_RGB, 3, 2);
    std::vector<BYTE> rows = rowsOf(page, bottomUp, 0, 2, 24, &lines);
    EXPECT_EQ(lines, 2);
    const std::vector<BYTE> expected24 = {
        0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0x03, 0x02, 0x01, 0, 0,    0,    0x33, 0x22,
        0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0,    0,    0, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(rows, expected24);
    EXPECT_EQ(bottomUp.header().biSizeImage, 24u);

    Info topDown(32, BI_RGB, 3, -2);
    rows = rowsOf(page, topDown, 0, 2, 24, &lines);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(std::vector<BYTE>(rows.begin(), rows.begin() + 8),
              (std::vector<BYTE>{0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}));

    // 5-5-5 without masks, 5-6-5 with them.
    Info rgb16(16, BI_RGB, 1, 1), fields16(16, BI_BITFIELDS, 1, 1);
    Page one(1, 1);
    one.at(0, 0) = 0xFF8040;
    rows = rowsOf(one, rgb16, 0, 1, 4, &lines);
    EXPECT_EQ(rows[0], 0x08);
    EXPECT_EQ(rows[1], 0x7E);
    rows = rowsOf(one, fields16, 0, 1, 4, &lines);
    EXPECT_EQ(rows[0], 0x08);
    EXPECT_EQ(rows[1], 0xFC);
}

TEST(PlatformDib, IndexedRowsTakeTheNearestColour) {
    Page page(4, 1);
    page.at(0, 0) = 0xFF0000;  // red itself
    page.at(1, 0) = 0xF01010;  // nearly red
    page.at(2, 0) = 0x7F7F7F;  // nearest to grey 808080, not silver
    page.at(3, 0) = 0x000000;
    int lines = 0;
    Info four(4, BI_RGB, 4, 1);
    std::vector<BYTE> rows = rowsOf(page, four, 0, 1, 4, &lines);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(rows[0], 0x99);
    EXPECT_EQ(rows[1], 0x80);
    EXPECT_EQ(rows[2], 0);  // padding

    page.at(0, 0) = 0x303030;
    page.at(1, 0) = 0xD0D0D0;
    Info one(1, BI_RGB, 4, 1);
    rows = rowsOf(page, one, 0, 1, 4, &lines);
    EXPECT_EQ(rows[0], 0x40);  // 0 1 0 0: only the light grey is white
}

TEST(PlatformDib, SecondPassWritesTheLinesAskedForAndNoMore) {
    Page page(2, 4);
    for (int y = 0; y < 4; ++y) page.at(0, y) = std::uint32_t(y + 1);
    int lines = 0;
    Info info(24, BI_RGB, 2, 4);  // rows of 8 bytes; DIB row r is bitmap row 3 - r
    std::vector<BYTE> rows = rowsOf(page, info, 1, 2, 16, &lines);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(rows[0], 3);  // DIB row 1: bitmap row 2
    EXPECT_EQ(rows[8], 2);  // DIB row 2: bitmap row 1
    EXPECT_EQ(rows[16], 0xEE);

    rows = rowsOf(page, info, 3, 10, 8, &lines);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(rows[0], 1);
    rowsOf(page, info, 4, 1, 8, &lines);
    EXPECT_EQ(lines, 0);

    Info capped(24, BI_RGB, 2, 4);
    capped.header().biSizeImage = 12;  // one whole row fits
    rows = rowsOf(page, capped, 0, 4, 8, &lines);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(rows[8], 0xEE);
}

TEST(PlatformDib, GetDIBitsRefusesWhatItCannotWrite) {
    Page page(4, 4);
    struct Case {
        const char* what;
        int bits;
        DWORD compression;
        LONG width, height;
        DWORD size = 40;
    };
    const Case cases[] = {
        {"a core header", 24, BI_RGB, 4, 4, 12},
        {"three bits", 3, BI_RGB, 4, 4},
        {"run lengths of 24 bits", 24, BI_RLE8, 4, 4},
        {"masks for 8 bits", 8, BI_BITFIELDS, 4, 4},
        {"no width", 24, BI_RGB, 0, 4},
        {"no height", 24, BI_RGB, 4, 0},
        {"the lowest height", 24, BI_RGB, 4, INT32_MIN},
        {"top-down run lengths", 8, BI_RLE8, 4, -4},
        {"an image past 4 GiB", 24, BI_RGB, 65536, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Info info(c.bits, c.compression, c.width, c.height);
        info.header().biSize = c.size;
        BYTE bits[64];
        EXPECT_EQ(GetDIBits(page.dc, page.bitmap, 0, 4, nullptr, info.info(), DIB_RGB_COLORS), 0);
        EXPECT_EQ(GetDIBits(page.dc, page.bitmap, 0, 1, bits, info.info(), DIB_RGB_COLORS), 0);
    }
    Info info(24, BI_RGB, 4, 4);
    EXPECT_EQ(GetDIBits(page.dc, page.bitmap, 0, 4, nullptr, info.info(), DIB_RGB_COLORS + 1), 0);
    EXPECT_EQ(GetDIBits(nullptr, page.bitmap, 0, 4, nullptr, info.info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(page.dc, nullptr, 0, 4, nullptr, info.info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(page.dc, page.bitmap, 0, 4, nullptr, nullptr, DIB_RGB_COLORS), 0);
}

// The first eight colours of the layer's 4-bit and 8-bit tables, each at its own index in both.
constexpr std::uint32_t kTableColours[8] = {0x000000, 0x800000, 0x008000, 0x808000,
                                            0x000080, 0x800080, 0x008080, 0xC0C0C0};

// Indices 5 5 5 1 2 3 7: a run of three, then four literal pixels (an even count: no pad).
TEST(PlatformDib, RunLengthEncodingByteForByte) {
    Page page(7, 1);
    const int indices[7] = {5, 5, 5, 1, 2, 3, 7};
    for (int x = 0; x < 7; ++x) page.at(x, 0) = kTableColours[indices[x]];

    Info eight(8, BI_RLE8, 7, 1);
    EXPECT_TRUE(GetDIBits(page.dc, page.bitmap, 0, 1, nullptr, eight.info(), DIB_RGB_COLORS));
    ASSERT_EQ(eight.header().biSizeImage, 18u);  // room for any table: 2 bytes a pixel, 2 marks
    int lines = 0;
    std::vector<BYTE> data = rowsOf(page, eight, 0, 1, 18, &lines);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(eight.header().biSizeImage, 12u);  // what the encoding took
    EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + 13),
              (std::vector<BYTE>{3, 5, 0, 4, 1, 2, 3, 7, 0, 0, 0, 1, 0xEE}));
    eight.header().biSizeImage = 11;  // too small for the encoding
    rowsOf(page, eight, 0, 1, 11, &lines);
    EXPECT_EQ(lines, 0);

    // 1 1 2 3 4 4 4: a run of two, two single pixels, a run of three.
    const int nibbles[7] = {1, 1, 2, 3, 4, 4, 4};
    for (int x = 0; x < 7; ++x) page.at(x, 0) = kTableColours[nibbles[x]];
    Info four(4, BI_RLE4, 7, 1);
    GetDIBits(page.dc, page.bitmap, 0, 1, nullptr, four.info(), DIB_RGB_COLORS);
    data = rowsOf(page, four, 0, 1, four.header().biSizeImage, &lines);
    EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + 13),
              (std::vector<BYTE>{2, 0x11, 1, 0x22, 1, 0x33, 3, 0x44, 0, 0, 0, 1, 0xEE}));
}

// Every depth and compression GetDIBits writes comes back through the DIB reader unchanged, for
// pixels the depth can hold exactly.
TEST(PlatformDib, EveryFormatComesBackThroughTheDibReader) {
    struct Case {
        int bits;
        DWORD compression;
        std::vector<std::uint32_t> colours;
    };
    const std::vector<std::uint32_t> extremes = {0x000000, 0xFFFFFF, 0xFF0000,
                                                 0x00FF00, 0x0000FF, 0xFFFF00};
    const Case cases[] = {
        {1, BI_RGB, {0x000000, 0xFFFFFF}},
        {4, BI_RGB, {0x000000, 0x800000, 0xC0C0C0, 0x808080, 0x00FFFF, 0xFFFFFF}},
        {4, BI_RLE4, {0x000000, 0x800000, 0xC0C0C0, 0x808080, 0x00FFFF, 0xFFFFFF}},
        {8, BI_RGB, {0x000000, 0xA6CAF0, 0x336699, 0xCC00FF, 0x0C0C0C, 0xFFFBF0}},
        {8, BI_RLE8, {0x000000, 0xA6CAF0, 0x336699, 0xCC00FF, 0x0C0C0C, 0xFFFBF0}},
        {16, BI_RGB, extremes},
        {16, BI_BITFIELDS, extremes},
        {24, BI_RGB, {0x123456, 0xFEDCBA, 0x000001, 0xFFFFFF}},
        {32, BI_RGB, {0x123456, 0xFEDCBA, 0x000001, 0xFFFFFF}},
        {32, BI_BITFIELDS, {0x123456, 0xFEDCBA, 0x000001, 0xFFFFFF}},
    };
    constexpr int kWidth = 21, kHeight = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits, compression " << c.compression);
        Page page(kWidth, kHeight);
        // Runs, single pixels and stretches of unequal ones.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                page.at(x, y) =
                    c.colours[std::size_t((x / (1 + y % 3) + y) % int(c.colours.size()))];
        Info info(c.bits, c.compression, kWidth, kHeight);
        ASSERT_TRUE(
            GetDIBits(page.dc, page.bitmap, 0, kHeight, nullptr, info.info(), DIB_RGB_COLORS));
        std::vector<BYTE> bits(info.header().biSizeImage);
        ASSERT_EQ(
            GetDIBits(page.dc, page.bitmap, 0, kHeight, bits.data(), info.info(), DIB_RGB_COLORS),
            kHeight);
        const std::unique_ptr<Bitmap> copy = decoded(info.bytes, bits);
        ASSERT_NE(copy, nullptr);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(copy->row(y)[x], page.at(x, y)) << x << ", " << y;
    }
}

// A DIB laid out by hand: header, table and bits in one block, as a DIB block holds them.
std::vector<BYTE> dib(int bits, DWORD compression, LONG width, LONG height,
                      std::initializer_list<std::uint32_t> table, std::initializer_list<BYTE> data,
                      DWORD used = 0) {
    std::vector<BYTE> block(40);
    BITMAPINFOHEADER header{40, width, height, 1, WORD(bits), compression, DWORD(data.size()),
                            0,  0,     used,   0};
    std::memcpy(block.data(), &header, 40);
    for (std::uint32_t entry : table)
        for (int b = 0; b < 4; ++b) block.push_back(BYTE(entry >> (8 * b)));
    block.insert(block.end(), data);
    return block;
}

// A hand-laid DIB read by the layer's DIB reader (as BMP and icon files are): the header with
// its table, and the bits, each in a block of their exact size so that reading past them shows.
struct Made {
    Made(const std::vector<BYTE>& block, std::size_t bitsAt)
        : header(block.begin(), block.begin() + std::ptrdiff_t(bitsAt)),
          bits(block.begin() + std::ptrdiff_t(bitsAt), block.end()),
          bitmap(decoded(header, bits)) {}
    std::uint32_t at(int x, int y) const { return bitmap->row(y)[x]; }
    std::vector<BYTE> header;
    std::vector<BYTE> bits;
    std::unique_ptr<Bitmap> bitmap;
};

TEST(PlatformDib, TheReaderTakesHandLaidDibs) {
    constexpr std::uint32_t red = 0xFF0000, blue = 0x0000FF;
    {  // 1 bit, rows bottom-up, bit 7 leftmost
        Made made(dib(1, BI_RGB, 10, 2, {red, blue}, {0xA0, 0x40, 0, 0, 0xFF, 0xC0, 0, 0}), 48);
        ASSERT_NE(made.bitmap, nullptr);
        EXPECT_EQ(made.at(0, 1), blue);
        EXPECT_EQ(made.at(1, 1), red);
        EXPECT_EQ(made.at(9, 1), blue);
        EXPECT_EQ(made.at(9, 0), blue);
    }
    {  // 4 bits with a two-colour table: index 5 lies past it and paints black
        Made made(dib(4, BI_RGB, 2, 1, {red, blue}, {0x15, 0, 0, 0}, 2), 48);
        EXPECT_EQ(made.at(0, 0), blue);
        EXPECT_EQ(made.at(1, 0), 0u);
    }
    {  // 16 bits 5-6-5: the masks follow the header, the bits follow the masks
        Made made(dib(16, BI_BITFIELDS, 2, 1, {0xF800, 0x07E0, 0x001F}, {0x00, 0xF8, 0xE0, 0x07}),
                  52);
        EXPECT_EQ(made.at(0, 0), red);
        EXPECT_EQ(made.at(1, 0), 0x00FF00u);
    }
    {  // 32 bits, top-down: the first row is the top one; the fourth byte is dropped
        Made made(dib(32, BI_RGB, 1, -2, {}, {0x33, 0x22, 0x11, 0x99, 0x66, 0x55, 0x44, 0x99}), 40);
        EXPECT_EQ(made.at(0, 0), 0x112233u);
        EXPECT_EQ(made.at(0, 1), 0x445566u);
    }
    {  // bits for fewer rows than the header's: the rows they leave out stay black
        Made made(dib(24, BI_RGB, 1, 2, {}, {0x33, 0x22, 0x11, 0}), 40);
        EXPECT_EQ(made.at(0, 1), 0x112233u);
        EXPECT_EQ(made.at(0, 0), 0u);
    }
}

// A core header with 8 bits has a 768-byte RGBTRIPLE table and its bits at 12 + 768.
TEST(PlatformDib, TheReaderTakesCoreHeaders) {
    std::vector<BYTE> block(12 + 768 + 4, 0);
    const BITMAPCOREHEADER core{12, 2, 1, 1, 8};
    std::memcpy(block.data(), &core, 12);
    const BYTE triple[3] = {0x30, 0x20, 0x10};  // blue, green, red
    std::memcpy(&block[12 + 3 * 200], triple, 3);
    block[780] = 200;
    block[781] = 1;
    Made made(block, 780);
    ASSERT_NE(made.bitmap, nullptr);
    EXPECT_EQ(made.at(0, 0), 0x102030u);
    EXPECT_EQ(made.at(1, 0), 0u);
}

// Runs clipped at the right edge, a jump, end of line, literal pixels, end of bitmap; pixels
// nothing reaches stay black. The bits are exactly biSizeImage bytes.
TEST(PlatformDib, RunLengthDecoding) {
    const std::uint32_t c1 = 0x010101, c2 = 0x020202, c3 = 0x030303, c4 = 0x040404, c5 = 0x050505;
    Made made(dib(8, BI_RLE8, 6, 3, {0, c1, c2, c3, c4, c5},
                  {3, 1, 0, 2, 2, 1, 2, 2, 0, 0, 0, 3, 3, 4, 5, 0, 0, 1}, 6),
              64);
    ASSERT_NE(made.bitmap, nullptr);
    const std::uint32_t expected[3][6] = {{c3, c4, c5, 0, 0, 0},   // top: the third row
                                          {0, 0, 0, 0, 0, c2},     // the jump's run, clipped
                                          {c1, c1, c1, 0, 0, 0}};  // bottom: the first row
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(made.at(x, y), expected[y][x]) << x << ", " << y;

    // Without an end mark the data ends at biSizeImage; a 4-bit run alternates its nibbles.
    Made four(dib(4, BI_RLE4, 5, 1, {0, c1, c2}, {5, 0x12}, 3), 52);
    ASSERT_NE(four.bitmap, nullptr);
    EXPECT_EQ(four.at(0, 0), c1);
    EXPECT_EQ(four.at(1, 0), c2);
    EXPECT_EQ(four.at(4, 0), c1);
}

TEST(PlatformPalette, TheStockPaletteIsSelectedAndRealizedWithoutEffect) {
    Page page(1, 1);
    auto* stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(GetCurrentObject(page.dc, OBJ_PAL), stock);
    EXPECT_EQ(SelectPalette(page.dc, stock, FALSE), stock);
    EXPECT_EQ(RealizePalette(page.dc), 0u);
    EXPECT_FALSE(DeleteObject(stock));
    EXPECT_EQ(SelectPalette(page.dc, nullptr, FALSE), nullptr);
    EXPECT_EQ(RealizePalette(nullptr), 0xFFFFFFFFu);
}

TEST(PlatformDeviceCaps, ContextsAnswerForATrueColourScreen) {
    Page page(1, 1);
    EXPECT_EQ(GetDeviceCaps(page.dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(page.dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(page.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(page.dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(page.dc, SIZEPALETTE), 0);
    EXPECT_EQ(GetDeviceCaps(page.dc, NUMCOLORS), -1);
    const int raster = GetDeviceCaps(page.dc, RASTERCAPS);
    EXPECT_TRUE(raster & RC_BITBLT);
    EXPECT_TRUE(raster & RC_STRETCHBLT);
    EXPECT_FALSE(raster & RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(page.dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(page.dc, 9999), 0);
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);
}

constexpr std::uint32_t kUntouched = 0xABCDEF;

std::uint32_t sourcePixel(int x, int y) {
    return std::uint32_t(x + 1) << 16 | std::uint32_t(y + 1) << 8;
}

// A 4 × 2 source stretched onto an 8 × 4 page: the expectation names the source pixel each
// page pixel takes, or nothing for one left alone.
TEST(PlatformStretch, MapsMirrorsAndClips) {
    using Expect = std::function<std::optional<std::uint32_t>(int, int)>;
    auto from = [](int x, int y) { return std::optional<std::uint32_t>(sourcePixel(x, y)); };
    struct Case {
        const char* what;
        int x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight;
        POINT origin;
        std::optional<RECT> clip;
        Expect expect;
    };
    const Case cases[] = {
        {"twice the size",
         0,
         0,
         8,
         4,
         0,
         0,
         4,
         2,
         {0, 0},
         {},
         [&](int x, int y) { return from(x / 2, y / 2); }},
        {"mirrored across",
         8,
         0,
         -8,
         4,
         0,
         0,
         4,
         2,
         {0, 0},
         {},
         [&](int x, int y) { return from(3 - x / 2, y / 2); }},
        {"upside down by the source",
         0,
         0,
         8,
         4,
         0,
         2,
         4,
         -2,
         {0, 0},
         {},
         [&](int x, int y) { return from(x / 2, 1 - y / 2); }},
        {"both extents negative: upright",
         8,
         4,
         -8,
         -4,
         4,
         2,
         -4,
         -2,
         {0, 0},
         {},
         [&](int x, int y) { return from(x / 2, y / 2); }},
        {"half the size: the pixels under the centres",
         0,
         0,
         2,
         1,
         0,
         0,
         4,
         2,
         {0, 0},
         {},
         [&](int x, int y) -> std::optional<std::uint32_t> {
             if (y > 0 || x > 1) return {};
             return from(x == 0 ? 1 : 3, 1);
         }},
        {"source partly outside its bitmap",
         0,
         0,
         8,
         4,
         -2,
         0,
         4,
         2,
         {0, 0},
         {},
         [&](int x, int y) -> std::optional<std::uint32_t> {
             if (x < 4) return {};
             return from((x - 4) / 2, y / 2);
         }},
        {"viewport origin, past the page's edge",
         0,
         0,
         8,
         4,
         0,
         0,
         4,
         2,
         {2, 1},
         {},
         [&](int x, int y) -> std::optional<std::uint32_t> {
             if (x < 2 || y < 1) return {};
             return from((x - 2) / 2, (y - 1) / 2);
         }},
        {"clip region",
         0,
         0,
         8,
         4,
         0,
         0,
         4,
         2,
         {0, 0},
         RECT{1, 1, 3, 2},
         [&](int x, int y) -> std::optional<std::uint32_t> {
             if (x < 1 || x >= 3 || y != 1) return {};
             return from(x / 2, y / 2);
         }},
    };
    Page source(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) source.at(x, y) = sourcePixel(x, y);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page(8, 4);
        page.fill(kUntouched);
        SetViewportOrgEx(page.dc, c.origin.x, c.origin.y, nullptr);
        if (c.clip) {
            HRGN region = CreateRectRgn(c.clip->left, c.clip->top, c.clip->right, c.clip->bottom);
            SelectClipRgn(page.dc, region);
            DeleteObject(region);
        }
        EXPECT_TRUE(StretchBlt(page.dc, c.x, c.y, c.width, c.height, source.dc, c.sourceX,
                               c.sourceY, c.sourceWidth, c.sourceHeight, SRCCOPY));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(page.at(x, y), c.expect(x, y).value_or(kUntouched)) << x << ", " << y;
    }
}

TEST(PlatformStretch, HugeExtentsCostOnlyThePage) {
    Page source(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) source.at(x, y) = sourcePixel(x, y);
    Page page(64, 64);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(StretchBlt(page.dc, INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX, source.dc, 0, 0, 4,
                           2, SRCCOPY));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(page.at(x, y), sourcePixel(2, 1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // Both rectangles start 2^31 away and run back by 2^31: the map's products need more than
    // 64 bits, and it still lands one pixel off, upright.
    Page small(8, 4);
    small.fill(kUntouched);
    SetViewportOrgEx(small.dc, 1, 1, nullptr);
    EXPECT_TRUE(StretchBlt(small.dc, INT_MAX, INT_MAX, INT_MIN, INT_MIN, source.dc, INT_MAX,
                           INT_MAX, INT_MIN, INT_MIN, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 2;
            EXPECT_EQ(small.at(x, y), inside ? sourcePixel(x - 1, y - 1) : kUntouched)
                << x << ", " << y;
        }
}

TEST(PlatformStretch, WithinOneBitmapEverySourcePixelIsReadFirst) {
    Page page(4, 1);
    for (int x = 0; x < 4; ++x) page.at(x, 0) = std::uint32_t(x + 1);
    EXPECT_TRUE(StretchBlt(page.dc, 1, 0, 3, 1, page.dc, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(page.at(0, 0), 1u);
    EXPECT_EQ(page.at(1, 0), 1u);
    EXPECT_EQ(page.at(2, 0), 2u);
    EXPECT_EQ(page.at(3, 0), 3u);
}

TEST(PlatformStretch, RefusesOtherOperationsAndDrawsNothingForEmptyRectangles) {
    Page source(2, 2), page(2, 2);
    page.fill(kUntouched);
    EXPECT_FALSE(StretchBlt(page.dc, 0, 0, 2, 2, source.dc, 0, 0, 2, 2, SRCINVERT));
    EXPECT_FALSE(StretchBlt(nullptr, 0, 0, 2, 2, source.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_TRUE(StretchBlt(page.dc, 0, 0, 0, 2, source.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_TRUE(StretchBlt(page.dc, 0, 0, 2, 2, source.dc, 0, 0, 2, 0, SRCCOPY));
    EXPECT_EQ(page.at(0, 0), kUntouched);
}

}  // namespace
