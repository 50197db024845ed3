/*
 * Lets tests wait for a condition and read or write pixels of the drawing pages and of the
 * headless window's screen. Screen reads and page writes take the drawing lock through
 * BGI__GetKorvexDC and release it only when a DC came back; pagePixel reads without the lock.
 * unshownPixels counts the places where the screen still differs from the visible page.
 */
#include "headless_windows.h"

#include <thread>

#include "platform/user/headless/headless.h"

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is polled every 2 ms, and false is returned only once the deadline has passed
    // with it still false.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

static platform::Bitmap& pageBitmap(int page) {
    return *BGI__GetWindowDataPtr()->pageDC[page]->bitmap;
}

std::uint32_t pagePixel(int page, int x, int y) {
    return pageBitmap(page).row(y)[x];
}

void setPagePixel(int page, int x, int y, std::uint32_t pixel) {
    HDC dc = BGI__GetKorvexDC();
    pageBitmap(page).row(y)[x] = pixel;
    if (dc) BGI__ReleaseKorvexDC();
}

// The window thread paints the screen under the drawing lock; reading it under the same lock
// sees a whole paint or none.
std::uint32_t screenPixel(int x, int y) {
    int width = 0;
    HDC dc = BGI__GetKorvexDC();
    const std::uint32_t* pixels =
        platform::headless::screenPixels(BGI__GetWindowDataPtr()->window, &width, nullptr);
    // width is the screen's row length in pixels, so the pixel is found at y * width + x.
    const std::uint32_t pixel = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    if (dc) BGI__ReleaseKorvexDC();
    return pixel;
}

int unshownPixels() {
    int width = 0, height = 0;
    HDC dc = BGI__GetKorvexDC();
    WindowData* data = BGI__GetWindowDataPtr();
    const std::uint32_t* screen = platform::headless::screenPixels(data->window, &width, &height);
    // The whole screen is compared, so the visible page must be at least as wide and tall as the
    // screen.
    const platform::Bitmap& page = pageBitmap(data->visiblePage);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing +=
                screen[std::size_t(y) * std::size_t(width) + std::size_t(x)] != page.row(y)[x];
    if (dc) BGI__ReleaseKorvexDC();
    return differing;
}
