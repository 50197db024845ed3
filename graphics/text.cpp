// Fonts and text output for the current window. The eleven font numbers become platform fonts
// through fixed tables of faces, pitch-and-family values, weights and cell sizes; the justification
// values become the pages' text-alignment flags. Font and alignment are always set in all four
// pages at once, so a change of active page changes nothing about text.
//
// Relies on the drawing frame of windowdata.h and on the platform's font calls. Guarantees that
// no setting, however far out of range, reads outside a table or overflows on its way to the
// platform, and that the pages' alignment matches textAlignMode whenever the drawing lock is free.
#include <array>
#include <cstring>

#include "drawstate.h"
#include "platform/font/font_object.h"

using namespace platform;

namespace {

constexpr int kFonts = 11;
constexpr int kSizes = 11;
constexpr int kJustifications = 3;
// The platform's font angles are in tenths of a degree.
constexpr int kQuarterTurn = 900;
constexpr int kWholeTurn = 4 * kQuarterTurn;

// Tables laid out as tables; the formatter would put one entry on each line.
// clang-format off
const char* const font_name[kFonts] = {
    "Console",         "Times New Roman", "Small Fonts", "MS Sans Serif",
    "Arial",           "Script",          "Times New Roman", "Script",
    "Courier New",     "Times New Roman", "Courier New Bold",
};

constexpr DWORD font_family[kFonts] = {
    FIXED_PITCH | FF_DONTCARE, VARIABLE_PITCH | FF_ROMAN,  VARIABLE_PITCH | FF_MODERN,
    VARIABLE_PITCH,            VARIABLE_PITCH | FF_SWISS,  VARIABLE_PITCH | FF_SCRIPT,
    VARIABLE_PITCH,            VARIABLE_PITCH | FF_SCRIPT, VARIABLE_PITCH,
    VARIABLE_PITCH,            VARIABLE_PITCH,
};

constexpr int font_weight[kFonts] = {FW_BOLD,   FW_NORMAL, FW_NORMAL, FW_NORMAL,
                                     FW_NORMAL, FW_NORMAL, FW_NORMAL, FW_NORMAL,
                                     FW_NORMAL, FW_NORMAL, FW_BOLD};

// Average character width and character cell height, in pixels, for sizes 0..10. Size 0 asks
// the platform for its default size; the user size scales size 4 instead (size 0 for font 0).
struct CellSize {
    int width;
    int height;
};
using SizeRow = std::array<CellSize, kSizes>;

constexpr SizeRow kDefaultSizes{{{0, 0}, {8, 8}, {16, 16}, {24, 24}, {32, 32}, {40, 40},
                                 {48, 48}, {56, 56}, {64, 64}, {72, 72}, {80, 80}}};
constexpr SizeRow kRomanSizes{{{0, 0}, {13, 18}, {14, 20}, {16, 23}, {22, 31}, {29, 41},
                               {36, 51}, {44, 62}, {55, 77}, {66, 93}, {88, 124}}};
constexpr SizeRow kSmallSizes{{{0, 0}, {3, 5}, {4, 6}, {4, 6}, {6, 9}, {8, 12}, {10, 15},
                               {12, 18}, {15, 22}, {18, 27}, {24, 36}}};
constexpr SizeRow kPlainSizes{{{0, 0}, {11, 19}, {12, 21}, {14, 24}, {19, 32}, {25, 42},
                               {31, 53}, {38, 64}, {47, 80}, {57, 96}, {76, 128}}};
constexpr SizeRow kGothicSizes{{{0, 0}, {13, 19}, {14, 21}, {16, 24}, {22, 32}, {29, 42},
                                {36, 53}, {44, 64}, {55, 80}, {66, 96}, {88, 128}}};

constexpr std::array<SizeRow, kFonts> font_metrics{
    kDefaultSizes, kRomanSizes, kSmallSizes, kPlainSizes, kGothicSizes, kPlainSizes,
    kPlainSizes,   kRomanSizes, kPlainSizes, kPlainSizes, kPlainSizes,
};

constexpr UINT horiz_align[kJustifications] = {TA_LEFT, TA_CENTER, TA_RIGHT};
constexpr UINT vert_align[kJustifications] = {TA_BOTTOM, TA_BASELINE, TA_TOP};
// clang-format on

// A font number, size or justification outside its table is stored as given, like every
// setter's value (gettextsettings hands it back), and read as the nearest entry: font 12 draws
// as font 10, size -1 as size 0 (the user size), justification 7 as 2. The call thus still
// takes effect as closely as the tables allow, and what was asked for stays on record.
int nearestEntry(int value, int entries) {
    return std::clamp(value, 0, entries - 1);
}

// One axis of the user size: cell × multiplier ÷ divisor, multiplied first and truncated toward
// zero, in 64 bits so that no multiplier overflows. A zero divisor makes the ratio meaningless;
// the axis then keeps its unscaled cell size rather than dividing by zero.
int scaledCell(int cell, int multiplier, int divisor) {
    if (divisor == 0) return cell;
    return ClampToInt(static_cast<long long>(cell) * multiplier / divisor);
}

HFONT createFont(const WindowData& data) {
    const textsettingstype& text = data.textSettings;
    const int font = nearestEntry(text.font, kFonts);
    const int size = nearestEntry(text.charsize, kSizes);
    CellSize cell;
    if (size != 0) {
        cell = font_metrics[font][size];
    } else {
        const CellSize unscaled = font_metrics[font][font == DEFAULT_FONT ? 0 : 4];
        cell.width = scaledCell(unscaled.width, data.charMultX, data.charDivX);
        cell.height = scaledCell(unscaled.height, data.charMultY, data.charDivY);
    }
    // direction × a quarter turn overflows for large directions; whole turns change nothing.
    const int escapement = int(text.direction * static_cast<long long>(kQuarterTurn) % kWholeTurn);
    const int orientation = (text.direction & 1) * kQuarterTurn;
    return CreateFontA(cell.height, cell.width, escapement, orientation, font_weight[font], 0, 0, 0,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       font_family[font], font_name[font]);
}

// Builds the font for the stored style and user size and gives it to all four pages. The font
// is made before the drawing lock is taken: finding a face can take a while the first time, and
// the window thread should not wait for that to paint.
void rebuildFont(WindowData& data) {
    HFONT font = createFont(data);
    if (!font) return;  // no usable font installed: the pages keep the one they have
    const ActivePage page(data);
    if (!page) {
        DeleteObject(font);
        return;
    }
    HGDIOBJ replaced = nullptr;
    for (HDC dc : page.data->pageDC) replaced = SelectObject(dc, font);
    // Every page held the same font, so it is free now; the platform keeps its default font.
    DeleteObject(replaced);
}

// The alignment flags for the stored direction and justification; vertical text swaps the
// tables' indexes, so the reference point turns with the text.
UINT alignmentFlags(const textsettingstype& text) {
    const int horiz = nearestEntry(text.horiz, kJustifications);
    const int vert = nearestEntry(text.vert, kJustifications);
    if (text.direction == 0) return horiz_align[horiz] | vert_align[vert];
    return horiz_align[vert] | vert_align[horiz];
}

// Requires the drawing lock.
void applyAlignment(WindowData& data) {
    UINT flags = alignmentFlags(data.textSettings);
    if (data.textAlignMode == kTextAlignedForOuttext) flags |= TA_UPDATECP;
    for (HDC dc : data.pageDC) SetTextAlign(dc, flags);
}

// Requires the drawing lock. Applies the alignment only when the mode changes: the pages
// already carry it otherwise.
void useAlignmentMode(WindowData& data, int mode) {
    if (data.textAlignMode == mode) return;
    data.textAlignMode = mode;
    applyAlignment(data);
}

// Text is counted up to its first zero byte; a null text counts as empty rather than crashing.
int textLength(const char* text) {
    return text ? int(std::min<std::size_t>(std::strlen(text), INT_MAX)) : 0;
}

// The extent of the text in the active page's font; zero when the drawing lock was not had.
SIZE measure(const char* text) {
    SIZE size{0, 0};
    ActivePage page;
    if (page) GetTextExtentPoint32A(page.dc, text, textLength(text), &size);
    return size;
}

}  // namespace

void settextstyle(int font, int direction, int charsize) {
    WindowData& data = *BGI__GetWindowDataPtr();
    data.textSettings.font = font;
    data.textSettings.direction = direction;
    data.textSettings.charsize = charsize;
    rebuildFont(data);
}

void setusercharsize(int multx, int divx, int multy, int divy) {
    WindowData* data = BGI__GetWindowDataPtr();
    data->charMultX = multx;
    data->charDivX = divx;
    data->charMultY = multy;
    data->charDivY = divy;
    rebuildFont(*data);
}

void settextjustify(int horiz, int vert) {
    WindowData* data = BGI__GetWindowDataPtr();
    data->textSettings.horiz = horiz;
    data->textSettings.vert = vert;
    const ActivePage page(*data);
    if (page) applyAlignment(*data);
}

void gettextsettings(textsettingstype* texttypeinfo) {
    if (!texttypeinfo) return;
    *texttypeinfo = BGI__GetWindowDataPtr()->textSettings;
}

void outtext(const char* textstring) {
    const ActivePage page;
    if (!page) return;
    useAlignmentMode(*page.data, kTextAlignedForOuttext);
    TextOutA(page.dc, 0, 0, textstring, textLength(textstring));
    page.repaint(nullptr);
}

void outtextxy(int x, int y, const char* textstring) {
    const ActivePage page;
    if (!page) return;
    useAlignmentMode(*page.data, kTextAlignedForOuttextxy);
    TextOutA(page.dc, x, y, textstring, textLength(textstring));
    page.repaint(nullptr);
}

int textwidth(const char* textstring) {
    return measure(textstring).cx;
}

int textheight(const char* textstring) {
    return measure(textstring).cy;
}
