// Colours: the drawing and background colours, COLOR and converttorgb, and reading a pixel's
// colour. A colour value is a palette number 0..15 or a packed 0x00BBGGRR colour (any value above
// 15, taken as unsigned); converttorgb is the one rule that resolves it. Setters store the
// caller's value unchanged in WindowData and push the resolved form into all four pages under the
// drawing lock.
#include "drawstate.h"

using namespace platform;

namespace {

// Marks a colour the system made from RGB, so that it never reads as a palette number.
constexpr int kRgbMark = 0x03000000;

int paletteNumberOr(std::uint32_t rgb) {
    for (int number = 0; number <= MAXCOLORS; ++number)
        if (BGI__Colors[number] == rgb) return number;
    return int(rgb | kRgbMark);
}

// A pixel of the active page as a colour value; -1 when it cannot be read (outside the page or
// the clip region, or the drawing lock was not had in time).
int readPixel(int x, int y) {
    COLORREF pixel;
    {
        ActivePage page;
        if (!page) return -1;
        pixel = GetPixel(page.dc, x, y);
    }
    return pixel == CLR_INVALID ? -1 : paletteNumberOr(pixel);
}

}  // namespace

int COLOR(int red, int green, int blue) {
    return paletteNumberOr(RGB(red, green, blue));
}

unsigned int converttorgb(int color) {
    const auto value = static_cast<unsigned int>(color);
    return value > MAXCOLORS ? value & 0x00FFFFFFu : BGI__Colors[value];
}

int getmaxcolor() {
    return MAXCOLORS;
}

// The colour in force again (the same value, or another resolving to the same colour) changes
// nothing: the pages' pens and text colours already have it.
void setcolor(int color) {
    WindowData& data = *BGI__GetWindowDataPtr();
    data.color = color;
    const PenMade wanted = PenFor(data);
    if (data.pagesPen == wanted) return;
    const ActivePage page(data);
    if (page) GiveActivePagePen(page, wanted);
}

int getcolor() {
    return BGI__GetWindowDataPtr()->color;
}

// Brushes already made keep their colours: an EMPTY_FILL brush stays in the background colour
// of the moment it was made.
void setbkcolor(int color) {
    WindowData& data = *BGI__GetWindowDataPtr();
    data.bkColor = color;
    const COLORREF rgb = converttorgb(color);
    const ActivePage page(data);
    if (!page) return;
    for (HDC dc : page.data->pageDC) SetBkColor(dc, rgb);
}

int getbkcolor() {
    return BGI__GetWindowDataPtr()->bkColor;
}

int getpixel(int x, int y) {
    return readPixel(x, y);
}

// Probes pixel (0, 0) of the viewport and puts back what was there.
int getdisplaycolor(int color) {
    const int before = readPixel(0, 0);
    putpixel(0, 0, color);
    const int shown = readPixel(0, 0);
    putpixel(0, 0, before);
    return shown;
}
