// The viewport and the current position: setviewport gives all four pages its clip region and
// origin, and the position calls move and read the active page's current position in viewport
// coordinates.
#include "drawstate.h"

using namespace platform;

void setviewport(int left, int top, int right, int bottom, int clip) {
    WindowData* data = BGI__GetWindowDataPtr();
    data->viewport = viewporttype{left, top, right, bottom, clip};
    HRGN region = clip ? CreateRectRgn(left, top, right, bottom) : nullptr;
    {
        const ActivePage page(*data);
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

int getx() {
    return currentPosition().x;
}

int gety() {
    return currentPosition().y;
}
