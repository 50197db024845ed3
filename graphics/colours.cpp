// Colours, viewport, current position and window metrics. A colour value is a palette number
// 0..15 or a packed 0x00BBGGRR colour (any value above 15, taken as unsigned); converttorgb is
// the one rule that resolves it. Setters store the caller's value unchanged in WindowData and
// push the resolved form into all four pages under the drawing lock.
#include "drawstate.h"

using namespace platform;

namespace {

// Marks a colour the system made from RGB, so that it never reads as a palette number.
constexpr int kRgbMark = 0x03000000;

int paletteNumberOr(std::uint32_t rgb) {
    for (int number = 0; number < 16; ++number)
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
    return value > 15 ? value & 0x00FFFFFFu : BGI__Colors[value];
}

int getmaxcolor() { return 15; }

void setcolor(int color) {
    BGI__GetWindowDataPtr()->color = color;
    const COLORREF rgb = converttorgb(color);
    {
        ActivePage page;
        if (!page) return;
        for (HDC dc : page.data->pageDC) SetTextColor(dc, rgb);
    }
    CreateNewPen();
}

int getcolor() { return BGI__GetWindowDataPtr()->color; }

// Brushes already made keep their colours: an EMPTY_FILL brush stays in the background colour
// of the moment it was made.
void setbkcolor(int color) {
    BGI__GetWindowDataPtr()->bkColor = color;
    const COLORREF rgb = converttorgb(color);
    ActivePage page;
    if (!page) return;
    for (HDC dc : page.data->pageDC) SetBkColor(dc, rgb);
}

int getbkcolor() { return BGI__GetWindowDataPtr()->bkColor; }

int getpixel(int x, int y) { return readPixel(x, y); }

// Probes pixel (0, 0) of the viewport and puts back what was there.
int getdisplaycolor(int color) {
    const int before = readPixel(0, 0);
    putpixel(0, 0, color);
    const int shown = readPixel(0, 0);
    putpixel(0, 0, before);
    return shown;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
    WindowData* data = BGI__GetWindowDataPtr();
    data->viewport = viewporttype{left, top, right, bottom, clip};
    HRGN region = clip ? CreateRectRgn(left, top, right, bottom) : nullptr;
    {
        ActivePage page;
        if (page) {
            for (HDC dc : data->pageDC) {
                SelectClipRgn(dc, region);
                SetViewportOrgEx(dc, left, top, nullptr);
                MoveToEx(dc, 0, 0, nullptr);
            }
        }
    }
    if (region) DeleteObject(region);
}

void getviewsettings(viewporttype* viewport) {
    if (!viewport) return;  // A null pointer gets nothing: there is nowhere to write.
    *viewport = BGI__GetWindowDataPtr()->viewport;
}

void moveto(int x, int y) {
    ActivePage page;
    if (page) MoveToEx(page.dc, x, y, nullptr);
}

void moverel(int dx, int dy) {
    ActivePage page;
    if (!page) return;
    POINT at;
    GetCurrentPositionEx(page.dc, &at);
    MoveToEx(page.dc, ClampToInt(at.x + 0LL + dx), ClampToInt(at.y + 0LL + dy), nullptr);
}

// The position reads as (0, 0) when the drawing lock was not had in time.
static POINT currentPosition() {
    POINT at{0, 0};
    ActivePage page;
    if (page) GetCurrentPositionEx(page.dc, &at);
    return at;
}

int getx() { return currentPosition().x; }
int gety() { return currentPosition().y; }

int getmaxx() { return BGI__GetWindowDataPtr()->width - 1; }
int getmaxy() { return BGI__GetWindowDataPtr()->height - 1; }

int getmaxwidth() {
    return GetSystemMetrics(SM_CXSCREEN) - 2 * GetSystemMetrics(SM_CXDLGFRAME);
}

int getmaxheight() {
    return GetSystemMetrics(SM_CYSCREEN) -
           (GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME));
}

int getwindowwidth() {
    return BGI__GetWindowDataPtr()->width + 2 * GetSystemMetrics(SM_CXDLGFRAME);
}

// Counts the caption also for a window opened without a title.
int getwindowheight() {
    return BGI__GetWindowDataPtr()->height + GetSystemMetrics(SM_CYCAPTION) +
           2 * GetSystemMetrics(SM_CYDLGFRAME);
}

// Before the first arc every field reads as 0: the record starts zeroed and only arc writes it.
void getarccoords(arccoordstype* arccoords) {
    if (!arccoords) return;  // A null pointer gets nothing: there is nowhere to write.
    *arccoords = BGI__GetWindowDataPtr()->arcCoords;
}

// A negative wait would be a wait of some four billion milliseconds once taken as unsigned; it
// is taken as no wait at all.
void delay(int milliseconds) { Sleep(DWORD(std::max(milliseconds, 0))); }
