// Taking a rectangle of a window's page for saving or printing: the region clamped to the window
// as both commands clamp it, a copy of it in a memory device context of its own, and the copy
// written to a picture file.
#pragma once

#include "platform/gdi/objects.h"

// The capture rectangle's corners clamped to the window, each on its own: a right or bottom
// edge may reach one past the page, a left edge stays on it.
struct CaptureRegion {
    int left, top, right, bottom;
};
CaptureRegion clampToWindow(CaptureRegion region, int width, int height);

// A bitmap of |right - left| + 1 by |bottom - top| + 1 pixels holding the page's pixels from the
// region's top-left corner (window pixels, whatever the viewport), selected into a memory device
// context. Made while the caller holds
// the drawing lock; it may be destroyed after the lock is released.
class PageCopy {
public:
    PageCopy(platform::HDC page, const CaptureRegion& region);
    ~PageCopy();
    PageCopy(const PageCopy&) = delete;
    PageCopy& operator=(const PageCopy&) = delete;
    explicit operator bool() const { return memory_ && bitmap_; }

    platform::HDC dc() const { return memory_; }
    platform::HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    platform::HDC memory_ = nullptr;
    platform::HBITMAP bitmap_ = nullptr;
    platform::HGDIOBJ kept_ = nullptr;
};

// The picture file formats a copy is saved in: a bitmap file (24 bits a pixel) or an RGB PNG.
enum class PictureFormat { bitmap, png };

// Writes the copy to `fileName` in that format, replacing any file there only once the new one
// is complete; false when it could not be written whole (a lack of memory included).
bool saveCopy(const PageCopy& copy, const char* fileName, PictureFormat format);
