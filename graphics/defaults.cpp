// A window's default drawing state, the fixed answers about drivers and modes (one VGA-like mode
// the size of the window), the aspect ratio, and error reporting: failing calls record a
// graph_errors code in errorCode, graphresult hands it out once.
#include <cstdio>

#include "drawstate.h"

using namespace platform;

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
        ActivePage page;
        if (page) {
            for (HDC dc : data->pageDC) {
                DeleteObject(SelectObject(dc, GetStockObject(WHITE_PEN)));
                DeleteObject(SelectObject(dc, GetStockObject(WHITE_BRUSH)));
                SetTextColor(dc, converttorgb(WHITE));
            }
        }
    }

    // Text state only: no font is selected into the pages here.
    data->charMultX = data->charDivX = data->charMultY = data->charDivY = 1;
    data->textSettings = textsettingstype{DEFAULT_FONT, 0, 1, LEFT_TEXT, TOP_TEXT};
    data->textAlignMode = 2;

    data->errorCode = grOk;
    // The stock white pen stays until the next setcolor or setlinestyle makes one of these.
    data->lineSettings.linestyle = SOLID_LINE;
    data->lineSettings.thickness = 1;
    data->drawPage = data->doubleBuffer ? 1 : 0;
    data->visiblePage = 0;
    data->aspectX = data->aspectY = 10000;
}

void setgraphmode(int) {
    graphdefaults();
    cleardevice();
}

void restorecrtmode() {}

// Each pointer on its own: a null one gets nothing, there is nowhere to write; the other is filled.
void detectgraph(int* driver, int* mode) {
    if (driver) *driver = VGA;
    if (mode) *mode = VGAHI;
}

const char* getdrivername() { return "EGAVGA"; }

int getgraphmode() { return VGAHI; }

int getmaxmode() { return VGAHI; }

// One buffer for every call and window; it holds the longest text the format can make.
char* getmodename(int) {
    static char name[32];
    const WindowData* data = BGI__GetWindowDataPtr();
    std::snprintf(name, sizeof name, "%d*%d VGAHI", data->width, data->height);
    return name;
}

void getmoderange(int driver, int* lowest, int* highest) {
    struct Range {
        int lowest, highest;
    };
    // Indexed by driver number, CGA (1) to PC3270 (10).
    constexpr Range kRanges[] = {{0, 4}, {0, 5}, {0, 1}, {0, 1}, {3, 3},
                                 {0, 1}, {0, 0}, {0, 5}, {0, 2}, {0, 0}};
    WindowData* data = BGI__GetWindowDataPtr();
    if (driver == -1) driver = VGA;
    Range range{-1, -1};
    if (driver < CGA || driver > PC3270)
        data->errorCode = grInvalidDriver;
    else
        range = kRanges[driver - CGA];
    // A null pointer gets nothing, there is nowhere to write; the error is recorded all the same.
    if (lowest) *lowest = range.lowest;
    if (highest) *highest = range.highest;
}

// Each pointer on its own: a null one gets nothing, there is nowhere to write; the other is filled.
void getaspectratio(int* x, int* y) {
    const WindowData* data = BGI__GetWindowDataPtr();
    if (x) *x = data->aspectX;
    if (y) *y = data->aspectY;
}

void setaspectratio(int x, int y) {
    WindowData* data = BGI__GetWindowDataPtr();
    data->aspectX = x;
    data->aspectY = y;
}

int graphresult() {
    WindowData* data = BGI__GetWindowDataPtr();
    const int code = data->errorCode;
    data->errorCode = grOk;
    return code;
}

// Every code gets a text in static storage, so that printing the answer is always safe.
const char* grapherrormsg(int code) {
    // Indexed by the negated code; the spelling of -9's text is part of the interface.
    static const char* const kMessages[16] = {
        "No error",
        "Graphics not installed",
        "Graphics hardware not detected",
        "Device driver not found",
        "Invalid device driver file",
        "Insufficient memory to load driver",
        "Out of memory in scan fill",
        "Out of memory in flood fill",
        "Font file not found",
        "Not enough meory to load font",
        "Invalid mode for selected driver",
        "Graphics error",
        "Graphics I/O error",
        "Invalid font file",
        "Invalid font number",
        "Invalid device number",
    };
    if (code <= 0 && code >= -15) return kMessages[-code];
    if (code == grInvalidVersion) return "Invalid File Version Number";
    return "Unknown error";
}
