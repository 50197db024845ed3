// Device-context state, clipping, single pixels and raw bitmap bits: setters hand back what they
// replace and refuse what the layer cannot draw, the clip region is a copy in device
// coordinates, and bitmaps describe and move their pixels in the layout the image buffers use.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/objects.h"
#include "raster_page.h"

using namespace platform;

namespace {

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);

using Page = raster_test::RasterPage;

// The defaults show here as black text, a white background, OPAQUE mode and R2_COPYPEN. Mode
// values 3 and 2 are refused with 0, and the following Get calls confirm that the earlier setting
// is kept.
TEST(GdiState, SettersReturnWhatTheyReplaceAndRefuseUnknownModes) {
    Page page(4, 4);
    EXPECT_EQ(SetTextColor(page.dc, red), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(page.dc), red);
    EXPECT_EQ(SetBkColor(page.dc, blue), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(page.dc), blue);
    EXPECT_EQ(SetBkMode(page.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(page.dc, 3), 0);
    EXPECT_EQ(GetBkMode(page.dc), TRANSPARENT);
    EXPECT_EQ(SetROP2(page.dc, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(SetROP2(page.dc, 2), 0);
    EXPECT_EQ(GetROP2(page.dc), R2_XORPEN);

    // Starting from -1 proves that MoveToEx wrote the old position (0, 0). The new position (7,
    // -3) is kept even though it lies off the 4×4 page.
    POINT previous{-1, -1};
    EXPECT_TRUE(MoveToEx(page.dc, 7, -3, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    POINT now;
    EXPECT_TRUE(GetCurrentPositionEx(page.dc, &now));
    EXPECT_EQ(now.x, 7);
    EXPECT_EQ(now.y, -3);

    // With a null device context, the colour setter returns CLR_INVALID and the position calls
    // return false.
    EXPECT_EQ(SetTextColor(nullptr, red), CLR_INVALID);
    EXPECT_FALSE(MoveToEx(nullptr, 0, 0, nullptr));
    EXPECT_FALSE(LineTo(nullptr, 1, 1));
}

TEST(GdiState, CurrentObjectsAndTheDefaultPalette) {
    Page page(4, 4);
    HBRUSH brush = CreateSolidBrush(red);
    SelectObject(page.dc, brush);
    EXPECT_EQ(GetCurrentObject(page.dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(page.dc, OBJ_BITMAP), page.bitmap);
    // A brush cannot be deleted while a device context has it selected. Selecting a stock brush in
    // its place releases it, and the second delete succeeds.
    EXPECT_FALSE(DeleteObject(brush));  // still selected
    SelectObject(page.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));

    HGDIOBJ palette = GetStockObject(DEFAULT_PALETTE);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetCurrentObject(page.dc, OBJ_PAL), palette);
    EXPECT_FALSE(DeleteObject(palette));
}

// A viewport at (100, 50) clipping to (100, 50, 300, 200): logical (0, 0) is window pixel
// (100, 50); window pixel (299, 199) can still be drawn and (300, 200) cannot.
TEST(GdiState, ClipRegionIsACopyInDeviceCoordinates) {
    Page page(320, 240);
    // The region's corners are given reversed and come back ordered. It is deleted right after
    // selection because the context keeps its own copy.
    HRGN region = CreateRectRgn(300, 200, 100, 50);  // corners in either order
    EXPECT_EQ(SelectClipRgn(page.dc, region), SIMPLEREGION);
    DeleteObject(region);
    SetViewportOrgEx(page.dc, 100, 50, nullptr);

    // The viewport shifts logical coordinates by (100, 50). Logical (199, 149) lands on device
    // (299, 199), the last pixel inside the clip. Logical (200, 150) lands on (300, 200), and (-1,
    // 0) lands on (99, 50), both outside it.
    EXPECT_TRUE(SetPixelV(page.dc, 0, 0, red));
    EXPECT_EQ(page.bitmap->row(50)[100], 0xFF0000u);
    EXPECT_TRUE(SetPixelV(page.dc, 199, 149, red));
    EXPECT_FALSE(SetPixelV(page.dc, 200, 150, red));
    EXPECT_FALSE(SetPixelV(page.dc, -1, 0, red));
    EXPECT_EQ(GetPixel(page.dc, 199, 149), red);
    // GetPixel follows the clip too: logical (200, 149) maps to device (300, 199), just past the
    // clip's right edge.
    EXPECT_EQ(GetPixel(page.dc, 200, 149), CLR_INVALID);
    EXPECT_EQ(GetPixel(page.dc, -100, -50), CLR_INVALID);

    HRGN copy = CreateRectRgn(0, 0, 5, 5);
    // The clip comes back in device coordinates, overwriting the region's own (0, 0, 5, 5).
    EXPECT_EQ(GetClipRgn(page.dc, copy), 1);
    EXPECT_EQ(copy->rect.left, 100);
    EXPECT_EQ(copy->rect.top, 50);
    EXPECT_EQ(copy->rect.right, 300);
    EXPECT_EQ(copy->rect.bottom, 200);

    // Without clipping: the whole bitmap, nothing beyond it.
    SelectClipRgn(page.dc, nullptr);
    // With no clip, logical (-100, -50) maps to device (0, 0) and can be drawn. Logical (220, 0)
    // maps to device x 320, one past the 320-pixel width.
    EXPECT_EQ(GetClipRgn(page.dc, copy), 0);
    EXPECT_TRUE(SetPixelV(page.dc, -100, -50, blue));
    EXPECT_EQ(GetPixel(page.dc, -100, -50), blue);
    EXPECT_EQ(GetPixel(page.dc, 220, 0), CLR_INVALID);
    EXPECT_FALSE(SetPixelV(page.dc, 220, 190, blue));

    HRGN empty = CreateRectRgn(10, 10, 10, 20);
    // A zero-width region selects as NULLREGION and blocks every pixel.
    EXPECT_EQ(SelectClipRgn(page.dc, empty), NULLREGION);
    EXPECT_FALSE(SetPixelV(page.dc, 0, 0, red));
    DeleteObject(empty);
    DeleteObject(copy);
}

TEST(GdiState, BitmapDescriptionMatchesTheImageHeader) {
    struct Case {
        int width, height;
        UINT bits;
        LONG rowBytes;
    } cases[] = {{10, 10, 32, 40}, {1, 3, 32, 4}, {8, 8, 1, 2}, {17, 2, 1, 4}, {0, 0, 32, 0}};
    for (const Case& c : cases) {
        HBITMAP bitmap = CreateBitmap(c.width, c.height, 1, c.bits, nullptr);
        ASSERT_NE(bitmap, nullptr);
        BITMAP description;
        // A 24-byte request fills the description; 23 bytes is too short and returns 0.
        EXPECT_EQ(GetObjectA(bitmap, 24, &description), 24);
        EXPECT_EQ(description.bmType, 0);
        EXPECT_EQ(description.bmWidth, c.width);
        EXPECT_EQ(description.bmHeight, c.height);
        EXPECT_EQ(description.bmWidthBytes, c.rowBytes);
        EXPECT_EQ(description.bmPlanes, 1);
        EXPECT_EQ(description.bmBitsPixel, c.bits);
        EXPECT_EQ(description.bmBits, 0u);
        EXPECT_EQ(GetObjectA(bitmap, 23, &description), 0);
        DeleteObject(bitmap);
    }
    // Only the 32-bit and 1-bit formats with one plane are created; 24 bits or two planes give
    // nullptr.
    EXPECT_EQ(CreateBitmap(4, 4, 1, 24, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), nullptr);
    HBRUSH brush = CreateSolidBrush(red);
    BITMAP description;
    EXPECT_EQ(GetObjectA(brush, 24, &description), 0);
    DeleteObject(brush);
}

TEST(GdiState, BitmapBitsMoveRowsInPageOrder) {
    Page page(3, 2);
    SetPixelV(page.dc, 0, 0, RGB(1, 2, 3));
    SetPixelV(page.dc, 2, 1, RGB(250, 251, 252));
    // Filling with 0xEE shows which bytes the call wrote. Each pixel is stored as blue, green,
    // red, then a zero byte, so RGB(1, 2, 3) reads 3, 2, 1, 0. Pixel (2, 1) occupies bytes 20 to
    // 23.
    std::vector<BYTE> bits(24, 0xEE);
    EXPECT_EQ(GetBitmapBits(page.bitmap, 24, bits.data()), 24);
    EXPECT_EQ((std::vector<BYTE>(bits.begin(), bits.begin() + 4)), (std::vector<BYTE>{3, 2, 1, 0}));
    EXPECT_EQ((std::vector<BYTE>(bits.begin() + 20, bits.end())),
              (std::vector<BYTE>{252, 251, 250, 0}));

    // Writing back: the unused byte is dropped, a short count stops early.
    std::vector<BYTE> in(24, 0);
    // Bytes 4 to 7 are pixel (1, 0). Its 0xFF fourth byte is dropped, giving 0x1E140A. Byte 12 is
    // pixel (0, 1), past the 12-byte count, so that pixel stays black.
    in[4] = 10, in[5] = 20, in[6] = 30, in[7] = 0xFF;
    in[12] = 99;
    EXPECT_EQ(SetBitmapBits(page.bitmap, 12, in.data()), 12);
    EXPECT_EQ(GetPixel(page.dc, 1, 0), RGB(30, 20, 10));
    EXPECT_EQ(page.bitmap->row(0)[1], 0x1E140Au);
    EXPECT_EQ(GetPixel(page.dc, 0, 1), RGB(0, 0, 0));
    // A count larger than the bitmap copies only its 24 bytes.
    EXPECT_EQ(GetBitmapBits(page.bitmap, 1000, bits.data()), 24);

    // One bit a pixel: bit 7 leftmost, rows padded to two bytes.
    const BYTE mono[4] = {0xA5, 0x80, 0x01, 0x00};
    HBITMAP bitmap = CreateBitmap(9, 2, 1, 1, mono);
    BYTE back[4] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, 4, back), 4);
    EXPECT_EQ(std::memcmp(back, mono, 4), 0);
    // Set bits read as white 0xFFFFFF and clear bits as 0, and the bytes read back unchanged,
    // padding included.
    EXPECT_EQ(bitmap->row(0)[0], 0xFFFFFFu);
    EXPECT_EQ(bitmap->row(0)[1], 0u);
    EXPECT_EQ(bitmap->row(0)[8], 0xFFFFFFu);
    EXPECT_EQ(bitmap->row(1)[7], 0xFFFFFFu);
    DeleteObject(bitmap);
}

}  // namespace
