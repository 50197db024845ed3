// Making pens, brushes, bitmaps and regions. Arguments are checked here once, so the drawing
// routines can trust every object they are handed: a pen's width fits an int and its dash array
// has 1 to 16 entries that do not all vanish; a hatch is one of the six; a pattern is 8 rows.
#include <algorithm>
#include <climits>
#include <iterator>
#include <new>
#include <stdexcept>

#include "../kernel/kernel.h"
#include "objects.h"

namespace platform {
namespace {

template <typename T>
T* refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// Runs `make`, turning a failed allocation into a null handle.
template <typename Make>
auto allocate(Make make) -> decltype(make()) {
    try {
        return make();
    } catch (const std::bad_alloc&) {
        SetLastError(12);  // ENOMEM
    } catch (const std::length_error&) {
        SetLastError(12);
    }
    return nullptr;
}

bool validDashes(DWORD count, const DWORD* dashes) {
    if (count == 0 || count > MAX_DASHES || !dashes) return false;
    for (DWORD i = 0; i < count; ++i) {
        if (dashes[i] != 0) return true;
    }
    return false;
}

}  // namespace

namespace {

// Whether ExtCreatePen makes a pen of these arguments.
bool validPen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD dashCount,
              const DWORD* dashes) {
    const DWORD kind = style & PS_STYLE_MASK;
    const DWORD type = style & PS_TYPE_MASK;
    if (!brush || brush->lbStyle != BS_SOLID || width > DWORD(INT_MAX)) return false;
    if (kind != PS_SOLID && kind != PS_NULL && kind != PS_USERSTYLE) return false;
    if (type == PS_GEOMETRIC) {
        // The raster engine draws square caps and bevel joins; other shapes are not offered.
        if ((style & PS_ENDCAP_MASK) != PS_ENDCAP_SQUARE || (style & PS_JOIN_MASK) != PS_JOIN_BEVEL)
            return false;
    } else if (type != PS_COSMETIC || width != 1 || kind == PS_USERSTYLE) {
        return false;
    }
    return kind == PS_USERSTYLE ? validDashes(dashCount, dashes) : (dashCount == 0 && !dashes);
}

// Gives a pen the arguments validPen accepted.
void setPen(Pen& pen, DWORD style, DWORD width, const LOGBRUSH& brush, DWORD dashCount,
            const DWORD* dashes) {
    const bool userStyle = (style & PS_STYLE_MASK) == PS_USERSTYLE;
    pen.style = style;
    pen.width = int(width);
    pen.color = brush.lbColor & 0x00FFFFFFu;
    pen.dashes.assign(dashes, dashes + dashCount);  // none unless the style is user-defined
    // A dash covers its length plus one pixel and a gap leaves its length less one, so dashes
    // whose gaps are all 0 or 1 draw a solid line: it is drawn as one, without the dash
    // bookkeeping on every call.
    bool& gapless = pen.gapless;
    gapless = userStyle;
    for (std::size_t j = 1; gapless && j < pen.dashes.size(); j += 2) gapless = pen.dashes[j] <= 1;
    // An odd count repeats with dash and gap swapped: every entry is a gap once.
    for (std::size_t j = 0; gapless && pen.dashes.size() % 2 && j < pen.dashes.size(); ++j)
        gapless = pen.dashes[j] <= 1;
}

// Whether a brush of this description can be made: a solid brush, one of the six hatches, or a
// pattern from a 1-bit bitmap at least 8 by 8 (lbHatch holds the bitmap).
bool validBrush(const LOGBRUSH& how) {
    switch (how.lbStyle) {
        case BS_SOLID:
            return true;
        case BS_HATCHED:
            return how.lbHatch <= std::uintptr_t(HS_DIAGCROSS);
        case BS_PATTERN: {
            const auto* bitmap = reinterpret_cast<const Bitmap*>(how.lbHatch);
            return bitmap && bitmap->bitsPerPixel() == 1 && bitmap->width() >= 8 &&
                   bitmap->height() >= 8;
        }
        default:
            return false;
    }
}

// Gives a brush the description validBrush accepted.
void setBrush(Brush& brush, const LOGBRUSH& how) {
    brush.style = how.lbStyle;
    brush.color = how.lbStyle == BS_PATTERN ? 0 : how.lbColor & 0x00FFFFFFu;
    brush.hatch = how.lbStyle == BS_HATCHED ? int(how.lbHatch) : 0;
    std::fill(std::begin(brush.pattern), std::end(brush.pattern), std::uint8_t(0));
    if (how.lbStyle != BS_PATTERN) return;
    const auto* bitmap = reinterpret_cast<const Bitmap*>(how.lbHatch);
    for (int y = 0; y < 8; ++y) {
        std::uint8_t bits = 0;
        for (int x = 0; x < 8; ++x) {
            if (bitmap->row(y)[x] != 0) bits |= std::uint8_t(0x80 >> x);
        }
        brush.pattern[y] = bits;
    }
}

HBRUSH createBrush(const LOGBRUSH& how) {
    if (!validBrush(how)) return refuse<Brush>();
    return allocate([&] {
        auto* brush = new Brush;
        setBrush(*brush, how);
        return brush;
    });
}

}  // namespace

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD dashCount,
                  const DWORD* dashes) {
    if (!validPen(style, width, brush, dashCount, dashes)) return refuse<Pen>();
    return allocate([&] {
        auto* pen = new Pen;
        setPen(*pen, style, width, *brush, dashCount, dashes);
        return pen;
    });
}

BOOL RemakePen(HPEN pen, DWORD style, DWORD width, const LOGBRUSH* brush, DWORD dashCount,
               const DWORD* dashes) {
    if (!pen || pen->stock || !validPen(style, width, brush, dashCount, dashes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    setPen(*pen, style, width, *brush, dashCount, dashes);
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return createBrush(LOGBRUSH{BS_SOLID, color, 0});
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL) return refuse<Brush>();
    return createBrush(LOGBRUSH{BS_HATCHED, color, std::uintptr_t(hatch)});
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    return createBrush(LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<std::uintptr_t>(bitmap)});
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* how) {
    if (!how) return refuse<Brush>();
    return createBrush(*how);
}

BOOL RemakeBrush(HBRUSH brush, const LOGBRUSH* how) {
    if (!brush || brush->stock || !how || !validBrush(*how)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    setBrush(*brush, *how);
    return TRUE;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32))
        return refuse<Bitmap>();
    Bitmap* bitmap = allocate([&] { return new Bitmap(width, height, int(bitsPerPixel)); });
    if (bitmap && bits) {
        BITMAP layout;
        GetObjectA(bitmap, sizeof layout, &layout);
        SetBitmapBits(bitmap, DWORD(layout.bmWidthBytes) * DWORD(height), bits);
    }
    return bitmap;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return allocate([&] {
        auto* region = new Region;
        region->rect = {std::min(left, right), std::min(top, bottom), std::max(left, right),
                        std::max(top, bottom)};
        return region;
    });
}

}  // namespace platform
