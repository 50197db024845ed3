// A page for the raster engine's tests: a memory device context with a 32-bit bitmap of its own
// selected into it, the GDI objects a test selects through it deleted with it, and the page's
// pixels (0x00RRGGBB) read and written directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/objects.h"

namespace raster_test {

class RasterPage {
public:
    RasterPage(int width, int height)
        : dc(platform::CreateCompatibleDC(nullptr)),
          bitmap(platform::CreateCompatibleBitmap(dc, width, height)) {
        platform::SelectObject(dc, bitmap);
    }
    // The context goes first, giving up what is selected into it, so that everything it held
    // can then be deleted.
    ~RasterPage() {
        platform::DeleteDC(dc);
        platform::DeleteObject(bitmap);
        for (platform::HGDIOBJ object : made_) platform::DeleteObject(object);
    }
    RasterPage(const RasterPage&) = delete;
    RasterPage& operator=(const RasterPage&) = delete;

    // Selects an object the test made; the page deletes it when it goes.
    void select(platform::HGDIOBJ object) {
        ASSERT_NE(object, nullptr);
        platform::SelectObject(dc, object);
        made_.push_back(object);
    }

    int width() const { return bitmap->width(); }
    int height() const { return bitmap->height(); }
    std::uint32_t& at(int x, int y) { return bitmap->row(y)[x]; }
    std::uint32_t at(int x, int y) const { return bitmap->row(y)[x]; }
    void fill(std::uint32_t pixel) {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) at(x, y) = pixel;
    }
    // How many pixels of the page hold `pixel`.
    int count(std::uint32_t pixel) const {
        int n = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) n += at(x, y) == pixel;
        return n;
    }

    const platform::HDC dc;
    const platform::HBITMAP bitmap;

private:
    std::vector<platform::HGDIOBJ> made_;
};

}  // namespace raster_test
