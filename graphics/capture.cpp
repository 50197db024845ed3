// The capture region and the page copy shared by writeimagefile, printimage and the pictures of
// scripted runs, and the copy's picture file.
#include "capture.h"

#include <cstdlib>
#include <new>

#include "dibutil.h"
#include "file.h"
#include "platform/picture/png_writer.h"

using namespace platform;

CaptureRegion clampToWindow(CaptureRegion region, int width, int height) {
    auto clamp = [](int value, int limit, int past) {
        if (value < 0) return 0;
        return value >= limit ? past : value;
    };
    return {clamp(region.left, width, width - 1), clamp(region.top, height, height),
            clamp(region.right, width, width), clamp(region.bottom, height, height)};
}

PageCopy::PageCopy(HDC page, const CaptureRegion& region)
    : width_(std::abs(region.right - region.left) + 1),
      height_(std::abs(region.bottom - region.top) + 1) {
    memory_ = CreateCompatibleDC(page);
    bitmap_ = CreateCompatibleBitmap(page, width_, height_);
    if (!memory_ || !bitmap_) return;
    kept_ = SelectObject(memory_, bitmap_);
    // The region is in window pixels, so the page is read with its origin at the window's
    // corner for the copy (the caller holds the drawing lock), not at the viewport's.
    POINT origin;
    SetViewportOrgEx(page, 0, 0, &origin);
    BitBlt(memory_, 0, 0, width_, height_, page, region.left, region.top, SRCCOPY);
    SetViewportOrgEx(page, origin.x, origin.y, nullptr);
}

PageCopy::~PageCopy() {
    if (kept_) SelectObject(memory_, kept_);
    if (bitmap_) DeleteObject(bitmap_);
    if (memory_) DeleteDC(memory_);
}

bool saveCopy(const PageCopy& copy, const char* fileName, PictureFormat format) {
    if (format == PictureFormat::png) return picture::writePngFile(*copy.bitmap(), fileName);
    HDIB dib = nullptr;
    bool saved = false;
    try {
        dib = BitmapToDIB(copy.bitmap(), nullptr);
        saved = dib && SaveDIB(dib, fileName) == kSaveDibWritten;
    } catch (const std::bad_alloc&) {
    }
    if (dib) DestroyDIB(dib);
    return saved;
}
