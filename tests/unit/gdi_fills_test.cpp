// Brushes and flood fill: hatch lines and their gaps in the background colour (opaque) or left
// alone (transparent), pattern brushes in the text and background colours, tiles aligned to the
// page whatever the viewport, and flood fills that stop at the border colour.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/objects.h"
#include "raster_page.h"

using namespace platform;

namespace {

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);
constexpr COLORREF green = RGB(0, 255, 0);
constexpr std::uint32_t redPixel = 0xFF0000;
constexpr std::uint32_t bluePixel = 0x0000FF;
constexpr std::uint32_t greenPixel = 0x00FF00;

class Page : public raster_test::RasterPage {
public:
    using RasterPage::RasterPage;

    void clear(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        const RECT all{0, 0, width(), height()};
        POINT origin;
        SetViewportOrgEx(dc, 0, 0, &origin);
        FillRect(dc, &all, brush);
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        DeleteObject(brush);
    }
};

// The hatches as 8 rows, bit 7 leftmost, 1 on a line.
struct Hatch {
    int style;
    std::uint8_t rows[8];
} const hatches[] = {
    {HS_HORIZONTAL, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
    {HS_VERTICAL, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HS_FDIAGONAL, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {HS_BDIAGONAL, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    {HS_CROSS, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HS_DIAGCROSS, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
};

bool bit(const std::uint8_t (&rows)[8], int x, int y) {
    return rows[y & 7] & (0x80 >> (x & 7));
}

// Long solid fills (whole rows lying end to end, or one long row) are written in a different
// way from short ones: each fills exactly its rectangle, whatever its length and alignment.
TEST(GdiFills, LongSolidFillsCoverTheirRectangleExactly) {
    struct Case {
        int width, height;
        RECT area;
    } const cases[] = {
        {4095, 3, {0, 1, 4095, 2}},    // one whole row just short of the long way
        {4096, 3, {0, 1, 4096, 2}},    // one whole row just long enough
        {101, 90, {0, 3, 101, 44}},    // 41 whole rows: 4141 pixels end to end
        {333, 200, {0, 7, 333, 199}},  // 192 whole rows
        {5001, 2, {1, 1, 5000, 2}},    // one long row, not starting on a boundary
        {5003, 4, {3, 1, 4998, 3}},    // two long rows with pixels kept on both sides
    };
    for (const Case& c : cases) {
        Page page(c.width, c.height);
        page.fill(bluePixel);
        HBRUSH brush = CreateSolidBrush(red);
        FillRect(page.dc, &c.area, brush);
        DeleteObject(brush);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const bool inside =
                    x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
                wrong += page.at(x, y) != (inside ? redPixel : bluePixel);
            }
        EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
    }
}

TEST(GdiFills, HatchGapsTakeTheBackgroundColourOnlyWhenOpaque) {
    for (const Hatch& hatch : hatches) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            Page page(24, 24);
            page.clear(green);
            SetBkColor(page.dc, blue);
            SetBkMode(page.dc, mode);
            HBRUSH brush = CreateHatchBrush(hatch.style, red);
            const RECT rect{2, 3, 21, 22};
            FillRect(page.dc, &rect, brush);
            DeleteObject(brush);
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const bool inside = x >= 2 && x < 21 && y >= 3 && y < 22;
                    const std::uint32_t gap = mode == OPAQUE ? bluePixel : greenPixel;
                    const std::uint32_t expected = !inside                 ? greenPixel
                                                   : bit(hatch.rows, x, y) ? redPixel
                                                                           : gap;
                    ASSERT_EQ(page.at(x, y), expected)
                        << "hatch " << hatch.style << " mode " << mode << " at " << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(CreateHatchBrush(6, red), nullptr);
}

// A pattern bitmap's rows are two bytes, the second filler; the brush keeps its own copy, paints
// 0 bits in the text colour and 1 bits in the background colour, aligned to the page's origin.
TEST(GdiFills, PatternBrushUsesTextAndBackgroundColours) {
    const std::uint8_t slash[8] = {0x1F, 0x3E, 0x7C, 0xF8, 0xF1, 0xE3, 0xC7, 0x8F};
    for (std::uint8_t filler : {std::uint8_t(0x00), std::uint8_t(0xFF)}) {
        std::uint8_t bits[16];
        for (int row = 0; row < 8; ++row) {
            bits[2 * row] = slash[row];
            bits[2 * row + 1] = filler;
        }
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
        ASSERT_NE(pattern, nullptr);
        HBRUSH brush = CreatePatternBrush(pattern);
        ASSERT_NE(brush, nullptr);
        EXPECT_TRUE(DeleteObject(pattern));

        Page page(32, 32);
        SetTextColor(page.dc, red);
        SetBkColor(page.dc, blue);
        SetBkMode(page.dc, TRANSPARENT);  // plays no part for pattern brushes
        SetViewportOrgEx(page.dc, 3, 5, nullptr);
        const RECT rect{-3, -5, 29, 27};  // the whole page
        FillRect(page.dc, &rect, brush);
        DeleteObject(brush);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(page.at(x, y), bit(slash, x, y) ? bluePixel : redPixel)
                    << "filler " << int(filler) << " at " << x << "," << y;
            }
        }
    }
}

// Every brush kind through every filled shape: exclusive-or twice restores the page.
TEST(GdiFills, ExclusiveOrFillsRestoreWhenRepeated) {
    const std::uint8_t bits[16] = {0x33, 0, 0xCC, 0, 0x33, 0, 0xCC, 0,
                                   0x33, 0, 0xCC, 0, 0x33, 0, 0xCC, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    const std::vector<HBRUSH> brushes = {CreateSolidBrush(red), CreateHatchBrush(HS_CROSS, blue),
                                         CreatePatternBrush(pattern)};
    DeleteObject(pattern);
    const POINT star[] = {{32, 2}, {50, 58}, {3, 22}, {61, 22}, {14, 58}};
    for (HBRUSH brush : brushes) {
        Page page(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) page.bitmap->row(y)[x] = std::uint32_t(x * 4111 + y * 97);
        const std::vector<std::uint32_t> before(page.bitmap->pixels(),
                                                page.bitmap->pixels() + 64 * 64);
        SelectObject(page.dc, brush);
        SelectObject(page.dc, GetStockObject(NULL_PEN));
        SetROP2(page.dc, R2_XORPEN);
        SetTextColor(page.dc, green);
        const RECT rect{5, 7, 40, 33};
        for (int pass = 0; pass < 2; ++pass) {
            FillRect(page.dc, &rect, brush);
            Ellipse(page.dc, 10, 12, 58, 50);
            Polygon(page.dc, star, 5);
            Pie(page.dc, 0, 0, 64, 64, 64, 32, 32, 64);
            Rectangle(page.dc, 20, 20, 30, 60);
            const std::vector<std::uint32_t> after(page.bitmap->pixels(),
                                                   page.bitmap->pixels() + 64 * 64);
            EXPECT_EQ(after == before, pass == 1);
        }
        SelectObject(page.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush);
    }
}

// A closed outline of the border colour with a notch: the fill covers its inside, round the
// turns of a U, and stops there.
TEST(GdiFills, FloodFillStopsAtTheBorderColour) {
    Page page(40, 40);
    const LOGBRUSH penColour{BS_SOLID, red, 0};
    const DWORD solid[2] = {16, 0};
    page.select(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 1,
                             &penColour, 2, solid));
    // A U: the inside runs down the left arm, along the bottom and up the right arm.
    const POINT u[] = {{5, 5},  {15, 5},  {15, 25}, {25, 25}, {25, 5},
                       {35, 5}, {35, 35}, {5, 35},  {5, 5}};
    Polyline(page.dc, u, 9);
    page.select(CreateSolidBrush(blue));

    EXPECT_FALSE(FloodFill(page.dc, 5, 20, red));  // on the border: nothing
    EXPECT_EQ(page.count(bluePixel), 0);
    EXPECT_TRUE(FloodFill(page.dc, 10, 10, red));
    EXPECT_EQ(page.at(10, 30), bluePixel);
    EXPECT_EQ(page.at(30, 8), bluePixel);  // up the far arm
    EXPECT_EQ(page.at(20, 15), 0u);        // the notch is outside
    EXPECT_EQ(page.at(2, 2), 0u);
    // Inside: (6..34) x (6..34) less the notch (15..25) x (5..25) with its walls.
    EXPECT_EQ(page.count(bluePixel), 29 * 29 - 11 * 20);

    // A brush of the border colour itself cannot confuse the fill.
    Page same(40, 40);
    same.select(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 1,
                             &penColour, 2, solid));
    Polyline(same.dc, u, 9);
    same.select(CreateHatchBrush(HS_DIAGCROSS, red));
    SetBkColor(same.dc, green);
    FloodFill(same.dc, 10, 10, red);
    EXPECT_EQ(same.count(greenPixel) + same.count(redPixel) - page.count(redPixel),
              29 * 29 - 11 * 20);
}

TEST(GdiFills, FloodFillKeepsInsideTheClipRegion) {
    Page page(40, 40);
    page.select(CreateSolidBrush(blue));
    HRGN region = CreateRectRgn(10, 10, 30, 20);
    SelectClipRgn(page.dc, region);
    DeleteObject(region);
    EXPECT_FALSE(FloodFill(page.dc, 5, 5, red));  // outside the clip region
    EXPECT_TRUE(FloodFill(page.dc, 12, 12, red));
    EXPECT_EQ(page.count(bluePixel), 20 * 10);
    EXPECT_EQ(page.at(10, 10), bluePixel);
    EXPECT_EQ(page.at(30, 20), 0u);
}

}  // namespace
