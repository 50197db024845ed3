// The four pages of the current window: the one drawing goes to (the active page), the one the
// window shows (the visual page), and swapping the two for double buffering.
#include "windowdata.h"

using namespace platform;

// Shows the visible page as a new frame. Under the drawing lock, which the window thread takes to
// clear the window as it destroys it.
static void showFrame(WindowData& data) {
    if (WaitForSingleObject(data.drawMutex, kDrawLockWaitMs) != WAIT_OBJECT_0) return;
    if (data.window) InvalidateFrame(data.window);
    ReleaseMutex(data.drawMutex);
}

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
    showFrame(*data);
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
    showFrame(*data);
}
