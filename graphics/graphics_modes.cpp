// The fixed answers about drivers and modes: every window has one VGA-like mode the size of the
// window (VGAHI), and setgraphmode puts the window back to its defaults and clears it.
#include <cstdio>

#include "windowdata.h"

using namespace platform;

namespace {

// The driver number getmoderange takes as the one in use.
constexpr int kCurrentDriver = -1;

}  // namespace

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

const char* getdrivername() {
    return "EGAVGA";
}

int getgraphmode() {
    return VGAHI;
}

int getmaxmode() {
    return VGAHI;
}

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
    if (driver == kCurrentDriver) driver = VGA;
    Range range{-1, -1};
    if (driver < CGA || driver > PC3270)
        data->errorCode = grInvalidDriver;
    else
        range = kRanges[driver - CGA];
    // A null pointer gets nothing, there is nowhere to write; the error is recorded all the same.
    if (lowest) *lowest = range.lowest;
    if (highest) *highest = range.highest;
}
