// The drawing object classes behind the GDI handles. A page is a Bitmap of 32-bit pixels,
// 0x00RRGGBB, rows top-down; a DeviceContext holds the drawing state used on the bitmap selected
// into it. Stock objects are shared and never deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi.h"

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
    virtual ~GdiObject() = default;
    bool stock = false;
    int selections = 0;  // how many device contexts hold this object now
};

class Bitmap final : public GdiObject {
public:
    // A zero-filled bitmap owning its pixels. Only 32 and 1 bits per pixel are made; a 1-bit
    // bitmap keeps its pixels as 0x000000 and 0xFFFFFF words so every routine reads one format.
    Bitmap(int width, int height, int bitsPerPixel);
    // A bitmap over memory someone else owns (a window's screen buffer); stride in pixels.
    Bitmap(int width, int height, std::uint32_t* pixels, int stride);

    int width() const { return width_; }
    int height() const { return height_; }
    int bitsPerPixel() const { return bitsPerPixel_; }
    int stride() const { return stride_; }
    std::uint32_t* row(int y) { return pixels_ + std::ptrdiff_t(y) * stride_; }
    const std::uint32_t* row(int y) const { return pixels_ + std::ptrdiff_t(y) * stride_; }
    std::uint32_t* pixels() { return pixels_; }

private:
    int width_;
    int height_;
    int bitsPerPixel_;
    int stride_;
    std::vector<std::uint32_t> owned_;
    std::uint32_t* pixels_;
};

class Pen final : public GdiObject {
public:
    DWORD style = PS_SOLID;  // PS_SOLID, PS_NULL or PS_USERSTYLE, with the cap and join bits
    int width = 1;
    COLORREF color = 0;
    std::vector<DWORD> dashes;  // on, off, on, ... lengths in pixels for PS_USERSTYLE
    bool gapless = false;       // dashes that leave no pixel out: drawn as a solid line
};

class Brush final : public GdiObject {
public:
    UINT style = BS_SOLID;  // BS_SOLID, BS_NULL, BS_HATCHED or BS_PATTERN
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: 8 rows of 8 bits, bit 7 leftmost; 0 bits take the text colour and 1 bits the
    // background colour of the device context the brush is used in.
    std::uint8_t pattern[8] = {};
};

class Region final : public GdiObject {
public:
    RECT rect{0, 0, 0, 0};  // rectangular regions only; empty when right <= left or bottom <= top
};

// A logical palette. Pages are true-colour, so a palette only lends its colours to the colour
// tables of the 8-bit-or-fewer DIBs made while it is selected.
class Palette final : public GdiObject {
public:
    std::vector<PALETTEENTRY> entries;
};
// The stock DEFAULT_PALETTE's entries: the 20 static colours.
std::vector<PALETTEENTRY> staticPaletteEntries();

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
    Font* font = nullptr;
    Palette* palette = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    POINT position{0, 0};
    POINT viewportOrg{0, 0};
    bool hasClip = false;
    RECT clip{0, 0, 0, 0};  // device coordinates, when hasClip
    HWND window = nullptr;  // the window whose screen this context draws on, if any
    // A printer context's device; `bitmap` is then a one-pixel scratch bitmap of its own.
    std::unique_ptr<OutputDevice> device;
};

}  // namespace platform
