// Reading and writing pixels: single pixels through a device context (logical coordinates,
// inside the clip region only) and whole bitmaps as raw rows. A 32-bit row is 4 bytes a pixel in
// the page's own order (B, G, R, unused), so rows copy unchanged; a 1-bit row packs 8 pixels a
// byte, bit 7 leftmost, padded to an even number of bytes.
#include <algorithm>
#include <cstring>

#include "../kernel/kernel.h"
#include "raster.h"
#include "rows.h"

namespace platform {

namespace {

#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define KORVEX_WIDE_COPY __attribute__((target_clones("avx2", "default")))
#else
#define KORVEX_WIDE_COPY
#endif

using Words8 = std::uint32_t __attribute__((vector_size(32)));

}  // namespace

// Eight a turn, at memcpy's pace, the rest one by one.
KORVEX_WIDE_COPY
void copyPixelsMasked(std::uint32_t* to, const BYTE* from, std::size_t count) {
    constexpr std::uint32_t m = 0x00FFFFFFu;
    std::size_t x = 0;
    for (; x + 8 <= count; x += 8) {
        Words8 pixels;
        std::memcpy(&pixels, from + 4 * x, 32);
        pixels &= Words8{m, m, m, m, m, m, m, m};
        std::memcpy(to + x, &pixels, 32);
    }
    for (; x < count; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, from + 4 * x, 4);
        to[x] = pixel & m;
    }
}

namespace {

using raster::i64;

LONG rowBytes(const Bitmap& bitmap) {
    if (bitmap.bitsPerPixel() == 1) return LONG((i64(bitmap.width()) + 15) / 16 * 2);
    return LONG(i64(bitmap.width()) * 4);
}

// The device pixel behind a logical point, or null outside the bitmap or the clip region.
std::uint32_t* clippedPixel(const raster::Canvas& canvas, int x, int y) {
    const raster::ClipBox& clip = canvas.clip();
    const i64 px = canvas.deviceX(x);
    const i64 py = canvas.deviceY(y);
    if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) return nullptr;
    return canvas.row(int(py)) + px;
}

}  // namespace

int GetObjectA(HGDIOBJ object, int size, void* out) {
    auto* bitmap = gdiCast<Bitmap>(object);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!out) return sizeof(BITMAP);
    if (size < int(sizeof(BITMAP))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAP description{
        0, bitmap->width(), bitmap->height(), rowBytes(*bitmap), 1, WORD(bitmap->bitsPerPixel()),
        0};
    std::memcpy(out, &description, sizeof description);
    return sizeof(BITMAP);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
    if (!bitmap || count < 0) return 0;
    const i64 stride = rowBytes(*bitmap);
    if (!bits) return LONG(std::min<i64>(stride * bitmap->height(), INT32_MAX));
    auto* out = static_cast<BYTE*>(bits);
    i64 left = std::min<i64>(count, stride * bitmap->height());
    const i64 copied = left;
    for (int y = 0; left > 0; ++y) {
        const std::size_t n = std::size_t(std::min(left, stride));
        if (bitmap->bitsPerPixel() == 1) {
            for (std::size_t i = 0; i < n; ++i) {
                BYTE byte = 0;
                for (int b = 0; b < 8; ++b) {
                    const i64 x = i64(i) * 8 + b;
                    if (x < bitmap->width() && bitmap->row(y)[x]) byte |= BYTE(0x80 >> b);
                }
                out[i] = byte;
            }
        } else {
            std::memcpy(out, bitmap->row(y), n);
        }
        out += n;
        left -= i64(n);
    }
    return LONG(copied);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
    if (!bitmap || !bits) return 0;
    const i64 stride = rowBytes(*bitmap);
    auto* in = static_cast<const BYTE*>(bits);
    i64 left = std::min<i64>(count, stride * bitmap->height());
    const i64 copied = left;
    // Bits for every pixel of a 32-bit bitmap replace them all: a new one needs no zeroing.
    if (bitmap->bitsPerPixel() == 32 && left == stride * bitmap->height())
        bitmap->pixelsToOverwrite();
    for (int y = 0; left > 0; ++y) {
        const std::size_t n = std::size_t(std::min(left, stride));
        std::uint32_t* row = bitmap->row(y);
        if (bitmap->bitsPerPixel() == 1) {
            for (std::size_t i = 0; i < n; ++i) {
                for (int b = 0; b < 8; ++b) {
                    const i64 x = i64(i) * 8 + b;
                    if (x < bitmap->width()) row[x] = (in[i] & (0x80 >> b)) ? 0xFFFFFFu : 0u;
                }
            }
        } else {
            // One pass: each pixel is copied with its unused byte cleared, as in every page
            // pixel; a last pixel cut short keeps its other bytes.
            const std::size_t whole = n / 4;
            copyPixelsMasked(row, in, whole);
            if (n % 4) {
                std::memcpy(row + whole, in + 4 * whole, n % 4);
                row[whole] &= 0x00FFFFFFu;
            }
        }
        in += n;
        left -= i64(n);
    }
    return LONG(copied);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
    if (!dc) return FALSE;
    const raster::Canvas canvas(*dc);
    std::uint32_t* pixel = clippedPixel(canvas, x, y);
    if (!pixel) return FALSE;
    *pixel = canvas.pixelFor(color);
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    if (!dc) return CLR_INVALID;
    const raster::Canvas canvas(*dc);
    const std::uint32_t* pixel = clippedPixel(canvas, x, y);
    return pixel ? toColorref(*pixel) : CLR_INVALID;
}

}  // namespace platform
