// What a device context tells about its device. A printer context's device answers for itself;
// every other context draws on pages that are shown on the screen, so it answers for the screen:
// 32-bit true colour without a palette, 96 pixels to the inch, and the screen's size.
#include <atomic>

#include "objects.h"

namespace platform {
namespace {

std::atomic<ScreenSizeQuery> screenSizeQuery{nullptr};

int screenSide(bool horizontal) {
    int width = 0, height = 0;
    if (const ScreenSizeQuery query = screenSizeQuery.load(std::memory_order_acquire))
        query(&width, &height);
    return horizontal ? width : height;
}

}  // namespace

void lendScreenSize(ScreenSizeQuery query) {
    screenSizeQuery.store(query, std::memory_order_release);
}

int GetDeviceCaps(HDC dc, int index) {
    if (!dc) return 0;
    if (dc->device) return dc->device->caps(index);
    switch (index) {
        case HORZRES:
            return screenSide(true);
        case VERTRES:
            return screenSide(false);
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case SIZEPALETTE:
            return 0;
        default:
            return 0;
    }
}

}  // namespace platform
