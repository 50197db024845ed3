// Window sizes and the aspect ratio: the drawing area's last pixel (getmaxx, getmaxy), the
// largest drawing area the screen holds, the window's outer size with its frame and caption,
// and the aspect ratio a program may set and read back.
#include "windowdata.h"

using namespace platform;

int getmaxx() {
    return BGI__GetWindowDataPtr()->width - 1;
}

int getmaxy() {
    return BGI__GetWindowDataPtr()->height - 1;
}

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
