// Device contexts, bitmaps, object selection, stock objects and the viewport origin.
#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>

#include "../kernel/kernel.h"
#include "objects.h"

namespace platform {

// Allocates width × height 32-bit words with a stride of width, whatever bitsPerPixel says. The
// words are left uninitialised, and unzeroed_ records that until zeroFill runs. A failed
// allocation throws out of the constructor, and CreateCompatibleBitmap catches it.
Bitmap::Bitmap(int width, int height, int bitsPerPixel)
    : GdiObject(kKind),
      width_(width),
      height_(height),
      bitsPerPixel_(bitsPerPixel),
      stride_(width),
      owned_(new std::uint32_t[std::size_t(width) * std::size_t(height)]),
      pixels_(owned_.get()),
      unzeroed_(true) {}

// Clears width × height words from pixels_ as one run, which matches the owned layout where the
// stride equals the width, then clears the flag.
void Bitmap::zeroFill() const {
    std::fill_n(pixels_, std::size_t(width_) * std::size_t(height_), 0u);
    unzeroed_ = false;
}

// Wraps the caller's pixels at 32 bits without owning them; rows lie stride words apart.
Bitmap::Bitmap(int width, int height, std::uint32_t* pixels, int stride)
    : GdiObject(kKind),
      width_(width),
      height_(height),
      bitsPerPixel_(32),
      stride_(stride),
      pixels_(pixels) {}

// Like the wrapping constructor, but storage_ keeps whatever holds the pixels alive for as long as
// the bitmap lives.
Bitmap::Bitmap(int width, int height, std::uint32_t* pixels, int stride,
               std::unique_ptr<BitmapStorage> storage)
    : GdiObject(kKind),
      width_(width),
      height_(height),
      bitsPerPixel_(32),
      stride_(stride),
      storage_(std::move(storage)),
      pixels_(pixels) {}

namespace {

// Stock objects are skipped by take and drop and refused by DeleteObject, so they live for the
// whole process.
template <typename T>
T* makeStock(T* object) {
    object->stock = true;
    return object;
}

// A new memory device context holds this 1 by 1 monochrome bitmap until a page is selected.
Bitmap* defaultBitmap() {
    // A function-local static, built once on first use even when threads race, and never freed.
    static Bitmap* bitmap = makeStock(new Bitmap(1, 1, 1));
    return bitmap;
}

// Each call makes a new pen; GetStockObject calls it once for each of its statics.
Pen* stockPen(COLORREF color, DWORD style) {
    auto* pen = makeStock(new Pen);
    pen->color = color;
    pen->style = style;
    return pen;
}

Brush* stockBrush(COLORREF color, UINT style) {
    auto* brush = makeStock(new Brush);
    brush->color = color;
    brush->style = style;
    return brush;
}

// Null until lendDefaultFont stores a source; the release store pairs with the acquire load below.
std::atomic<DefaultFontSource> defaultFontSource{nullptr};

GdiObject* defaultFont() {
    const DefaultFontSource source = defaultFontSource.load(std::memory_order_acquire);
    // With no source, new contexts hold a null font, which take and drop ignore.
    return source ? source() : nullptr;
}

// Stock objects are shared by every thread's device contexts and never deleted, so only the
// selections of the caller's own objects are counted.
void take(GdiObject* object) {
    if (object && !object->stock) ++object->selections;
}
void drop(GdiObject* object) {
    if (object && !object->stock) --object->selections;
}

// Replaces what `slot` holds with `object` and returns the previous object.
template <typename T>
HGDIOBJ swapInto(T*& slot, T* object) {
    // Taking before dropping keeps the count above zero when an object is swapped with itself, so
    // it never looks unselected mid-swap.
    T* previous = slot;
    take(object);
    drop(previous);
    slot = object;
    return previous;
}

}  // namespace

void lendDefaultFont(DefaultFontSource source) {
    defaultFontSource.store(source, std::memory_order_release);
}

// Each stock object is built on the first call to this function, whichever index that call asks
// for.
HGDIOBJ GetStockObject(int which) {
    static Brush* white = stockBrush(RGB(255, 255, 255), BS_SOLID);
    static Brush* black = stockBrush(RGB(0, 0, 0), BS_SOLID);
    static Brush* hollow = stockBrush(0, BS_NULL);
    static Pen* whitePen = stockPen(RGB(255, 255, 255), PS_SOLID);
    static Pen* blackPen = stockPen(RGB(0, 0, 0), PS_SOLID);
    static Pen* nullPen = stockPen(0, PS_NULL);
    static Palette* defaultPalette = makeStock(new Palette);
    switch (which) {
        case WHITE_BRUSH:
            return white;
        case BLACK_BRUSH:
            return black;
        case NULL_BRUSH:
            return hollow;
        case WHITE_PEN:
            return whitePen;
        case BLACK_PEN:
            return blackPen;
        case NULL_PEN:
            return nullPen;
        case DEFAULT_PALETTE:
            return defaultPalette;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

// The reference context is not read. Every slot goes through swapInto, so a caller's font from the
// default source is counted like a selection.
HDC CreateCompatibleDC(HDC) {
    auto* dc = new (std::nothrow) DeviceContext;
    if (!dc) return nullptr;
    swapInto(dc->bitmap, defaultBitmap());
    swapInto(dc->pen, static_cast<Pen*>(GetStockObject(BLACK_PEN)));
    swapInto(dc->brush, static_cast<Brush*>(GetStockObject(WHITE_BRUSH)));
    swapInto(dc->font, defaultFont());
    swapInto(dc->palette, static_cast<Palette*>(GetStockObject(DEFAULT_PALETTE)));
    return dc;
}

// Only the selections are released, not the objects themselves, so the caller's objects become
// deletable with DeleteObject afterwards.
BOOL DeleteDC(HDC dc) {
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    drop(dc->bitmap);
    drop(dc->pen);
    drop(dc->brush);
    drop(dc->font);
    drop(dc->palette);
    delete dc;
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height) {
    // Zero width or height is accepted and makes an empty bitmap.
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A bitmap made for a window's device context may live where the window system can show
    // it from without a copy.
    if (reference && reference->window) {
        // When the window yields no bitmap, an ordinary memory bitmap is made instead.
        if (Bitmap* shown = reference->window->createBitmap(width, height)) return shown;
    }
    try {
        return new Bitmap(width, height, 32);
    } catch (const std::bad_alloc&) {
        SetLastError(12);  // ENOMEM
        return nullptr;
    } catch (const std::length_error&) {
        SetLastError(12);
        return nullptr;
    }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (auto* bitmap = gdiCast<Bitmap>(object)) {
        // A bitmap lives in one device context at a time.
        if (bitmap->selections > 0 && dc->bitmap != bitmap && !bitmap->stock) return nullptr;
        return swapInto(dc->bitmap, bitmap);
    }
    if (auto* pen = gdiCast<Pen>(object)) return swapInto(dc->pen, pen);
    if (auto* brush = gdiCast<Brush>(object)) return swapInto(dc->brush, brush);
    // Fonts are matched by kind and held as plain GdiObject.
    if (object->kind == GdiObject::Kind::Font) return swapInto(dc->font, object);
    if (auto* region = gdiCast<Region>(object)) {
        // A region's rectangle is copied rather than the region being held, so no selection is
        // counted. The region itself is returned in place of a previous object.
        dc->hasClip = true;
        dc->clip = region->rect;
        return object;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
    if (!dc) return nullptr;
    switch (kind) {
        case OBJ_PEN:
            return dc->pen;
        case OBJ_BRUSH:
            return dc->brush;
        case OBJ_BITMAP:
            return dc->bitmap;
        case OBJ_PAL:
            // A context whose palette slot is null still reports the stock palette.
            return dc->palette ? dc->palette : GetStockObject(DEFAULT_PALETTE);
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    // Fails without an error code while the object is selected anywhere, for example between
    // SelectObject and DeleteDC.
    if (!object || object->stock || object->selections > 0) return FALSE;
    delete object;
    return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) return FALSE;
    if (previous) *previous = dc->viewportOrg;
    dc->viewportOrg = {x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
    if (!dc || !origin) return FALSE;
    *origin = dc->viewportOrg;
    return TRUE;
}

// Logical and device coordinates differ by the viewport origin only; the sums wrap like the
// 32-bit arithmetic they model instead of overflowing.
static LONG wrapAdd(LONG a, LONG b) {
    // Unsigned addition wraps instead of overflowing: 0x7FFFFFFF + 1 gives INT32_MIN.
    return LONG(std::uint32_t(a) + std::uint32_t(b));
}
static LONG wrapSub(LONG a, LONG b) {
    return LONG(std::uint32_t(a) - std::uint32_t(b));
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
    // A null array with a count of zero or less succeeds and changes nothing.
    if (!dc || (!points && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x = wrapAdd(points[i].x, dc->viewportOrg.x);
        points[i].y = wrapAdd(points[i].y, dc->viewportOrg.y);
    }
    return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
    if (!dc || (!points && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) {
        // Exactly undoes LPtoDP, even where the sums wrapped, so a round trip restores each point.
        points[i].x = wrapSub(points[i].x, dc->viewportOrg.x);
        points[i].y = wrapSub(points[i].y, dc->viewportOrg.y);
    }
    return TRUE;
}

}  // namespace platform
