// The device-independent bitmap toolkit: measuring a DIB block, and BitmapToDIB, which turns a
// captured page bitmap into a DIB block through the platform's GetDIBits for writeimagefile and
// the "Save image as..." command.
//
// Relies on the platform filling a header and its colour table in GetDIBits' first pass (null
// bits) and on movable blocks whose added bytes start as zero. Guarantees that BitmapToDIB
// reads and writes only inside the block it sizes, and that every size it works out fits in
// 32 bits or the capture is refused with null.
#include "dibutil.h"

#include <cstdlib>
#include <cstring>

#include "platform/gdi/objects.h"
#include "platform/user/user.h"

using namespace platform;

namespace {

BITMAPINFOHEADER infoHeaderOf(const char* dib) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    return header;
}

BITMAPCOREHEADER coreHeaderOf(const char* dib) {
    BITMAPCOREHEADER header;
    std::memcpy(&header, dib, sizeof header);
    return header;
}

DWORD headerSizeOf(const char* dib) {
    DWORD size;
    std::memcpy(&size, dib, sizeof size);
    return size;
}

bool isInfoHeader(const char* dib) {
    return headerSizeOf(dib) == kInfoHeaderSize;
}

WORD colorsForBitCount(unsigned bitCount) {
    switch (bitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

std::uint64_t imageRows(LONG height) {
    return std::uint64_t(std::llabs(height));
}

// The largest size any block can have: every size in a DIB is a 32-bit quantity.
constexpr std::uint64_t kLargestDib = 0xFFFFFFFFu;

// A block made for an info header of `bitCount` bits and its full colour table, with room for
// `imageBytes` of pixel rows; null when the sizes do not fit.
HDIB allocateDib(unsigned bitCount, std::uint64_t imageBytes) {
    const std::uint64_t bytes = kInfoHeaderSize + colorsForBitCount(bitCount) * 4ull + imageBytes;
    if (bytes > kLargestDib) return nullptr;
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(bytes));
}

// A header as this toolkit makes them: only size, bit count and compression vary.
BITMAPINFOHEADER makeInfoHeader(LONG width, LONG height, WORD bitCount, DWORD compression) {
    BITMAPINFOHEADER header{};
    header.biSize = kInfoHeaderSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = compression;
    return header;
}

// The image size rule: rows of the header's width and bit count times its height.
std::uint64_t computedImageBytes(const BITMAPINFOHEADER& header) {
    if (header.biWidth < 0) return kLargestDib + 1;
    return DIBRowBytes(header.biBitCount, DWORD(header.biWidth)) * imageRows(header.biHeight);
}

// The screen's device context for the length of a scope, with a palette selected into it.
class ScreenContext {
public:
    ScreenContext() : dc_(GetDC(nullptr)) {}
    ~ScreenContext() {
        if (selected_) {
            SelectPalette(dc_, previous_, TRUE);
            RealizePalette(dc_);
        }
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenContext(const ScreenContext&) = delete;
    ScreenContext& operator=(const ScreenContext&) = delete;

    explicit operator bool() const { return dc_ != nullptr; }
    HDC dc() const { return dc_; }
    // Selects the palette for the scope (not forced into the background) and realizes it;
    // the previous palette goes back, forced into the background, at the end of the scope.
    void usePalette(HPALETTE palette) {
        previous_ = SelectPalette(dc_, palette, FALSE);
        selected_ = true;
        RealizePalette(dc_);
    }

private:
    HDC dc_;
    HPALETTE previous_ = nullptr;
    bool selected_ = false;
};

// The bits one screen bitmap needs in a DIB: 16- and 32-bit bitmaps become 24-bit DIBs.
WORD captureBitCount(unsigned measured) {
    if (measured <= 1) return 1;
    if (measured <= 4) return 4;
    if (measured <= 8) return 8;
    return 24;
}

// Reads the rows of `bitmap` into the block in the format its header describes; 0 rows when
// the platform could not.
int readRowsInto(const DibLock& block, HDC dc, HBITMAP bitmap) {
    const BITMAPINFOHEADER header = infoHeaderOf(block.bytes());
    return GetDIBits(dc, bitmap, 0, UINT(imageRows(header.biHeight)), FindDIBBits(block.bytes()),
                     block.info(), DIB_RGB_COLORS);
}

}  // namespace

WORD DIBNumColors(const char* dib) {
    if (isInfoHeader(dib)) {
        const BITMAPINFOHEADER header = infoHeaderOf(dib);
        if (header.biClrUsed != 0) return WORD(header.biClrUsed);
        return colorsForBitCount(header.biBitCount);
    }
    return colorsForBitCount(coreHeaderOf(dib).bcBitCount);
}

WORD PaletteSize(const char* dib) {
    if (isInfoHeader(dib)) return WORD(DIBNumColors(dib) * sizeof(RGBQUAD));
    return WORD(DIBNumColors(dib) * sizeof(RGBTRIPLE));
}

char* FindDIBBits(char* dib) {
    return dib + headerSizeOf(dib) + PaletteSize(dib);
}

std::optional<DWORD> DIBTotalBytes(const char* dib) {
    std::uint64_t image;
    if (isInfoHeader(dib)) {
        const BITMAPINFOHEADER header = infoHeaderOf(dib);
        const bool runLength = header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
        image = runLength ? header.biSizeImage : computedImageBytes(header);
    } else {
        const BITMAPCOREHEADER header = coreHeaderOf(dib);
        image = DIBRowBytes(header.bcBitCount, header.bcWidth) * header.bcHeight;
    }
    const std::uint64_t total = std::uint64_t(headerSizeOf(dib)) + PaletteSize(dib) + image;
    if (total > kLargestDib) return std::nullopt;
    return DWORD(total);
}

HDIB BitmapToDIB(HBITMAP bitmap, HPALETTE palette) {
    BITMAP description;
    if (!bitmap || !GetObjectA(bitmap, sizeof description, &description)) return nullptr;
    if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));

    const WORD bits = captureBitCount(WORD(description.bmPlanes * description.bmBitsPixel));
    const BITMAPINFOHEADER wanted =
        makeInfoHeader(description.bmWidth, description.bmHeight, bits, BI_RGB);

    ScreenContext screen;
    if (!screen) return nullptr;
    screen.usePalette(palette);

    HDIB dib = allocateDib(bits, 0);
    if (!dib) return nullptr;
    BITMAPINFOHEADER completed;
    {
        DibLock block(dib);
        if (!block) {
            GlobalFree(dib);
            return nullptr;
        }
        std::memcpy(block.bytes(), &wanted, sizeof wanted);
        // The first pass completes the header and the colour table; only the second decides.
        GetDIBits(screen.dc(), bitmap, 0, UINT(imageRows(wanted.biHeight)), nullptr, block.info(),
                  DIB_RGB_COLORS);
        completed = infoHeaderOf(block.bytes());
    }
    const std::uint64_t image =
        completed.biSizeImage ? completed.biSizeImage : computedImageBytes(completed);
    const std::uint64_t total = std::uint64_t(completed.biSize) +
                                PaletteSize(reinterpret_cast<const char*>(&completed)) + image;
    if (completed.biSize != kInfoHeaderSize || image > kLargestDib || total > kLargestDib ||
        !GlobalReAlloc(dib, SIZE_T(total), 0)) {
        GlobalFree(dib);
        return nullptr;
    }

    completed.biSizeImage = DWORD(image);
    bool filled;
    {
        DibLock block(dib);
        if (block) std::memcpy(block.bytes(), &completed, sizeof completed);
        filled = block && readRowsInto(block, screen.dc(), bitmap) != 0;
    }
    if (!filled) {
        GlobalFree(dib);
        return nullptr;
    }
    return dib;
}
