// Paints and canvases: how a pen or brush of a device context becomes pixel values, and the clip
// box of one drawing call. Hatch and pattern tiles are aligned to the page's (0, 0).
#include <algorithm>

#include "raster.h"

namespace platform::raster {
namespace {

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

void Paint::span(std::uint32_t* row, int y, int x0, int x1) const {
    if (solid_) {
        if (mix_ == Mix::Copy) {
            std::fill(row + x0, row + x1, pixel_);
        } else {
            for (int x = x0; x < x1; ++x) row[x] ^= pixel_;
        }
        return;
    }
    const std::uint32_t* tile = tile_[y & 7];
    const unsigned mask = mask_[y & 7];
    if (mask == 0xFF) {
        if (mix_ == Mix::Copy) {
            for (int x = x0; x < x1; ++x) row[x] = tile[x & 7];
        } else {
            for (int x = x0; x < x1; ++x) row[x] ^= tile[x & 7];
        }
        return;
    }
    for (int x = x0; x < x1; ++x) {
        if (!(mask & (0x80u >> (x & 7)))) continue;
        row[x] = mix_ == Mix::Copy ? tile[x & 7] : row[x] ^ tile[x & 7];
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
