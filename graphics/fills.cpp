// Fill styles and the user fill pattern. setfillstyle gives the active page alone a new brush;
// setfillpattern gives all four pages one. A page's own brush is changed in place, so asking for
// brushes makes none once every page has one. Pattern brushes are 8 by 8 one-bit bitmaps whose 0
// bits the platform paints in the page's text colour and 1 bits in its background colour; the
// fill primitives make the text colour the fill colour while they fill, so 0 bits are the
// pattern's foreground here.
#include <algorithm>
#include <cstring>
#include <iterator>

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

// A built-in pattern's bitmap, made on first use and kept for the life of the process: brushes
// copy the pattern from it, so a style asked for again makes nothing.
template <const std::uint8_t* rows>
std::uintptr_t keptPattern() {
    static const HBITMAP bitmap = patternBitmap(rows, 0xFF);
    return reinterpret_cast<std::uintptr_t>(bitmap);
}

LOGBRUSH brushFor(int style, COLORREF color, COLORREF background) {
    switch (style) {
        case EMPTY_FILL:
            return {BS_SOLID, background, 0};
        case SOLID_FILL:
            return {BS_SOLID, color, 0};
        case LINE_FILL:
            return {BS_HATCHED, color, HS_HORIZONTAL};
        case LTSLASH_FILL:
            return {BS_HATCHED, color, HS_BDIAGONAL};
        case SLASH_FILL:
            return {BS_PATTERN, 0, keptPattern<kSlash>()};
        case BKSLASH_FILL:
            return {BS_PATTERN, 0, keptPattern<kBackslash>()};
        case LTBKSLASH_FILL:
            return {BS_HATCHED, color, HS_FDIAGONAL};
        case HATCH_FILL:
            return {BS_HATCHED, color, HS_CROSS};
        case XHATCH_FILL:
            return {BS_HATCHED, color, HS_DIAGCROSS};
        case INTERLEAVE_FILL:
            return {BS_PATTERN, 0, keptPattern<kInterleave>()};
        case WIDE_DOT_FILL:
            return {BS_PATTERN, 0, keptPattern<kWideDot>()};
        default:
            return {BS_PATTERN, 0, keptPattern<kCloseDot>()};  // CLOSE_DOT_FILL, the last one
    }
}

// Gives a page the brush `how` describes: its own brush changed in place, or a new one in place
// of a stock brush. False when the platform could not make it; the page keeps its brush.
bool giveBrush(HDC dc, const LOGBRUSH& how) {
    if (RemakeBrush(static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)), &how)) return true;
    HBRUSH brush = CreateBrushIndirect(&how);
    if (brush) DeleteObject(SelectObject(dc, brush));
    return brush != nullptr;
}

}  // namespace

// The brush in force on the active page asked for again changes nothing.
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
    data->fillSettings = fillsettingstype{pattern, color};
    const LOGBRUSH how = brushFor(pattern, rgb, converttorgb(data->bkColor));
    const BrushMade wanted{true, pattern, how.lbStyle == BS_PATTERN ? 0 : how.lbColor,
                           pattern == EMPTY_FILL ? how.lbColor : 0};
    BrushMade& held = data->pageBrush[data->drawPage];
    if (held == wanted) return;
    held = giveBrush(page.dc, how) ? wanted : BrushMade{};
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
        const ActivePage page(*data);
        if (page && bitmap) {
            const LOGBRUSH how{BS_PATTERN, 0, reinterpret_cast<std::uintptr_t>(bitmap)};
            for (HDC dc : data->pageDC) giveBrush(dc, how);
            std::fill(std::begin(data->pageBrush), std::end(data->pageBrush), BrushMade{});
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
