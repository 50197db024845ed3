// The software raster engine's common ground: the surface one drawing call works on (a bitmap
// with its clip box worked out once) and the paint that fills its spans. Every shape routine
// turns its figure into rows and spans that lie inside the clip box before it touches a pixel,
// so the loops here carry no bounds checks of their own.
#pragma once

#include <algorithm>
#include <cstdint>

#include "objects.h"

namespace platform::raster {

using i64 = std::int64_t;
__extension__ using i128 = __int128;

// Device pixels that may change: left/top inclusive, right/bottom exclusive.
struct ClipBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

enum class Mix : std::uint8_t { Copy, Xor };

// How a span is painted: one pixel value, or an 8 by 8 tile aligned to the page's origin. A
// tile's mask marks the pixels it paints (all, unless a hatch lies on a transparent background).
class Paint {
public:
    static Paint solid(std::uint32_t pixel, Mix mix);
    static Paint tiled(const std::uint32_t (&tile)[8][8], const std::uint8_t (&mask)[8], Mix mix);

    bool isSolid() const { return solid_; }
    std::uint32_t pixel() const { return pixel_; }
    Mix mix() const { return mix_; }

    // Paints pixels x0 <= x < x1 of row y, whose first pixel is `row`.
    void span(std::uint32_t* row, int y, int x0, int x1) const;

private:
    bool solid_ = true;
    Mix mix_ = Mix::Copy;
    std::uint32_t pixel_ = 0;
    std::uint32_t tile_[8][8] = {};
    std::uint8_t mask_[8] = {};
};

// The bitmap of one device context seen through its clip region and viewport origin.
class Canvas {
public:
    explicit Canvas(DeviceContext& dc);

    const ClipBox& clip() const { return clip_; }
    bool empty() const { return clip_.empty(); }
    // Logical to device coordinates, in 64 bits so that no sum overflows.
    i64 deviceX(int x) const { return i64(x) + originX_; }
    i64 deviceY(int y) const { return i64(y) + originY_; }

    std::uint32_t* row(int y) const { return bitmap_->row(y); }
    std::ptrdiff_t stride() const { return bitmap_->stride(); }
    // The page's value for a colour: the colour itself on 32-bit pages, black or white on
    // monochrome ones.
    std::uint32_t pixelFor(COLORREF color) const;

    // Paints x0 <= x < x1 of a row inside the clip box, trimming the span to the box.
    void fill(int y, i64 x0, i64 x1, const Paint& paint) const {
        x0 = std::max<i64>(x0, clip_.left);
        x1 = std::min<i64>(x1, clip_.right);
        if (x0 < x1) paint.span(row(y), y, int(x0), int(x1));
    }

private:
    Bitmap* bitmap_;
    ClipBox clip_;
    i64 originX_;
    i64 originY_;
};

Mix mixOf(const DeviceContext& dc);
// Paint for the pen's stroke, and for a brush as the context would fill with it.
Paint penPaint(const DeviceContext& dc, const Canvas& canvas);
Paint brushPaint(const DeviceContext& dc, const Brush& brush, const Canvas& canvas);

// Floor and ceiling of n / d for d > 0.
inline i128 floorDiv(i128 n, i128 d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
inline i128 ceilDiv(i128 n, i128 d) {
    return n >= 0 ? (n + d - 1) / d : -(-n / d);
}

}  // namespace platform::raster
