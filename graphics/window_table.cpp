// The window table and the current window: every window ever opened, by number, which of them is
// current, and the lookup of a window's record that every public call starts from. The table is
// allocated once and never destroyed, so a window thread may end the process while the
// program's thread is still inside a call.
#include "windowdata.h"

using namespace platform;

std::vector<HWND>& BGI__WindowTable = *new std::vector<HWND>;
int BGI__WindowCount = 0;
int BGI__CurrentWindow = NO_CURRENT_WINDOW;

bool BGI__HasCurrentWindow() {
    return BGI__CurrentWindow >= 0 && BGI__CurrentWindow < BGI__WindowCount &&
           BGI__WindowTable[BGI__CurrentWindow];
}

WindowData* BGI__GetWindowDataPtr(HWND hwnd) {
    if (hwnd) return reinterpret_cast<WindowData*>(GetWindowLongPtrA(hwnd, GWL_USERDATA));
    if (!BGI__HasCurrentWindow()) {
        // An error ends the program with status 1, so that a shell or a makefile sees it fail.
        showerrorbox("Drawing operation was attempted when there was no current window.");
        ExitProcess(1);
    }
    return reinterpret_cast<WindowData*>(
        GetWindowLongPtrA(BGI__WindowTable[BGI__CurrentWindow], GWL_USERDATA));
}

int getcurrentwindow() {
    return BGI__CurrentWindow;
}

void setcurrentwindow(int window) {
    if (window >= 0 && window < BGI__WindowCount && BGI__WindowTable[window])
        BGI__CurrentWindow = window;
}
