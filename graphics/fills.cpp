// Fill styles and the user fill pattern. setfillstyle gives the active page alone a new brush;
// setfillpattern gives all four pages one. Pattern brushes are 8 by 8 one-bit bitmaps whose 0
// bits the platform paints in the page's text colour and 1 bits in its background colour; the
// fill primitives make the text colour the fill colour while they fill, so 0 bits are the
// pattern's foreground here.
#include <cstring>

#include "drawstate.h"

using namespace platform;

namespace {

// Rows of the built-in bitmap patterns, top to bottom, bit 7 leftmost, 1 = background.
constexpr std::uint8_t kSlash[8] = {0x1F, 0x3E, 0x7C, 0xF8, 0xF1, 0xE3, 0xC7, 0x8F};
constexpr std::uint8_t kBackslash[8] = {0xF8, 0x7C, 0x3E, 0x1F, 0x8F, 0xC7, 0xE3, 0xF1};
constexpr std::uint8_t kInterleave[8] = {0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC};
constexpr std::uint8_t kWideDot[8] = {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF};
constexpr std::uint8_t kCloseDot[8] = {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF};

// An 8 by 8 monochrome bitmap; the platform's rows are word-aligned, so each row is its pixel
// byte followed by a filler byte.
HBITMAP patternBitmap(const std::uint8_t rows[8], std::uint8_t filler) {
    std::uint8_t bits[16];
    for (int row = 0; row < 8; ++row) {
        bits[2 * row] = rows[row];
        bits[2 * row + 1] = filler;
    }
    return CreateBitmap(8, 8, 1, 1, bits);
}

HBRUSH patternBrush(const std::uint8_t rows[8]) {
    HBITMAP bitmap = patternBitmap(rows, 0xFF);
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);  // the brush keeps its own copy
    return brush;
}

HBRUSH brushFor(int style, COLORREF color, COLORREF background) {
    switch (style) {
        case EMPTY_FILL:
            return CreateSolidBrush(background);
        case SOLID_FILL:
            return CreateSolidBrush(color);
        case LINE_FILL:
            return CreateHatchBrush(HS_HORIZONTAL, color);
        case LTSLASH_FILL:
            return CreateHatchBrush(HS_BDIAGONAL, color);
        case SLASH_FILL:
            return patternBrush(kSlash);
        case BKSLASH_FILL:
            return patternBrush(kBackslash);
        case LTBKSLASH_FILL:
            return CreateHatchBrush(HS_FDIAGONAL, color);
        case HATCH_FILL:
            return CreateHatchBrush(HS_CROSS, color);
        case XHATCH_FILL:
            return CreateHatchBrush(HS_DIAGCROSS, color);
        case INTERLEAVE_FILL:
            return patternBrush(kInterleave);
        case WIDE_DOT_FILL:
            return patternBrush(kWideDot);
        default:
            return patternBrush(kCloseDot);  // CLOSE_DOT_FILL, the last one
    }
}

}  // namespace

void setfillstyle(int pattern, int color) {
    ActivePage page;
    if (!page) return;
    WindowData* data = page.data;
    const COLORREF rgb = converttorgb(color);
    if (static_cast<unsigned>(pattern) > USER_FILL) {
        data->errorCode = grError;
        return;
    }
    // A user pattern is installed by setfillpattern alone.
    if (pattern == USER_FILL) return;
    HBRUSH brush = brushFor(pattern, rgb, converttorgb(data->bkColor));
    data->fillSettings = fillsettingstype{pattern, color};
    if (brush) DeleteObject(SelectObject(page.dc, brush));
}

void setfillpattern(const char* upattern, int color) {
    if (!upattern) return;  // A null pattern changes nothing: there are no bytes to read.
    WindowData* data = BGI__GetWindowDataPtr();
    std::memcpy(data->fillPattern, upattern, sizeof data->fillPattern);
    std::uint8_t rows[8];
    for (int row = 0; row < 8; ++row) rows[row] = std::uint8_t(~upattern[row]);
    data->fillSettings = fillsettingstype{USER_FILL, color};
    HBITMAP bitmap = patternBitmap(rows, 0x00);
    {
        ActivePage page;
        if (page) {
            for (HDC dc : data->pageDC) {
                if (HBRUSH brush = CreatePatternBrush(bitmap))
                    DeleteObject(SelectObject(dc, brush));
            }
        }
    }
    DeleteObject(bitmap);
}

void getfillsettings(fillsettingstype* fillinfo) {
    if (!fillinfo) return;  // A null pointer gets nothing: there is nowhere to write.
    *fillinfo = BGI__GetWindowDataPtr()->fillSettings;
}

// Before the first setfillpattern the pattern reads as eight zero bytes: the record starts zeroed
// and the defaults leave the pattern alone.
void getfillpattern(char* pattern) {
    if (!pattern) return;  // A null pointer gets nothing: there is nowhere to write.
    std::memcpy(pattern, BGI__GetWindowDataPtr()->fillPattern, 8);
}
