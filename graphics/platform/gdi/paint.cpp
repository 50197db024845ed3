// Paints and canvases: how a pen or brush of a device context becomes pixel values, and the clip
// box of one drawing call. Hatch and pattern tiles are aligned to the page's (0, 0).
//
// Spans are written sixteen bytes a store through the compiler's vector type, which is an SSE2
// register on x86-64 (part of the base instruction set) and the native vector elsewhere, so a
// fill runs at the memory's write speed rather than at one pixel a store. Solid fills, the bulk
// of every bar and clear, also come in a 32-byte AVX version that x86-64 processors having it
// pick when the library loads: on a whole page it matches memset, where 16-byte stores stay a
// quarter slower.
#include <algorithm>
#include <cstring>

#include "raster.h"

namespace platform::raster {
namespace {

using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
using Pixels8 = std::uint32_t __attribute__((vector_size(32)));

// Not under the thread sanitizer: the clone chooser runs while the program is being loaded,
// before the sanitizer's runtime is ready for the instrumented code in it.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define KORVEX_WIDEST_STORES __attribute__((target_clones("avx", "default")))
#else
#define KORVEX_WIDEST_STORES
#endif

// Stores below eight pixels are left to single pixels: the alignment work would not pay.
constexpr std::ptrdiff_t wideSpan = 8;
// Spans at least this long are worth aligning for whole cache-line stores.
constexpr std::ptrdiff_t longSpan = 32;

// Spans at least this long (a page's clear, whose rows lie end to end) go to the processor's
// string store on x86-64. It writes whole cache lines without reading them first, so a page the
// X server has just read on another core is cleared in about half the time vector stores take,
// which must each fetch their line back; on a page still in this core's cache the two are as
// fast. Not under the sanitizers, which cannot see the stores of an asm statement.
#if defined(__has_feature)  // clang's way of telling
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVEX_SANITIZED_STORES
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVEX_SANITIZED_STORES
#endif
#if defined(__x86_64__) && !defined(KORVEX_SANITIZED_STORES)
#define KORVEX_STRING_STORE
constexpr std::ptrdiff_t stringStoreSpan = 4096;
void stringStore(std::uint32_t* to, std::uint32_t* end, std::uint32_t pixel) {
    std::size_t count = std::size_t(end - to);
    asm volatile("rep stosl" : "+D"(to), "+c"(count) : "a"(pixel) : "memory");
}
#endif

// Single pixels up to a 32-byte boundary, so that no wide store straddles two cache lines.
void alignTo32(std::uint32_t*& to, std::uint32_t* end, auto&& onePixel) {
    while (to < end && reinterpret_cast<std::uintptr_t>(to) % 32) onePixel(*to++);
}

KORVEX_WIDEST_STORES
void fillSolid(std::uint32_t* to, std::uint32_t* end, std::uint32_t pixel) {
    // Widened from registers: built lane by lane, the pattern would pass through memory.
    const Pixels4 four = {pixel, pixel, pixel, pixel};
    const Pixels8 eight = __builtin_shufflevector(four, four, 0, 1, 2, 3, 0, 1, 2, 3);
    const std::ptrdiff_t count = end - to;
    if (count < wideSpan) {
        for (; end - to >= 4; to += 4) std::memcpy(to, &four, 16);
        while (to < end) *to++ = pixel;
        return;
    }
    // The ends as stores that may overlap the middle ones, rather than pixel loops whose
    // lengths change from span to span and mislead the branch predictor.
    std::memcpy(to, &eight, 32);
    std::memcpy(end - 8, &eight, 32);
    if (count <= 2 * wideSpan) return;
#ifdef KORVEX_STRING_STORE
    if (count >= stringStoreSpan) return stringStore(to + 8, end - 8, pixel);
#endif
    // The middle from a 32-byte boundary, so that no store straddles two cache lines.
    const std::uintptr_t next = (reinterpret_cast<std::uintptr_t>(to) + 32) & ~std::uintptr_t(31);
    to = reinterpret_cast<std::uint32_t*>(next);
    for (; end - to >= 16; to += 16) {  // a cache line a turn
        std::memcpy(to, &eight, 32);
        std::memcpy(to + 8, &eight, 32);
    }
    if (end - to > 8) std::memcpy(to, &eight, 32);
}

void xorSolid(std::uint32_t* to, std::uint32_t* end, std::uint32_t pixel) {
    if (end - to >= wideSpan) {
        alignTo32(to, end, [pixel](std::uint32_t& p) { p ^= pixel; });
        const Pixels4 four = {pixel, pixel, pixel, pixel};
        for (; end - to >= 4; to += 4) {
            Pixels4 block;
            std::memcpy(&block, to, 16);
            block ^= four;
            std::memcpy(to, &block, 16);
        }
    }
    while (to < end) *to++ ^= pixel;
}

// A row of an 8 by 8 tile laid from x0 to x1: the tile row is turned so that it starts at x0,
// then copied eight pixels at a time.
void copyTileRow(std::uint32_t* row, int x0, int x1, const std::uint32_t* tile, bool exclusive) {
    std::uint32_t turned[8];
    for (int k = 0; k < 8; ++k) turned[k] = tile[(x0 + k) & 7];
    Pixels4 low, high;
    std::memcpy(&low, turned, 16);
    std::memcpy(&high, turned + 4, 16);
    std::uint32_t* to = row + x0;
    std::uint32_t* const end = row + x1;
    for (; end - to >= 8; to += 8) {
        Pixels4 a = low, b = high;
        if (exclusive) {
            Pixels4 oldA, oldB;
            std::memcpy(&oldA, to, 16);
            std::memcpy(&oldB, to + 4, 16);
            a ^= oldA;
            b ^= oldB;
        }
        std::memcpy(to, &a, 16);
        std::memcpy(to + 4, &b, 16);
    }
    for (int k = 0; to < end; ++to, ++k) *to = exclusive ? *to ^ turned[k] : turned[k];
}

// Hatch rows, bit 7 the leftmost pixel, a 1 bit on a line.
std::uint8_t hatchRow(int hatch, int row) {
    const std::uint8_t falling = std::uint8_t(0x80 >> row);
    const std::uint8_t rising = std::uint8_t(0x01 << row);
    switch (hatch) {
        case HS_HORIZONTAL:
            return row == 0 ? 0xFF : 0x00;
        case HS_VERTICAL:
            return 0x80;
        case HS_FDIAGONAL:
            return falling;
        case HS_BDIAGONAL:
            return rising;
        case HS_CROSS:
            return row == 0 ? 0xFF : 0x80;
        default:
            return falling | rising;  // HS_DIAGCROSS
    }
}

}  // namespace

Paint Paint::solid(std::uint32_t pixel, Mix mix) {
    Paint paint;
    paint.pixel_ = pixel;
    paint.mix_ = mix;
    return paint;
}

Paint Paint::tiled(const std::uint32_t (&tile)[8][8], const std::uint8_t (&mask)[8], Mix mix) {
    Paint paint;
    paint.solid_ = false;
    paint.mix_ = mix;
    std::copy(&tile[0][0], &tile[0][0] + 64, &paint.tile_[0][0]);
    std::copy(mask, mask + 8, paint.mask_);
    return paint;
}

void Paint::paintSpan(std::uint32_t* row, int y, int x0, int x1) const {
    if (solid_) {
        if (mix_ == Mix::Copy) {
            fillSolid(row + x0, row + x1, pixel_);
        } else {
            xorSolid(row + x0, row + x1, pixel_);
        }
        return;
    }
    const std::uint32_t* tile = tile_[y & 7];
    const unsigned mask = mask_[y & 7];
    if (mask == 0xFF) {
        copyTileRow(row, x0, x1, tile, mix_ == Mix::Xor);
        return;
    }
    for (int x = x0; x < x1; ++x) {
        if (!(mask & (0x80u >> (x & 7)))) continue;
        row[x] = mix_ == Mix::Copy ? tile[x & 7] : row[x] ^ tile[x & 7];
    }
}

void Paint::fillLong(std::uint32_t* to, std::uint32_t* end, std::uint32_t pixel) {
    fillSolid(to, end, pixel);
}

void Paint::block(std::uint32_t* pixels, std::ptrdiff_t stride, int y0, int y1, int x0,
                  int x1) const {
    std::uint32_t* row = pixels + y0 * stride;
    if (!solid_ || mix_ != Mix::Copy) {
        for (int y = y0; y < y1; ++y, row += stride) span(row, y, x0, x1);
    } else if (x0 == 0 && x1 == stride) {
        fillSolid(row, row + (y1 - y0) * stride, pixel_);  // whole rows lie end to end
    } else if (x1 - x0 < longSpan) {
        // Narrow blocks (small bars, a figure's interior) are filled in place, without a call
        // per row.
        const Pixels4 four = {pixel_, pixel_, pixel_, pixel_};
        for (int y = y0; y < y1; ++y, row += stride) {
            std::uint32_t* to = row + x0;
            std::uint32_t* const end = row + x1;
            for (; end - to >= 4; to += 4) std::memcpy(to, &four, 16);
            while (to < end) *to++ = pixel_;
        }
    } else {
        for (int y = y0; y < y1; ++y, row += stride) fillSolid(row + x0, row + x1, pixel_);
    }
}

Canvas::Canvas(DeviceContext& dc)
    : bitmap_(dc.bitmap), originX_(dc.viewportOrg.x), originY_(dc.viewportOrg.y) {
    if (!bitmap_) return;
    clip_ = {0, 0, bitmap_->width(), bitmap_->height()};
    if (dc.hasClip) {
        clip_.left = std::max<int>(clip_.left, dc.clip.left);
        clip_.top = std::max<int>(clip_.top, dc.clip.top);
        clip_.right = std::min<int>(clip_.right, dc.clip.right);
        clip_.bottom = std::min<int>(clip_.bottom, dc.clip.bottom);
    }
    if (clip_.empty()) clip_ = {};
}

std::uint32_t Canvas::pixelFor(COLORREF color) const {
    const std::uint32_t pixel = toPixel(color);
    if (!bitmap_ || bitmap_->bitsPerPixel() != 1) return pixel;
    // Monochrome bitmaps keep black and white words only: the brighter colours become white.
    const int luma = 299 * GetRValue(color) + 587 * GetGValue(color) + 114 * GetBValue(color);
    return luma >= 128 * 1000 ? 0xFFFFFFu : 0u;
}

Mix mixOf(const DeviceContext& dc) {
    return dc.rop2 == R2_XORPEN ? Mix::Xor : Mix::Copy;
}

Paint penPaint(const DeviceContext& dc, const Canvas& canvas) {
    return Paint::solid(canvas.pixelFor(dc.pen ? dc.pen->color : 0), mixOf(dc));
}

Paint brushPaint(const DeviceContext& dc, const Brush& brush, const Canvas& canvas) {
    const Mix mix = mixOf(dc);
    if (brush.style == BS_SOLID) return Paint::solid(canvas.pixelFor(brush.color), mix);

    std::uint32_t tile[8][8];
    std::uint8_t mask[8];
    if (brush.style == BS_HATCHED) {
        const std::uint32_t line = canvas.pixelFor(brush.color);
        const std::uint32_t gap = canvas.pixelFor(dc.bkColor);
        const bool opaque = dc.bkMode != TRANSPARENT;
        for (int y = 0; y < 8; ++y) {
            const std::uint8_t bits = hatchRow(brush.hatch, y);
            for (int x = 0; x < 8; ++x) tile[y][x] = (bits & (0x80 >> x)) ? line : gap;
            mask[y] = opaque ? 0xFF : bits;
        }
    } else {
        const std::uint32_t zero = canvas.pixelFor(dc.textColor);
        const std::uint32_t one = canvas.pixelFor(dc.bkColor);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) tile[y][x] = (brush.pattern[y] & (0x80 >> x)) ? one : zero;
            mask[y] = 0xFF;
        }
    }
    return Paint::tiled(tile, mask, mix);
}

}  // namespace platform::raster
