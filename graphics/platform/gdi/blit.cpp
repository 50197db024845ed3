// Block transfers between device contexts: the five raster operations, clipped to both bitmaps
// and to the destination's clip region before any pixel is touched.
#include <algorithm>
#include <cstring>

#include "objects.h"

namespace platform {
namespace {

template <typename Op>
void combineRows(Bitmap& dst, int dx, int dy, const Bitmap& src, int sx, int sy, int w, int h,
                 Op op) {
    for (int row = 0; row < h; ++row) {
        std::uint32_t* d = dst.row(dy + row) + dx;
        const std::uint32_t* s = src.row(sy + row) + sx;
        for (int i = 0; i < w; ++i) d[i] = op(d[i], s[i]) & 0x00FFFFFFu;
    }
}

}  // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    if (!destination || !source || !destination->bitmap || !source->bitmap) return FALSE;
    Bitmap& dst = *destination->bitmap;
    const Bitmap& src = *source->bitmap;

    // Work in 64 bits: logical coordinates plus the viewport origin may leave the int range.
    long long dx = (long long)x + destination->viewportOrg.x;
    long long dy = (long long)y + destination->viewportOrg.y;
    long long sx = (long long)sourceX + source->viewportOrg.x;
    long long sy = (long long)sourceY + source->viewportOrg.y;
    long long w = width, h = height;
    if (w <= 0 || h <= 0) return TRUE;

    long long left = 0, top = 0, right = dst.width(), bottom = dst.height();
    if (destination->hasClip) {
        left = std::max<long long>(left, destination->clip.left);
        top = std::max<long long>(top, destination->clip.top);
        right = std::min<long long>(right, destination->clip.right);
        bottom = std::min<long long>(bottom, destination->clip.bottom);
    }
    // Trim the left/top edges against the destination and then the source.
    auto trimStart = [&](long long& d, long long& s, long long& extent, long long dMin) {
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
    trimStart(dx, sx, w, left);
    trimStart(dy, sy, h, top);
    w = std::min({w, right - dx, (long long)src.width() - sx});
    h = std::min({h, bottom - dy, (long long)src.height() - sy});
    if (w <= 0 || h <= 0) return TRUE;

    const int ix = int(dx), iy = int(dy), isx = int(sx), isy = int(sy), iw = int(w), ih = int(h);
    switch (rop) {
        case SRCCOPY:
            // A copy onto a window's screen is offered to the window first: a paint's copy from
            // a page the screen can show by itself is not made at all.
            if (destination->window && ix == isx && iy == isy && &dst != &src &&
                destination->window->takeCopyFrom(*source->bitmap))
                return TRUE;
            // A copy over the whole of a new bitmap (a capture's, getimage's) skips its zeroing.
            if (ix == 0 && iy == 0 && iw == dst.width() && ih == dst.height() && &dst != &src)
                dst.pixelsToOverwrite();
            if (&dst == &src && iy > isy) {
                for (int row = ih - 1; row >= 0; --row)
                    std::memmove(dst.row(iy + row) + ix, src.row(isy + row) + isx, iw * 4u);
            } else {
                for (int row = 0; row < ih; ++row)
                    std::memmove(dst.row(iy + row) + ix, src.row(isy + row) + isx, iw * 4u);
            }
            return TRUE;
        case SRCINVERT:
            combineRows(dst, ix, iy, src, isx, isy, iw, ih, [](auto d, auto s) { return d ^ s; });
            return TRUE;
        case SRCPAINT:
            combineRows(dst, ix, iy, src, isx, isy, iw, ih, [](auto d, auto s) { return d | s; });
            return TRUE;
        case SRCAND:
            combineRows(dst, ix, iy, src, isx, isy, iw, ih, [](auto d, auto s) { return d & s; });
            return TRUE;
        case NOTSRCCOPY:
            combineRows(dst, ix, iy, src, isx, isy, iw, ih, [](auto, auto s) { return ~s; });
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace platform
