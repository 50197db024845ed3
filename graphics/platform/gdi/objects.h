// The drawing object classes behind the GDI handles. A page is a Bitmap of 32-bit pixels,
// 0x00RRGGBB, rows top-down; a DeviceContext holds the drawing state used on the bitmap selected
// into it. Stock objects are shared and never deleted.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "gdi.h"
#include "window_link.h"

namespace platform {

// Page pixel <-> COLORREF (0x00BBGGRR).
constexpr std::uint32_t toPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF toColorref(std::uint32_t pixel) {
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

class GdiObject {
public:
    // What the object is, so that a handle is told apart without a dynamic_cast: setcolor
    // alone selects and deletes four pens.
    enum class Kind { Bitmap, Pen, Brush, Font, Region, Palette };
    explicit GdiObject(Kind kind) : kind(kind) {}
    virtual ~GdiObject() = default;
    const Kind kind;
    bool stock = false;
    int selections = 0;  // how many device contexts hold this object now
};

// The object as a T, or null when it is something else.
template <typename T>
T* gdiCast(GdiObject* object) {
    return object && object->kind == T::kKind ? static_cast<T*>(object) : nullptr;
}

// Memory a window system lends a bitmap its pixels from (shared with the display server), freed
// with the bitmap.
class BitmapStorage {
public:
    virtual ~BitmapStorage() = default;
};

class Bitmap final : public GdiObject {
public:
    static constexpr Kind kKind = Kind::Bitmap;
    // A zero-filled bitmap owning its pixels. Only 32 and 1 bits per pixel are made; a 1-bit
    // bitmap keeps its pixels as 0x000000 and 0xFFFFFF words so every routine reads one format.
    Bitmap(int width, int height, int bitsPerPixel);
    // A bitmap over memory someone else owns (a window's screen buffer); stride in pixels.
    Bitmap(int width, int height, std::uint32_t* pixels, int stride);
    // A bitmap over the storage's memory, which it keeps until it goes.
    Bitmap(int width, int height, std::uint32_t* pixels, int stride,
           std::unique_ptr<BitmapStorage> storage);

    int width() const { return width_; }
    int height() const { return height_; }
    int bitsPerPixel() const { return bitsPerPixel_; }
    int stride() const { return stride_; }
    std::uint32_t* row(int y) { return pixels() + std::ptrdiff_t(y) * stride_; }
    const std::uint32_t* row(int y) const { return pixels() + std::ptrdiff_t(y) * stride_; }
    std::uint32_t* pixels() {
        if (unzeroed_) zeroFill();
        return pixels_;
    }
    const std::uint32_t* pixels() const {
        if (unzeroed_) zeroFill();
        return pixels_;
    }
    // The pixels for a caller about to write every one of them: a new bitmap's zero filling,
    // not yet done, is skipped (a full-size putimage would otherwise pay for it in vain).
    std::uint32_t* pixelsToOverwrite() {
        unzeroed_ = false;
        return pixels_;
    }
    BitmapStorage* storage() const { return storage_.get(); }

    // Set while a screen is being updated straight from these pixels (see WaitForPresent).
    std::atomic<bool> presenting{false};

private:
    int width_;
    int height_;
    int bitsPerPixel_;
    int stride_;
    void zeroFill() const;

    std::unique_ptr<std::uint32_t[]> owned_;
    std::unique_ptr<BitmapStorage> storage_;
    std::uint32_t* pixels_;
    // An owned bitmap's pixels are zeroed on first use rather than when it is made.
    mutable bool unzeroed_ = false;
};

// A pen's dash lengths, kept inside the pen: making a pen allocates nothing more than the pen.
class DashArray {
public:
    void assign(const DWORD* first, const DWORD* last) {
        size_ = std::size_t(last - first);
        std::copy(first, last, lengths_);
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    DWORD operator[](std::size_t index) const { return lengths_[index]; }
    const DWORD* begin() const { return lengths_; }
    const DWORD* end() const { return lengths_ + size_; }

private:
    std::size_t size_ = 0;
    DWORD lengths_[MAX_DASHES] = {};
};

class Pen final : public GdiObject {
public:
    static constexpr Kind kKind = Kind::Pen;
    Pen() : GdiObject(kKind) {}
    DWORD style = PS_SOLID;  // PS_SOLID, PS_NULL or PS_USERSTYLE, with the cap and join bits
    int width = 1;
    COLORREF color = 0;
    DashArray dashes;      // on, off, on, ... lengths in pixels for PS_USERSTYLE
    bool gapless = false;  // dashes that leave no pixel out: drawn as a solid line
};

class Brush final : public GdiObject {
public:
    static constexpr Kind kKind = Kind::Brush;
    Brush() : GdiObject(kKind) {}
    UINT style = BS_SOLID;  // BS_SOLID, BS_NULL, BS_HATCHED or BS_PATTERN
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: 8 rows of 8 bits, bit 7 leftmost; 0 bits take the text colour and 1 bits the
    // background colour of the device context the brush is used in.
    std::uint8_t pattern[8] = {};
};

class Region final : public GdiObject {
public:
    static constexpr Kind kKind = Kind::Region;
    Region() : GdiObject(kKind) {}
    RECT rect{0, 0, 0, 0};  // rectangular regions only; empty when right <= left or bottom <= top
};

// A palette: only the stock DEFAULT_PALETTE exists. Pages are true-colour, and the DIBs
// GetDIBits makes take the layer's own colour tables.
class Palette final : public GdiObject {
public:
    static constexpr Kind kKind = Kind::Palette;
    Palette() : GdiObject(kKind) {}
};

class DeviceContext;

// A device that is not a bitmap, such as a printer: the calls that can draw on it hand over to it.
class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    virtual int caps(int index) const = 0;
    virtual BOOL textOut(const DeviceContext& dc, int x, int y, const char* text, int length) = 0;
    // The destination is in the context's logical coordinates, the source rectangle in the source
    // bitmap's pixels; the part of it outside the bitmap draws nothing.
    virtual BOOL stretchFrom(const DeviceContext& dc, int x, int y, int width, int height,
                             const Bitmap& source, int sourceX, int sourceY, int sourceWidth,
                             int sourceHeight) = 0;
};

class DeviceContext {
public:
    Bitmap* bitmap = nullptr;
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    GdiObject* font = nullptr;  // of kind Font, an object of the font layer
    Palette* palette = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    POINT position{0, 0};
    POINT viewportOrg{0, 0};
    bool hasClip = false;
    RECT clip{0, 0, 0, 0};         // device coordinates, when hasClip
    WindowLink* window = nullptr;  // the window whose screen this context draws on, if any
    // A printer context's device; `bitmap` is then a one-pixel scratch bitmap of its own.
    std::unique_ptr<OutputDevice> device;
};

// The font a new device context holds, lent by the font layer above (gdi never calls up). Until
// it is lent, and in a program without the font layer, new contexts hold none.
using DefaultFontSource = GdiObject* (*)();
void lendDefaultFont(DefaultFontSource source);

}  // namespace platform
