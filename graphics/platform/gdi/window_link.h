// What gdi is lent by the window layer above it, so that it never calls up: each window's device
// contexts carry the window's link, and the screen's size is lent once for every context.
#pragma once

namespace platform {

class Bitmap;

class WindowLink {
public:
    // A bitmap for the window's pages that its screen can be updated from without a copy, or null
    // when the window system makes none (an ordinary bitmap does then).
    virtual Bitmap* createBitmap(int width, int height) = 0;
    // Offered a copy from `source` onto the window's screen picture at the same coordinates: true
    // when the window takes it, reading `source` itself when the screen is next updated, so that
    // no copy is made.
    virtual bool takeCopyFrom(Bitmap& source) = 0;

protected:
    ~WindowLink() = default;  // the window layer owns its windows
};

// Device contexts other than a printer's report the screen's size (GetDeviceCaps); the window
// layer lends the question as it starts. Without it the size reads as 0 by 0.
using ScreenSizeQuery = void (*)(int* width, int* height);
void lendScreenSize(ScreenSizeQuery query);

}  // namespace platform
