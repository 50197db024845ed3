// The palette: the colour each of the sixteen palette numbers draws in, one table for the whole
// process (BGI__Colors, 0x00BBGGRR), and beside it the EGA colour number (0..63) of each entry
// that getpalette reports. Changing an entry re-makes the current pens and brushes of every open
// window that use a palette number, so that later drawing takes the new colour; pixels already on
// a page are not touched.
#include <iterator>

#include "drawstate.h"

using namespace platform;

std::uint32_t BGI__Colors[16]{};

namespace {

constexpr std::uint32_t kDefaultColours[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF8080, 0x80FF80, 0xFFFF80, 0x8080FF, 0xFF80FF, 0x00FFFF, 0xFFFFFF,
};

palettetype defaultPalette() {
    return palettetype{16,
                       {EGA_BLACK, EGA_BLUE, EGA_GREEN, EGA_CYAN, EGA_RED, EGA_MAGENTA, EGA_BROWN,
                        EGA_LIGHTGRAY, EGA_DARKGRAY, EGA_LIGHTBLUE, EGA_LIGHTGREEN, EGA_LIGHTCYAN,
                        EGA_LIGHTRED, EGA_LIGHTMAGENTA, EGA_YELLOW, EGA_WHITE}};
}

palettetype currentPalette = defaultPalette();

// Records a refused palette call where graphresult finds it; with no window open there is
// nowhere to record it and the call just changes nothing.
void refuse() {
    if (BGI__HasCurrentWindow()) BGI__GetWindowDataPtr()->errorCode = grError;
}

// The RGB colour of an EGA colour number. The default palette's sixteen numbers give exactly the
// default colours, so that restoring them restores the picture's colours; the others are two
// bits per component: the low three bits at two thirds of full, the high three at one third.
std::uint32_t egaColour(int number) {
    const palettetype defaults = defaultPalette();
    for (int entry = 0; entry < 16; ++entry)
        if (defaults.colors[entry] == number) return kDefaultColours[entry];
    auto level = [number](int twoThirdsBit, int oneThirdBit) {
        return ((number >> twoThirdsBit) & 1) * 0xAA + ((number >> oneThirdBit) & 1) * 0x55;
    };
    return RGB(level(2, 5), level(1, 4), level(0, 3));
}

// Puts the current colours of every open window that name a palette number back into its pages,
// resolved through the palette as it is now.
void reapplyPaletteColours() {
    const int current = BGI__CurrentWindow;
    for (int window = 0; window < BGI__WindowCount; ++window) {
        if (!BGI__IsOpenWindow(window)) continue;
        BGI__CurrentWindow = window;
        const WindowData* data = BGI__GetWindowDataPtr();
        if (IS_BGI_COLOR(data->color)) setcolor(data->color);
        if (IS_BGI_COLOR(data->bkColor)) setbkcolor(data->bkColor);
        const fillsettingstype fill = data->fillSettings;
        if (fill.pattern != USER_FILL && IS_BGI_COLOR(fill.color))
            setfillstyle(fill.pattern, fill.color);
    }
    BGI__CurrentWindow = current;
}

// The palette entry that setrgbpalette's colour number names: a palette number, or the adapter
// colour number that the default palette shows at an entry (20 at 6, 56..63 at 8..15).
int entryOfColourNumber(int colornum) {
    if (colornum >= 0 && colornum <= MAXCOLORS) return colornum;
    if (colornum == EGA_BROWN) return BROWN;
    if (colornum >= EGA_DARKGRAY && colornum <= EGA_WHITE)
        return DARKGRAY + colornum - EGA_DARKGRAY;
    return -1;
}

}  // namespace

void FillPalette() {
    std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), BGI__Colors);
    currentPalette = defaultPalette();
}

void getpalette(palettetype* palette) {
    if (palette) *palette = currentPalette;
}

palettetype* getdefaultpalette() {
    static palettetype defaults;
    defaults =
        defaultPalette();  // handed out writable: a caller's change lasts until the next call
    return &defaults;
}

int getpalettesize() {
    return MAXCOLORS + 1;
}

void setpalette(int colornum, int color) {
    if (colornum < 0 || colornum > MAXCOLORS || color < 0 || color > EGA_WHITE) return refuse();
    currentPalette.colors[colornum] = static_cast<signed char>(color);
    BGI__Colors[colornum] = egaColour(color);
    reapplyPaletteColours();
}

void setallpalette(const palettetype* palette) {
    if (!palette) return;
    const int entries = std::min<int>(palette->size, MAXCOLORS + 1);
    for (int entry = 0; entry < entries; ++entry) {
        const int color = palette->colors[entry];
        if (color == -1) continue;
        if (color < 0 || color > EGA_WHITE) return refuse();
    }
    for (int entry = 0; entry < entries; ++entry) {
        const int color = palette->colors[entry];
        if (color == -1) continue;
        currentPalette.colors[entry] = static_cast<signed char>(color);
        BGI__Colors[entry] = egaColour(color);
    }
    reapplyPaletteColours();
}

void setrgbpalette(int colornum, int red, int green, int blue) {
    const int entry = entryOfColourNumber(colornum);
    if (entry < 0) return refuse();
    BGI__Colors[entry] = RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
    reapplyPaletteColours();
}
