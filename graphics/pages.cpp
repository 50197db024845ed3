// The four pages of the current window: the one drawing goes to (the active page), the one the
// window shows (the visual page), and swapping the two for double buffering.
#include "windowdata.h"

using namespace platform;

int getactivepage() {
    return BGI__GetWindowDataPtr()->drawPage;
}

int getvisualpage() {
    return BGI__GetWindowDataPtr()->visiblePage;
}

void setactivepage(int page) {
    WindowData* data = BGI__GetWindowDataPtr();
    if (page >= 0 && page < kPages) data->drawPage = page;
}

void setvisualpage(int page) {
    WindowData* data = BGI__GetWindowDataPtr();
    if (page < 0 || page >= kPages) return;
    data->visiblePage = page;
    InvalidateFrame(data->window);
}

void swapbuffers() {
    WindowData* data = BGI__GetWindowDataPtr();
    if (data->drawPage == 0) {
        data->visiblePage = 0;
        data->drawPage = 1;
    } else {
        data->visiblePage = 1;
        data->drawPage = 0;
    }
    InvalidateFrame(data->window);
}
