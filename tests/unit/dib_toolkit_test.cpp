// The DIB toolkit: the measures of a block, and a captured page bitmap turned into a DIB block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dib_blocks.h"
#include "dibutil.h"
#include "platform/gdi/objects.h"

using namespace platform;
using namespace dib_test;

// Each case gives the colour count and the colour-table size in bytes. Info-header tables take 4
// bytes a colour and core-header tables 3, so 8 bits gives 256 × 4 = 1024 against 256 × 3 = 768. A
// nonzero biClrUsed sets the count: 70000 keeps its low 16 bits, 70000 − 65536 = 4464, and 4464 ×
// 4 = 17856. Sixteen bits and more have no table.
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
    // The bits start after the header (40 bytes for an info header, 12 for a core header) and
    // after the colour table. A 24-bit image has no table, so its bits follow the header at once.
    EXPECT_EQ(FindDIBBits(info.data()), info.data() + 40 + 1024);
    std::vector<char> core = coreDib(4, 4, 8);
    EXPECT_EQ(FindDIBBits(core.data()), core.data() + 12 + 768);
    std::vector<char> wide = infoDib(4, 4, 24);
    EXPECT_EQ(FindDIBBits(wide.data()), wide.data() + 40);
}

TEST(DibMeasures, TotalBytesCountHeaderTableAndRows) {
    // Rows are padded to 4 bytes. 100 pixels × 3 = 300 bytes, already aligned, and × 50 = 15000.
    // Ten 8-bit pixels make 10 bytes, padded to 12, and × 10 rows = 120. A negative (top-down)
    // height counts by its size. The RLE case counts its last argument, 6, as the image bytes
    // rather than rows times height.
    EXPECT_EQ(DIBTotalBytes(infoDib(100, 50, 24).data()), 40u + 15000u);
    EXPECT_EQ(DIBTotalBytes(infoDib(10, -10, 8).data()), 40u + 1024u + 120u);
    EXPECT_EQ(DIBTotalBytes(coreDib(10, 10, 8).data()), 12u + 768u + 120u);
    std::vector<char> rle = infoDib(10, 10, 8, 0, BI_RLE8, 6);
    EXPECT_EQ(DIBTotalBytes(rle.data()), 40u + 1024u + 6u);
    // A size that cannot be held, or a negative width, gives no value instead of a wrapped count.
    EXPECT_EQ(DIBTotalBytes(infoDib(0x7FFFFFFF, 0x7FFFFFFF, 24).data()), std::nullopt);
    EXPECT_EQ(DIBTotalBytes(infoDib(-5, 10, 24).data()), std::nullopt);
}

// Captures, through real device bitmaps.
class DibCaptures : public ::testing::Test {
protected:
    // A 32-bit device bitmap with a distinct colour in every pixel.
    static HBITMAP patternBitmap(int width, int height) {
        // The product is taken in size_t, so width times height is not formed in int.
        std::vector<std::uint32_t> pixels(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[std::size_t(y) * width + x] = patternPixel(x, y);
        // The bitmap has one plane of 32 bits a pixel, filled row by row from `pixels` starting at
        // the top row.
        return CreateBitmap(width, height, 1, 32, pixels.data());
    }
};

TEST_F(DibCaptures, ACapturedPageBitmapBecomesA24BitDib) {
    HBITMAP bitmap = patternBitmap(7, 5);
    // ASSERT stops the test here on a null result, so the header and bytes are never read from a
    // missing DIB.
    OwnedDib dib(BitmapToDIB(bitmap, nullptr));
    ASSERT_TRUE(dib);
    const BITMAPINFOHEADER header = headerOf(dib.get());
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biClrUsed, 0u);
    EXPECT_EQ(header.biWidth, 7);
    EXPECT_EQ(header.biHeight, 5);
    EXPECT_EQ(header.biSizeImage, 24u * 5);  // rows of 21 bytes padded to 24
    // The block holds only the 40-byte header and 5 rows of 24 bytes, since a 24-bit DIB carries
    // no colour table.
    EXPECT_EQ(GlobalSize(dib.get()), 40u + 120u);
    // Bits right after the header, bottom row first, blue-green-red.
    const std::vector<char> bytes = bytesOf(dib.get());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(pixel24(bytes, 40, 24, 5 - 1 - y, x), patternPixel(x, y)) << x << "," << y;
    DeleteObject(bitmap);
}

TEST_F(DibCaptures, ANullBitmapGivesNull) {
    EXPECT_EQ(BitmapToDIB(nullptr, nullptr), nullptr);
}
