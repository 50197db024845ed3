// graphdefaults: a window's default drawing state, set when the window opens and whenever the
// program asks for it.
#include <algorithm>
#include <iterator>

#include "drawstate.h"

using namespace platform;

namespace {

// The aspect ratio of square pixels, as getaspectratio reports it: x and y alike.
constexpr int kSquarePixels = 10000;

}  // namespace

void graphdefaults() {
    WindowData* data = BGI__GetWindowDataPtr();
    setviewport(0, 0, data->width, data->height, 0);

    FillPalette();
    {
        std::lock_guard guard(data->mouseLock);
        data->mousePos = MousePoint{0, 0};
    }
    data->autoRefresh = true;

    setbkcolor(BLACK);
    data->fillSettings = fillsettingstype{SOLID_FILL, WHITE};
    data->color = WHITE;
    {
        const ActivePage page(*data);
        if (page) {
            for (HDC dc : data->pageDC) {
                DeleteObject(SelectObject(dc, GetStockObject(WHITE_PEN)));
                DeleteObject(SelectObject(dc, GetStockObject(WHITE_BRUSH)));
                SetTextColor(dc, converttorgb(WHITE));
            }
            data->pagesPen = PenMade{};
            data->pensBehind = 0;
            std::fill(std::begin(data->pageBrush), std::end(data->pageBrush), BrushMade{});
        }
    }

    // Text state only: no font is selected into the pages here.
    data->charMultX = data->charDivX = data->charMultY = data->charDivY = 1;
    data->textSettings = textsettingstype{DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
    data->textAlignMode = kTextAlignmentNotApplied;

    data->errorCode = grOk;
    // The stock white pen stays until the next setcolor or setlinestyle makes one of these.
    data->lineSettings.linestyle = SOLID_LINE;
    data->lineSettings.thickness = 1;
    data->drawPage = data->doubleBuffer ? 1 : 0;
    data->visiblePage = 0;
    data->aspectX = data->aspectY = kSquarePixels;
}
