// The software raster engine's common ground: the surface one drawing call works on (a bitmap
// with its clip box worked out once) and the paint that fills its spans. Every shape routine
// turns its figure into rows and spans that lie inside the clip box before it touches a pixel,
// so the loops here carry no bounds checks of their own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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
    // A solid copy of pixel 0. The tile is left unset, not cleared: a solid paint, made for
    // every line and bar, never reads it.
    Paint() {}
    static Paint solid(std::uint32_t pixel, Mix mix);
    static Paint tiled(const std::uint32_t (&tile)[8][8], const std::uint8_t (&mask)[8], Mix mix);

    bool isSolid() const { return solid_; }
    std::uint32_t pixel() const { return pixel_; }
    Mix mix() const { return mix_; }

    // Paints pixels x0 <= x < x1 of row y, whose first pixel is `row`. Short solid spans, most
    // of what outlines and thin lines paint, are written here: a call apiece would cost more
    // than the pixels.
    void span(std::uint32_t* row, int y, int x0, int x1) const {
        if (solid_ && mix_ == Mix::Copy && x1 - x0 < shortSpan) {
            fillShort(row + x0, x1 - x0, pixel_);
        } else {
            paintSpan(row, y, x0, x1);
        }
    }
    // Writes `pixel` from `to` up to `end`.
    static void fillSolidSpan(std::uint32_t* to, std::uint32_t* end, std::uint32_t pixel) {
        if (end - to < shortSpan) {
            fillShort(to, int(end - to), pixel);
        } else {
            fillLong(to, end, pixel);
        }
    }
    // Paints x0 <= x < x1 of rows y0 <= y < y1 of the pixels whose row 0 is `pixels`.
    void block(std::uint32_t* pixels, std::ptrdiff_t stride, int y0, int y1, int x0, int x1) const;

private:
    static constexpr int shortSpan = 16;
    // Fewer than sixteen pixels as two stores that may overlap, chosen by the count's size class
    // rather than a loop over the count: outlines change their run lengths from row to row,
    // and a loop would misjudge its end on almost every one.
    static void fillShort(std::uint32_t* to, int count, std::uint32_t pixel) {
        using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
        if (count >= 4) {
            const Pixels4 four = {pixel, pixel, pixel, pixel};
            std::memcpy(to, &four, 16);
            std::memcpy(to + count - 4, &four, 16);
            if (count > 8) {
                std::memcpy(to + 4, &four, 16);
                std::memcpy(to + count - 8, &four, 16);
            }
        } else if (count >= 2) {
            const std::uint64_t two = pixel * 0x100000001ull;
            std::memcpy(to, &two, 8);
            std::memcpy(to + count - 2, &two, 8);
        } else if (count == 1) {
            *to = pixel;
        }
    }
    static void fillLong(std::uint32_t* to, std::uint32_t* end, std::uint32_t pixel);
    void paintSpan(std::uint32_t* row, int y, int x0, int x1) const;

    bool solid_ = true;
    Mix mix_ = Mix::Copy;
    std::uint32_t pixel_ = 0;
    std::uint32_t tile_[8][8];
    std::uint8_t mask_[8];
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
    // Paints the rectangle x0 <= x < x1, y0 <= y < y1, trimmed to the clip box.
    void fillBlock(i64 y0, i64 y1, i64 x0, i64 x1, const Paint& paint) const {
        y0 = std::max<i64>(y0, clip_.top);
        y1 = std::min<i64>(y1, clip_.bottom);
        x0 = std::max<i64>(x0, clip_.left);
        x1 = std::min<i64>(x1, clip_.right);
        if (y0 < y1 && x0 < x1) paint.block(row(0), stride(), int(y0), int(y1), int(x0), int(x1));
    }

private:
    Bitmap* bitmap_;
    ClipBox clip_;
    i64 originX_;
    i64 originY_;
};

// A paint bound to a canvas for a run of spans, with what the spans need copied into the
// painter: a store to the page may alias any field of the canvas or the paint as far as the
// compiler knows, so spans painted through those would read them afresh after every store.
class SpanPainter {
public:
    SpanPainter(const Canvas& canvas, const Paint& paint)
        : pixels_(canvas.row(0)),
          stride_(canvas.stride()),
          left_(canvas.clip().left),
          right_(canvas.clip().right),
          paint_(paint),
          pixel_(paint.pixel()),
          plain_(paint.isSolid() && paint.mix() == Mix::Copy) {}

    // Paints x0 <= x < x1 of row y, which must lie inside the clip box, trimmed to the box.
    [[gnu::always_inline]] void operator()(int y, i64 x0, i64 x1) const {
        x0 = std::max<i64>(x0, left_);
        x1 = std::min<i64>(x1, right_);
        if (x0 >= x1) return;
        std::uint32_t* row = pixels_ + std::ptrdiff_t(y) * stride_;
        if (plain_) {
            Paint::fillSolidSpan(row + x0, row + x1, pixel_);
        } else {
            paint_.span(row, y, int(x0), int(x1));
        }
    }

private:
    std::uint32_t* pixels_;
    std::ptrdiff_t stride_;
    i64 left_;
    i64 right_;
    const Paint& paint_;
    std::uint32_t pixel_;
    bool plain_;
};

Mix mixOf(const DeviceContext& dc);
// Paint for the pen's stroke, and for a brush as the context would fill with it.
Paint penPaint(const DeviceContext& dc, const Canvas& canvas);
Paint brushPaint(const DeviceContext& dc, const Brush& brush, const Canvas& canvas);

// Floor and ceiling of a double, inline: x86-64's base instruction set has no rounding
// instruction, and the library call costs more than the row work around it. Doubles of 2^52
// and beyond (and NaN) come back as they are, whole already.
inline double floorOf(double v) {
    if (!(std::abs(v) < 0x1p52)) return v;
    const double whole = double(i64(v));
    return whole > v ? whole - 1 : whole;
}
inline double ceilOf(double v) {
    if (!(std::abs(v) < 0x1p52)) return v;
    const double whole = double(i64(v));
    return whole < v ? whole + 1 : whole;
}

// The ceiling of a double well inside the int64 range, as an integer, without a branch.
inline i64 ceilToInt(double v) {
    const i64 whole = i64(v);
    return whole + (double(whole) < v);
}

// Floor and ceiling of n / d for d > 0.
inline i128 floorDiv(i128 n, i128 d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
// Division and remainder toward zero, in 64 bits when both operands fit, which is nearly always
// and several times cheaper than the 128-bit library routine.
inline bool fits64(i128 v) {
    return v == i128(i64(v));
}
inline i128 quotient(i128 n, i128 d) {
    return fits64(n) && fits64(d) && !(i64(n) == INT64_MIN && i64(d) == -1) ? i64(n) / i64(d)
                                                                            : n / d;
}
inline i128 remainder(i128 n, i128 d) {
    return fits64(n) && fits64(d) && !(i64(n) == INT64_MIN && i64(d) == -1) ? i64(n) % i64(d)
                                                                            : n % d;
}

inline i128 ceilDiv(i128 n, i128 d) {
    return n >= 0 ? quotient(n + d - 1, d) : -quotient(-n, d);
}

}  // namespace platform::raster
