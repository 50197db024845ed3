// The default screen's size for GetSystemMetrics, asked once through a short-lived connection and
// then remembered: a later change of the screen's size (RandR) is not followed.
#include <mutex>

#include "x11.h"

namespace platform {

bool x11ScreenSize(int* width, int* height) {
    static std::mutex lock;
    static bool known = false;
    static int knownWidth = 0, knownHeight = 0;
    std::lock_guard guard(lock);
    if (!known) {
        Display* display = x11::openDisplay();
        if (!display) return false;
        knownWidth = DisplayWidth(display, DefaultScreen(display));
        knownHeight = DisplayHeight(display, DefaultScreen(display));
        XCloseDisplay(display);
        known = true;
    }
    if (width) *width = knownWidth;
    if (height) *height = knownHeight;
    return true;
}

}  // namespace platform
