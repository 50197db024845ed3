// Every drawing call with arguments at the ends of the int range: coordinates and radii of
// INT_MIN and INT_MAX, pens 100000 pixels wide or with dash arrays of 16 huge entries, empty
// boxes, viewport origins that push logical coordinates past the int range. Each call must
// return promptly (its cost is bounded by the pixels it can change), crash nothing, and leave
// every pixel outside the clip region alone. Run under the sanitizers it also proves the
// arithmetic free of overflow.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"

using namespace platform;

namespace {

// The page is 800 by 600 pixels, which bounds the work any single call can do, whatever its
// coordinates.
constexpr int width = 800;
constexpr int height = 600;
// These short names keep the coordinate tables readable; every extreme case uses one or both.
constexpr int lo = INT_MIN;
constexpr int hi = INT_MAX;

// Pairs a readable name, used in failure messages and in the slowest-call report, with the drawing
// it performs on a prepared DC.
struct Call {
    const char* name;
    std::function<void(HDC)> draw;
};

// The table is a function-local static, so it is built once on first use and shared by every setup
// and pen.
const std::vector<Call>& calls() {
    static const std::vector<Call> all = {
        {"line across everything",
         [](HDC dc) { MoveToEx(dc, lo, lo, nullptr), LineTo(dc, hi, hi); }},
        {"line back across", [](HDC dc) { MoveToEx(dc, hi, lo, nullptr), LineTo(dc, lo, hi); }},
        {"shallow line", [](HDC dc) { MoveToEx(dc, lo, 0, nullptr), LineTo(dc, hi, 1); }},
        {"steep line", [](HDC dc) { MoveToEx(dc, 300, lo, nullptr), LineTo(dc, 301, hi); }},
        {"zero line", [](HDC dc) { MoveToEx(dc, 5, 5, nullptr), LineTo(dc, 5, 5); }},
        {"polyline",
         [](HDC dc) {
             const POINT p[] = {{lo, lo}, {hi, 300}, {0, hi}, {400, 300}, {lo, hi}, {hi, lo}};
             Polyline(dc, p, 6);
         }},
        {"polygon",
         [](HDC dc) {
             const POINT p[] = {{lo, 0}, {hi, lo}, {hi, hi}, {400, 300}, {lo, hi}};
             Polygon(dc, p, 5);
         }},
        {"polygon of one point",
         [](HDC dc) {
             const POINT p[] = {{hi, hi}, {hi, hi}, {hi, hi}};
             Polygon(dc, p, 3);
         }},
        {"rectangle", [](HDC dc) { Rectangle(dc, lo, lo, hi, hi); }},
        {"empty rectangle", [](HDC dc) { Rectangle(dc, 5, 5, 5, 900); }},
        {"ellipse", [](HDC dc) { Ellipse(dc, lo, lo, hi, hi); }},
        {"ellipse edge through the page",
         [](HDC dc) { Ellipse(dc, 3, -2000000000, hi, 2000000000); }},
        {"flat ellipse", [](HDC dc) { Ellipse(dc, lo, 300, hi, 301); }},
        {"arc", [](HDC dc) { Arc(dc, lo, lo, hi, hi, hi, lo, lo, hi); }},
        {"arc through the page",
         [](HDC dc) { Arc(dc, -2000000000, 10, 400, 2000000000, 400, lo, 400, hi); }},
        {"arc of equal radials", [](HDC dc) { Arc(dc, 0, lo, hi, hi, lo, lo, lo, lo); }},
        {"small arc", [](HDC dc) { Arc(dc, 395, 295, 406, 306, 420, 300, 400, 320); }},
        {"small ellipse", [](HDC dc) { Ellipse(dc, 395, 295, 406, 306); }},
        {"pie", [](HDC dc) { Pie(dc, lo, lo, hi, hi, hi, 0, 0, lo); }},
        {"pie past half a turn", [](HDC dc) { Pie(dc, lo, -7, hi, 600, 0, hi, hi, 1); }},
        {"fill rect",
         [](HDC dc) {
             // The rectangle spans the whole int range, and the brush is whichever one the loop
             // last selected.
             const RECT r{lo, lo, hi, hi};
             FillRect(dc, &r, static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)));
         }},
        {"flood fill", [](HDC dc) { FloodFill(dc, 400, 300, RGB(1, 2, 3)); }},
        {"flood fill far away", [](HDC dc) { FloodFill(dc, lo, hi, RGB(1, 2, 3)); }},
        {"pixels",
         [](HDC dc) {
             SetPixelV(dc, lo, hi, RGB(1, 2, 3));
             GetPixel(dc, hi, lo);
         }},
    };
    return all;
}

// Each case becomes a geometric user-style pen; dash entries of 0xFFFFFFFF are the largest DWORD,
// so summing a dash period can overflow 32 bits.
struct PenCase {
    const char* name;
    DWORD width;
    std::vector<DWORD> dashes;
};

const PenCase pens[] = {
    {"thin", 1, {16, 0}},
    {"thin dotted", 1, {0, 1}},
    {"thin huge dashes", 1, {0xFFFFFFFFu, 1, 2, 0xFFFFFFFFu}},
    {"sixteen huge entries", 1, std::vector<DWORD>(16, 0xFFFFFFFFu)},
    {"three dotted", 3, {3, 4}},
    {"100000 wide", 100000, {16, 0}},
    {"100000 wide, dotted", 100000, {0, 200000}},
    {"100000 wide, fine dashes", 100000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1}},
    {"widest", DWORD(INT_MAX), {16, 0}},
};

struct DcSetup {
    const char* name;
    bool clip;
    POINT origin;
};

// Two setups clip and two do not. Origins at the int extremes make logical plus origin overflow
// int for almost any coordinate.
const DcSetup setups[] = {
    {"plain", false, {0, 0}},
    {"clipped", true, {0, 0}},
    {"origin at the far corner", true, {hi, lo}},
    {"origin at the near corner", false, {lo, hi}},
};

// The test runs 4 setups times 9 pens times 24 calls, that is 864 timed draws on one DC and page.
TEST(GdiExtremes, EveryCallStaysBoundedAndInsideTheClip) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP page = CreateCompatibleBitmap(dc, width, height);
    SelectObject(dc, page);
    const std::uint8_t bits[16] = {0x1F, 0, 0x3E, 0, 0x7C, 0, 0xF8, 0,
                                   0xF1, 0, 0xE3, 0, 0xC7, 0, 0x8F, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    const HBRUSH brushes[] = {CreateSolidBrush(RGB(0, 0, 255)),
                              CreateHatchBrush(HS_DIAGCROSS, RGB(0, 255, 0)),
                              CreatePatternBrush(pattern)};
    // The pattern bitmap is deleted at once, so the test relies on the brush keeping its own copy
    // of the bits.
    DeleteObject(pattern);
    const RECT clip{100, 120, 700, 480};
    using Clock = std::chrono::steady_clock;
    auto slowest = Clock::duration::zero();
    std::string slowestCase;

    // The counter cycles the three brushes across successive draws and also picks the raster
    // operation. For the first draw it selects brushes[0] and becomes 1, giving XOR; the next
    // selects brushes[1] and becomes 2, giving copy.
    int brush = 0;
    for (const DcSetup& setup : setups) {
        for (const PenCase& p : pens) {
            const LOGBRUSH colour{BS_SOLID, RGB(255, 0, 0), 0};
            HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL,
                                    p.width, &colour, DWORD(p.dashes.size()), p.dashes.data());
            // ASSERT stops the whole test if a pen is refused, since every later draw would use a
            // stale pen.
            ASSERT_NE(pen, nullptr) << p.name;
            SelectObject(dc, pen);
            for (const Call& call : calls()) {
                // Start from black, with a marker colour outside the clip region.
                std::fill(page->pixels(), page->pixels() + width * height, 0u);
                SelectObject(dc, brushes[brush++ % 3]);
                SetViewportOrgEx(dc, setup.origin.x, setup.origin.y, nullptr);
                HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
                // The region is deleted straight after selection, relying on the DC keeping its
                // own copy; the unclipped setups pass null to clear any earlier clip.
                SelectClipRgn(dc, setup.clip ? region : nullptr);
                DeleteObject(region);
                SetROP2(dc, brush % 2 ? R2_XORPEN : R2_COPYPEN);

                // Only the draw itself is timed, not the page reset or the pixel scan.
                const auto start = Clock::now();
                call.draw(dc);
                const auto took = Clock::now() - start;
                if (took > slowest) {
                    slowest = took;
                    slowestCase = std::string(setup.name) + " / " + p.name + " / " + call.name;
                }
                // Unclipped setups are checked for time and for not crashing only; there is no
                // region whose outside must stay untouched.
                if (!setup.clip) continue;
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const bool inside =
                            x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                        // FAIL() returns from the test, so only the first stray pixel is reported.
                        if (!inside && page->row(y)[x] != 0u) {
                            FAIL() << setup.name << " / " << p.name << " / " << call.name
                                   << " painted " << x << "," << y;
                        }
                    }
                }
            }
            // The stock pen is selected before the pen is deleted, so the DC never holds a deleted
            // object.
            SelectObject(dc, GetStockObject(BLACK_PEN));
            DeleteObject(pen);
        }
    }
    // This is the single slowest draw over all combinations, not a total; its case name goes with
    // the failure.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count();
    // Optimised, the slowest call takes some tens of milliseconds, an unoptimised sanitizer build
    // a few hundred; a walk over the int range would take many seconds in either.
    EXPECT_LT(ms, 1500) << slowestCase;
    // The time is also recorded in the test report and printed, so builds can be compared even
    // when they pass.
    RecordProperty("slowest_ms", int(ms));
    std::printf("slowest call: %lld ms (%s)\n", static_cast<long long>(ms), slowestCase.c_str());

    // The DC is deleted before the page bitmap and brushes it still has selected.
    DeleteDC(dc);
    DeleteObject(page);
    for (HBRUSH b : brushes) DeleteObject(b);
}

}  // namespace
