// The DIB toolkit: the measures of a block, the blocks CreateDIB makes, palettes, conversions
// between blocks and device bitmaps, and refusal of blocks that do not hold what their header
// describes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dib_blocks.h"
#include "dibutil.h"
#include "platform/gdi/objects.h"
#include "platform/user/user.h"

using namespace platform;
using namespace dib_test;

TEST(DibMeasures, CreateDibRoundsTheBitCountAndSizesTheBlock) {
    struct Case {
        unsigned short requested;
        WORD bitCount;
        SIZE_T bytes;  // for 10 x 10 pixels
    };
    const Case cases[] = {
        {0, 1, 40 + 8 + 4 * 10},      {1, 1, 40 + 8 + 4 * 10},    {2, 4, 40 + 64 + 8 * 10},
        {4, 4, 40 + 64 + 8 * 10},     {5, 8, 40 + 1024 + 12 * 10}, {8, 8, 40 + 1024 + 12 * 10},
        {9, 24, 40 + 32 * 10},        {16, 24, 40 + 32 * 10},     {24, 24, 40 + 32 * 10},
        {25, 4, 184},                 {32, 4, 184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        OwnedDib dib(CreateDIB(10, 10, c.requested));
        ASSERT_TRUE(dib);
        EXPECT_EQ(GlobalSize(dib.get()), c.bytes);
        const BITMAPINFOHEADER header = headerOf(dib.get());
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, 10);
        EXPECT_EQ(header.biHeight, 10);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, c.bitCount);
        EXPECT_EQ(header.biCompression, BI_RGB);
        EXPECT_EQ(header.biSizeImage, 0u);
        EXPECT_EQ(header.biClrUsed, 0u);
    }
}

TEST(DibMeasures, CreateDibStartsAllBlack) {
    OwnedDib dib(CreateDIB(10, 10, 32));
    const std::vector<char> bytes = bytesOf(dib.get());
    ASSERT_EQ(bytes.size(), 184u);
    for (std::size_t i = 40; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(DibMeasures, CreateDibRefusesBlocksBeyond32Bits) {
    EXPECT_FALSE(OwnedDib(CreateDIB(100000, 100000, 24)));
    EXPECT_FALSE(OwnedDib(CreateDIB(0x80000000ul, 1, 1)));
    EXPECT_FALSE(OwnedDib(CreateDIB(1, 0x80000000ul, 1)));
}

TEST(DibMeasures, ColourCountsAndTableSizes) {
    struct Case {
        const char* what;
        std::vector<char> dib;
        WORD colours;
        WORD tableBytes;
    };
    const Case cases[] = {
        {"1-bit", infoDib(4, 4, 1), 2, 8},
        {"4-bit", infoDib(4, 4, 4), 16, 64},
        {"8-bit", infoDib(4, 4, 8), 256, 1024},
        {"16-bit", infoDib(4, 4, 16), 0, 0},
        {"24-bit", infoDib(4, 4, 24), 0, 0},
        {"32-bit", infoDib(4, 4, 32), 0, 0},
        {"biClrUsed 20 on 8 bits", infoDib(4, 4, 8, 20), 20, 80},
        {"biClrUsed 70000 keeps its low 16 bits", infoDib(4, 4, 8, 70000), 4464, 17856},
        {"core 1-bit", coreDib(4, 4, 1), 2, 6},
        {"core 8-bit", coreDib(4, 4, 8), 256, 768},
        {"core 24-bit", coreDib(4, 4, 24), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DIBNumColors(c.dib.data()), c.colours);
        EXPECT_EQ(PaletteSize(c.dib.data()), c.tableBytes);
    }
}

TEST(DibMeasures, BitsFollowTheHeaderAndTable) {
    std::vector<char> info = infoDib(4, 4, 8);
    EXPECT_EQ(FindDIBBits(info.data()), info.data() + 40 + 1024);
    std::vector<char> core = coreDib(4, 4, 8);
    EXPECT_EQ(FindDIBBits(core.data()), core.data() + 12 + 768);
    std::vector<char> wide = infoDib(4, 4, 24);
    EXPECT_EQ(FindDIBBits(wide.data()), wide.data() + 40);
}

TEST(DibMeasures, WidthAndHeightOfBothHeaderKinds) {
    const std::vector<char> info = infoDib(300, -20, 24);
    EXPECT_EQ(DIBWidth(info.data()), 300u);
    EXPECT_EQ(DIBHeight(info.data()), DWORD(-20));
    // A core header's 16-bit fields are unsigned: 65535 is not -1.
    const std::vector<char> core = coreDib(65535, 40000, 1);
    EXPECT_EQ(DIBWidth(core.data()), 65535u);
    EXPECT_EQ(DIBHeight(core.data()), 40000u);
}

TEST(DibMeasures, TotalBytesCountHeaderTableAndRows) {
    EXPECT_EQ(DIBTotalBytes(infoDib(100, 50, 24).data()), 40u + 15000u);
    EXPECT_EQ(DIBTotalBytes(infoDib(10, -10, 8).data()), 40u + 1024u + 120u);
    EXPECT_EQ(DIBTotalBytes(coreDib(10, 10, 8).data()), 12u + 768u + 120u);
    std::vector<char> rle = infoDib(10, 10, 8, 0, BI_RLE8, 6);
    EXPECT_EQ(DIBTotalBytes(rle.data()), 40u + 1024u + 6u);
    EXPECT_EQ(DIBTotalBytes(infoDib(0x7FFFFFFF, 0x7FFFFFFF, 24).data()), std::nullopt);
    EXPECT_EQ(DIBTotalBytes(infoDib(-5, 10, 24).data()), std::nullopt);
}

TEST(DibPalettes, MadeFromTheColourTableOfEitherHeader) {
    std::vector<char> info = infoDib(2, 2, 4, 3);
    setQuad(info, 0, 0x10, 0x20, 0x30);
    setQuad(info, 2, 0xFF, 0x80, 0x01);
    std::vector<char> core = coreDib(2, 2, 1);
    std::memcpy(core.data() + 12, "\x01\x02\x03\x04\x05\x06", 6);  // two BGR triples

    struct Case {
        const char* what;
        std::vector<char> dib;
        std::vector<PALETTEENTRY> expected;
    };
    const Case cases[] = {
        {"info", info, {{0x10, 0x20, 0x30, 0}, {0, 0, 0, 0}, {0xFF, 0x80, 0x01, 0}}},
        {"core", core, {{3, 2, 1, 0}, {6, 5, 4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedDib dib(blockOf(c.dib));
        HPALETTE palette = CreateDIBPalette(dib.get());
        ASSERT_NE(palette, nullptr);
        std::vector<PALETTEENTRY> entries(GetPaletteEntries(palette, 0, 0, nullptr));
        ASSERT_EQ(entries.size(), c.expected.size());
        GetPaletteEntries(palette, 0, UINT(entries.size()), entries.data());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].peRed, c.expected[i].peRed) << i;
            EXPECT_EQ(entries[i].peGreen, c.expected[i].peGreen) << i;
            EXPECT_EQ(entries[i].peBlue, c.expected[i].peBlue) << i;
            EXPECT_EQ(entries[i].peFlags, 0) << i;
        }
        DeleteObject(palette);
    }
}

TEST(DibPalettes, NoneWithoutAColourTable) {
    OwnedDib wide(blockOf(infoDib(2, 2, 24)));
    EXPECT_EQ(CreateDIBPalette(wide.get()), nullptr);
    EXPECT_EQ(CreateDIBPalette(nullptr), nullptr);
}

TEST(DibPalettes, DeviceEntriesAndTheSystemPalette) {
    HDC screen = GetDC(nullptr);
    // Pages are 32 bits a pixel: 2^32 taken modulo 32 in the exponent is 2^0.
    EXPECT_EQ(PalEntriesOnDevice(screen), 1);
    ReleaseDC(nullptr, screen);

    HPALETTE first = GetSystemPalette();
    HPALETTE second = GetSystemPalette();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    DeleteObject(first);
    DeleteObject(second);
}

// Blocks whose header promises more than the block holds are refused before anything reads it.
TEST(DibRefusals, BlocksShorterThanTheirHeaderSays) {
    std::vector<char> eightBit = infoDib(100, 100, 8);
    eightBit.resize(40 + 1024 + 100);  // the table, and far fewer rows than 100
    std::vector<char> tableCut = infoDib(4, 4, 8);
    tableCut.resize(40 + 512);
    std::vector<char> hugeColourCount = infoDib(4, 4, 24, 16000);
    hugeColourCount.resize(40 + 64);

    for (const std::vector<char>* bytes : {&eightBit, &tableCut, &hugeColourCount}) {
        OwnedDib dib(blockOf(*bytes));
        EXPECT_EQ(DIBToBitmap(dib.get(), nullptr), nullptr);
        EXPECT_EQ(ChangeDIBFormat(dib.get(), 24, BI_RGB), nullptr);
    }
    OwnedDib cut(blockOf(tableCut));
    EXPECT_EQ(CreateDIBPalette(cut.get()), nullptr);
}

// Captures and conversions, through real device bitmaps.
class DibConversions : public ::testing::Test {
protected:
    // A 32-bit device bitmap with a distinct colour in every pixel.
    static HBITMAP patternBitmap(int width, int height) {
        std::vector<std::uint32_t> pixels(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[std::size_t(y) * width + x] = patternPixel(x, y);
        return CreateBitmap(width, height, 1, 32, pixels.data());
    }
};

TEST_F(DibConversions, ACapturedPageBitmapBecomesA24BitDib) {
    HBITMAP bitmap = patternBitmap(7, 5);
    OwnedDib dib(BitmapToDIB(bitmap, nullptr));
    ASSERT_TRUE(dib);
    const BITMAPINFOHEADER header = headerOf(dib.get());
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biClrUsed, 0u);
    EXPECT_EQ(header.biWidth, 7);
    EXPECT_EQ(header.biHeight, 5);
    EXPECT_EQ(header.biSizeImage, 24u * 5);  // rows of 21 bytes padded to 24
    EXPECT_EQ(GlobalSize(dib.get()), 40u + 120u);
    // Bits right after the header, bottom row first, blue-green-red.
    const std::vector<char> bytes = bytesOf(dib.get());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(pixel24(bytes, 40, 24, 5 - 1 - y, x), patternPixel(x, y)) << x << "," << y;
    DeleteObject(bitmap);
}

TEST_F(DibConversions, ADibBecomesTheSameBitmapAgain) {
    HBITMAP original = patternBitmap(9, 4);
    OwnedDib dib(BitmapToDIB(original, nullptr));
    HBITMAP copy = DIBToBitmap(dib.get(), nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width(), 9);
    EXPECT_EQ(copy->height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(copy->row(y)[x], patternPixel(x, y)) << x << "," << y;
    DeleteObject(copy);
    DeleteObject(original);
}

TEST_F(DibConversions, AnIndexedDibPaintsItsTableColours) {
    std::vector<char> bytes = infoDib(2, 2, 8, 2);
    setQuad(bytes, 0, 0x11, 0x22, 0x33);
    setQuad(bytes, 1, 0xAA, 0xBB, 0xCC);
    bytes.resize(40 + 8 + 8);
    bytes[48] = 1;  // bottom row: 1, 0
    bytes[53] = 1;  // top row: 0, 1
    OwnedDib dib(blockOf(bytes));
    HPALETTE palette = CreateDIBPalette(dib.get());
    HBITMAP bitmap = DIBToBitmap(dib.get(), palette);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->row(0)[0], 0x112233u);
    EXPECT_EQ(bitmap->row(0)[1], 0xAABBCCu);
    EXPECT_EQ(bitmap->row(1)[0], 0xAABBCCu);
    EXPECT_EQ(bitmap->row(1)[1], 0x112233u);
    DeleteObject(bitmap);
    DeleteObject(palette);
}

TEST_F(DibConversions, FormatChangesAcceptOnlyTheListedPairs) {
    HBITMAP bitmap = patternBitmap(6, 3);
    OwnedDib eightBit(ChangeBitmapFormat(bitmap, 8, BI_RGB, nullptr));
    ASSERT_TRUE(eightBit);

    struct Case {
        unsigned short bitCount;
        unsigned long compression;
        WORD bitmapResult;  // ChangeBitmapFormat's bit count, 0 for null
        WORD dibResult;     // ChangeDIBFormat's on the 8-bit DIB, 0 for null
    };
    const Case cases[] = {
        {0, BI_RGB, 0, 8},    {0, BI_RLE8, 8, 8},  {0, BI_RLE4, 4, 0},  {1, BI_RGB, 1, 1},
        {1, BI_RLE8, 0, 0},   {4, BI_RGB, 4, 4},   {4, BI_RLE8, 0, 0},  {8, BI_RLE4, 0, 0},
        {24, BI_RGB, 24, 24}, {24, BI_RLE8, 0, 0}, {16, BI_RGB, 0, 0},  {32, BI_RGB, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bitCount << " bits, compression " << c.compression);
        OwnedDib fromBitmap(ChangeBitmapFormat(bitmap, c.bitCount, c.compression, nullptr));
        EXPECT_EQ(fromBitmap ? headerOf(fromBitmap.get()).biBitCount : 0, c.bitmapResult);
        OwnedDib fromDib(ChangeDIBFormat(eightBit.get(), c.bitCount, c.compression));
        EXPECT_EQ(fromDib ? headerOf(fromDib.get()).biBitCount : 0, c.dibResult);
        if (fromDib) {
            EXPECT_EQ(headerOf(fromDib.get()).biCompression, DWORD(c.compression));
        }
    }
    DeleteObject(bitmap);
}

TEST_F(DibConversions, ChangeDibFormatNeedsAColourTableAndLeavesItsInputAlone) {
    HBITMAP bitmap = patternBitmap(5, 5);
    OwnedDib wide(BitmapToDIB(bitmap, nullptr));
    EXPECT_FALSE(OwnedDib(ChangeDIBFormat(wide.get(), 8, BI_RGB)));

    OwnedDib eightBit(ChangeBitmapFormat(bitmap, 8, BI_RGB, nullptr));
    const std::vector<char> before = bytesOf(eightBit.get());
    OwnedDib converted(ChangeDIBFormat(eightBit.get(), 24, BI_RGB));
    ASSERT_TRUE(converted);
    EXPECT_EQ(bytesOf(eightBit.get()), before);
    EXPECT_EQ(GlobalSize(converted.get()), 40u + 16u * 5);
    DeleteObject(bitmap);
}

TEST_F(DibConversions, AllocRoomForDibSizesButDoesNotRead) {
    HBITMAP bitmap = patternBitmap(10, 10);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = 10;
    header.biHeight = 10;
    header.biPlanes = 1;
    header.biBitCount = 8;
    OwnedDib dib(AllocRoomForDIB(header, bitmap));
    ASSERT_TRUE(dib);
    EXPECT_EQ(GlobalSize(dib.get()), 40u + 1024u + 120u);
    EXPECT_EQ(headerOf(dib.get()).biSizeImage, 120u);
    const std::vector<char> bytes = bytesOf(dib.get());
    for (std::size_t i = 40 + 1024; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
    DeleteObject(bitmap);
}

TEST_F(DibConversions, NullHandlesGiveNull) {
    EXPECT_EQ(DIBToBitmap(nullptr, nullptr), nullptr);
    EXPECT_EQ(BitmapToDIB(nullptr, nullptr), nullptr);
    EXPECT_EQ(ChangeDIBFormat(nullptr, 24, BI_RGB), nullptr);
    EXPECT_EQ(ChangeBitmapFormat(nullptr, 24, BI_RGB, nullptr), nullptr);
}
