// Block transfers between device contexts, and between a context and 32-bit pixels in the
// caller's memory: the five raster operations, clipped to both bitmaps and to the destination's
// clip region before any pixel is touched.
#include <algorithm>
#include <cstring>

#include "objects.h"
#include "rows.h"

namespace platform {
namespace {

using i64 = long long;

// A transfer once clipped: destination and source corners in device pixels, and the extent.
struct Transfer {
    int dx = 0, dy = 0, sx = 0, sy = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Device pixels that may change: left/top inclusive, right/bottom exclusive.
struct Box {
    i64 left, top, right, bottom;
};

// Where a context's bitmap may change: the bitmap within the clip region.
Box changeableBox(const DeviceContext& dc) {
    Box box{0, 0, dc.bitmap->width(), dc.bitmap->height()};
    if (dc.hasClip) {
        box.left = std::max<i64>(box.left, dc.clip.left);
        box.top = std::max<i64>(box.top, dc.clip.top);
        box.right = std::min<i64>(box.right, dc.clip.right);
        box.bottom = std::min<i64>(box.bottom, dc.clip.bottom);
    }
    return box;
}

// Clips width by height pixels from (sx, sy) of a source of sourceWidth by sourceHeight onto
// (dx, dy) inside the destination box, in 64 bits: logical coordinates plus a viewport origin
// may leave the int range.
Transfer clip(i64 dx, i64 dy, i64 w, i64 h, const Box& to, i64 sx, i64 sy, i64 sourceWidth,
              i64 sourceHeight) {
    if (w <= 0 || h <= 0) return {};
    // Trim the left/top edges against the destination and then the source.
    auto trimStart = [](i64& d, i64& s, i64& extent, i64 dMin) {
        if (d < dMin) {
            extent -= dMin - d;
            s += dMin - d;
            d = dMin;
        }
        if (s < 0) {
            extent += s;
            d -= s;
            s = 0;
        }
    };
    trimStart(dx, sx, w, to.left);
    trimStart(dy, sy, h, to.top);
    w = std::min({w, to.right - dx, sourceWidth - sx});
    h = std::min({h, to.bottom - dy, sourceHeight - sy});
    if (w <= 0 || h <= 0) return {};
    return {int(dx), int(dy), int(sx), int(sy), int(w), int(h)};
}

// One row of a raster operation other than a copy: `from` holds 4-byte pixels at any alignment.
template <typename Op>
void combineRow(std::uint32_t* to, const BYTE* from, int count, Op op) {
    for (int i = 0; i < count; ++i) {
        std::uint32_t source;
        std::memcpy(&source, from + 4 * std::size_t(i), 4);
        to[i] = op(to[i], source) & 0x00FFFFFFu;
    }
}

// Combines the rows of `from`, `fromStride` bytes apart, into the transfer's rectangle of `dst`
// by one of the four raster operations that read the destination or invert the source; false
// for any other.
bool combineRows(Bitmap& dst, const Transfer& t, const BYTE* from, std::ptrdiff_t fromStride,
                 DWORD rop) {
    auto each = [&](auto op) {
        for (int row = 0; row < t.height; ++row, from += fromStride)
            combineRow(dst.row(t.dy + row) + t.dx, from, t.width, op);
        return true;
    };
    switch (rop) {
        case SRCINVERT:
            return each([](auto d, auto s) { return d ^ s; });
        case SRCPAINT:
            return each([](auto d, auto s) { return d | s; });
        case SRCAND:
            return each([](auto d, auto s) { return d & s; });
        case NOTSRCCOPY:
            return each([](auto, auto s) { return ~s; });
        default:
            return false;
    }
}

}  // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    if (!destination || !source || !destination->bitmap || !source->bitmap) return FALSE;
    Bitmap& dst = *destination->bitmap;
    const Bitmap& src = *source->bitmap;
    const Transfer t =
        clip(i64(x) + destination->viewportOrg.x, i64(y) + destination->viewportOrg.y, width,
             height, changeableBox(*destination), i64(sourceX) + source->viewportOrg.x,
             i64(sourceY) + source->viewportOrg.y, src.width(), src.height());
    if (t.empty()) return TRUE;
    if (rop != SRCCOPY) {
        return combineRows(dst, t, reinterpret_cast<const BYTE*>(src.row(t.sy) + t.sx),
                           src.stride() * std::ptrdiff_t(4), rop);
    }
    // A copy onto a window's screen is offered to the window first: a paint's copy from a page
    // the screen can show by itself is not made at all.
    if (destination->window && t.dx == t.sx && t.dy == t.sy && &dst != &src &&
        destination->window->takeCopyFrom(*source->bitmap))
        return TRUE;
    // A copy over the whole of a new bitmap (a capture's) skips its zeroing.
    if (t.dx == 0 && t.dy == 0 && t.width == dst.width() && t.height == dst.height() &&
        &dst != &src)
        dst.pixelsToOverwrite();
    const std::size_t bytes = std::size_t(t.width) * 4;
    if (&dst == &src && t.dy > t.sy) {
        for (int row = t.height - 1; row >= 0; --row)
            std::memmove(dst.row(t.dy + row) + t.dx, src.row(t.sy + row) + t.sx, bytes);
    } else {
        for (int row = 0; row < t.height; ++row)
            std::memmove(dst.row(t.dy + row) + t.dx, src.row(t.sy + row) + t.sx, bytes);
    }
    return TRUE;
}

BOOL BitBltFromMemory(HDC destination, int x, int y, int width, int height, const void* pixels,
                      DWORD rop) {
    if (!destination || !destination->bitmap || !pixels ||
        destination->bitmap->bitsPerPixel() != 32)
        return FALSE;
    Bitmap& dst = *destination->bitmap;
    const Transfer t =
        clip(i64(x) + destination->viewportOrg.x, i64(y) + destination->viewportOrg.y, width,
             height, changeableBox(*destination), 0, 0, width, height);
    const std::ptrdiff_t fromStride = std::ptrdiff_t(width) * 4;
    const BYTE* from =
        static_cast<const BYTE*>(pixels) + t.sy * fromStride + std::ptrdiff_t(t.sx) * 4;
    if (t.empty()) return TRUE;
    if (rop != SRCCOPY) return combineRows(dst, t, from, fromStride, rop);
    // Whole rows lying end to end on both sides go as one run.
    if (t.dx == 0 && t.width == width && t.width == dst.stride()) {
        copyPixelsMasked(dst.row(t.dy), from, std::size_t(t.width) * std::size_t(t.height));
        return TRUE;
    }
    for (int row = 0; row < t.height; ++row, from += fromStride)
        copyPixelsMasked(dst.row(t.dy + row) + t.dx, from, std::size_t(t.width));
    return TRUE;
}

BOOL BitBltToMemory(void* pixels, int width, int height, HDC source, int x, int y) {
    if (!pixels || !source || !source->bitmap || source->bitmap->bitsPerPixel() != 32 ||
        width <= 0 || height <= 0)
        return FALSE;
    const Bitmap& src = *source->bitmap;
    const Transfer t =
        clip(0, 0, width, height, Box{0, 0, width, height}, i64(x) + source->viewportOrg.x,
             i64(y) + source->viewportOrg.y, src.width(), src.height());
    auto* to = static_cast<BYTE*>(pixels);
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (t.width != width || t.height != height) std::memset(to, 0, rowBytes * std::size_t(height));
    if (t.empty()) return TRUE;
    to += std::size_t(t.dy) * rowBytes + std::size_t(t.dx) * 4;
    // Whole rows lying end to end on both sides go as one run.
    if (t.sx == 0 && t.width == width && width == src.stride()) {
        std::memcpy(to, src.row(t.sy), rowBytes * std::size_t(t.height));
        return TRUE;
    }
    for (int row = 0; row < t.height; ++row, to += rowBytes)
        std::memcpy(to, src.row(t.sy + row) + t.sx, std::size_t(t.width) * 4);
    return TRUE;
}

}  // namespace platform
