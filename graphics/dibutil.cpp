// The device-independent bitmap toolkit: measuring a DIB block, making one, and converting
// between DIB blocks, device bitmaps and palettes through the platform's GetDIBits and
// CreateDIBitmap. BitmapToDIB carries the "Save image as..." capture; the rest completes the kit.
//
// Relies on the platform filling a header and its colour table in GetDIBits' first pass (null
// bits) and on movable blocks whose added bytes start as zero. Guarantees that no function reads
// or writes outside a block: whatever a block's header says, the parts it describes are checked
// against the block's size before they are touched, and a block that does not hold them is
// refused with null.
#include "dibutil.h"

#include <cstddef>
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

bool isInfoHeader(const char* dib) { return headerSizeOf(dib) == kInfoHeaderSize; }

WORD colorsForBitCount(unsigned bitCount) {
    switch (bitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

std::uint64_t imageRows(LONG height) { return std::uint64_t(std::llabs(height)); }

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

// Requested bit count and compression of a format change, and the bit count it then uses: 0
// when the pair is refused. `ownBitCount` is the DIB's own bit count, or none for a bitmap.
WORD conversionBitCount(unsigned requested, unsigned long compression,
                        std::optional<WORD> ownBitCount) {
    switch (requested) {
        case 0:
            if (compression == BI_RLE4 && (!ownBitCount || *ownBitCount == 4)) return 4;
            if (compression == BI_RLE8 && (!ownBitCount || *ownBitCount == 8)) return 8;
            if (compression == BI_RGB && ownBitCount) return *ownBitCount;
            return 0;
        case 1:
        case 24: return compression == BI_RGB ? WORD(requested) : 0;
        case 4: return compression == BI_RGB || compression == BI_RLE4 ? 4 : 0;
        case 8: return compression == BI_RGB || compression == BI_RLE8 ? 8 : 0;
        default: return 0;
    }
}

// The bits one screen bitmap needs in a DIB: 16- and 32-bit bitmaps become 24-bit DIBs.
WORD captureBitCount(unsigned measured) {
    if (measured <= 1) return 1;
    if (measured <= 4) return 4;
    if (measured <= 8) return 8;
    return 24;
}

// A LOGPALETTE block with room for `count` entries and its entries; the layout keeps the
// entries in the same block right after the two counts.
struct PaletteBlock {
    explicit PaletteBlock(std::uint64_t count)
        : handle(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                             offsetof(LOGPALETTE, palPalEntry) + count * sizeof(PALETTEENTRY))),
          palette(handle ? static_cast<LOGPALETTE*>(GlobalLock(handle)) : nullptr) {}
    ~PaletteBlock() {
        if (palette) GlobalUnlock(handle);
        if (handle) GlobalFree(handle);
    }
    PaletteBlock(const PaletteBlock&) = delete;
    PaletteBlock& operator=(const PaletteBlock&) = delete;

    PALETTEENTRY* entries() const {
        return reinterpret_cast<PALETTEENTRY*>(reinterpret_cast<char*>(palette) +
                                               offsetof(LOGPALETTE, palPalEntry));
    }

    HGLOBAL handle;
    LOGPALETTE* palette;
};

// Reads the rows of `bitmap` into the block in the format its header describes; 0 rows when
// the platform could not.
int readRowsInto(const DibLock& block, HDC dc, HBITMAP bitmap) {
    const BITMAPINFOHEADER header = infoHeaderOf(block.bytes());
    return GetDIBits(dc, bitmap, 0, UINT(imageRows(header.biHeight)), FindDIBBits(block.bytes()),
                     block.info(), DIB_RGB_COLORS);
}

}  // namespace

bool DibLock::holdsHeaderAndTable() const {
    if (size() < sizeof(DWORD)) return false;
    const std::uint64_t header = isInfoHeader(bytes_) ? kInfoHeaderSize : kCoreHeaderSize;
    return size() >= header && size() >= header + PaletteSize(bytes_);
}

bool DibLock::holdsWholeDib() const {
    if (!holdsHeaderAndTable()) return false;
    const std::optional<DWORD> total = DIBTotalBytes(bytes_);
    return total && *total <= size();
}

DWORD DIBWidth(const char* dib) {
    if (isInfoHeader(dib)) return DWORD(infoHeaderOf(dib).biWidth);
    return coreHeaderOf(dib).bcWidth;
}

DWORD DIBHeight(const char* dib) {
    if (isInfoHeader(dib)) return DWORD(infoHeaderOf(dib).biHeight);
    return coreHeaderOf(dib).bcHeight;
}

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

char* FindDIBBits(char* dib) { return dib + headerSizeOf(dib) + PaletteSize(dib); }

std::optional<DWORD> DIBTotalBytes(const char* dib) {
    std::uint64_t image;
    if (isInfoHeader(dib)) {
        const BITMAPINFOHEADER header = infoHeaderOf(dib);
        const bool runLength =
            header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
        image = runLength ? header.biSizeImage : computedImageBytes(header);
    } else {
        const BITMAPCOREHEADER header = coreHeaderOf(dib);
        image = DIBRowBytes(header.bcBitCount, header.bcWidth) * header.bcHeight;
    }
    const std::uint64_t total = std::uint64_t(headerSizeOf(dib)) + PaletteSize(dib) + image;
    if (total > kLargestDib) return std::nullopt;
    return DWORD(total);
}

HDIB CreateDIB(unsigned long width, unsigned long height, unsigned short bitCount) {
    // Requests above 24 bits fall back to 4 bits, not 24.
    const WORD bits = bitCount > 24 ? 4 : captureBitCount(bitCount);
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return nullptr;
    HDIB dib = allocateDib(bits, DIBRowBytes(bits, width) * height);
    if (!dib) return nullptr;
    DibLock block(dib);
    if (!block) {
        GlobalFree(dib);
        return nullptr;
    }
    const BITMAPINFOHEADER header = makeInfoHeader(LONG(width), LONG(height), bits, BI_RGB);
    std::memcpy(block.bytes(), &header, sizeof header);
    return dib;
}

HPALETTE CreateDIBPalette(HDIB dib) {
    if (!dib) return nullptr;
    DibLock block(dib);
    if (!block || !block.holdsHeaderAndTable()) return nullptr;
    const WORD count = DIBNumColors(block.bytes());
    if (count == 0) return nullptr;

    // The table is read where it lies after a plain header of either kind.
    const bool info = isInfoHeader(block.bytes());
    const std::uint64_t tableEnd = info ? kInfoHeaderSize + count * sizeof(RGBQUAD)
                                        : kCoreHeaderSize + count * sizeof(RGBTRIPLE);
    if (tableEnd > block.size()) return nullptr;

    PaletteBlock logical(count);
    if (!logical.palette) return nullptr;
    logical.palette->palVersion = 0x300;
    logical.palette->palNumEntries = count;
    PALETTEENTRY* entries = logical.entries();
    for (WORD i = 0; i < count; ++i) {
        if (info) {
            RGBQUAD quad;
            std::memcpy(&quad, block.bytes() + kInfoHeaderSize + i * sizeof quad, sizeof quad);
            entries[i] = {quad.rgbRed, quad.rgbGreen, quad.rgbBlue, 0};
        } else {
            RGBTRIPLE triple;
            std::memcpy(&triple, block.bytes() + kCoreHeaderSize + i * sizeof triple,
                        sizeof triple);
            entries[i] = {triple.rgbtRed, triple.rgbtGreen, triple.rgbtBlue, 0};
        }
    }
    return CreatePalette(logical.palette);
}

HBITMAP DIBToBitmap(HDIB dib, HPALETTE palette) {
    if (!dib) return nullptr;
    DibLock block(dib);
    if (!block || !block.holdsWholeDib()) return nullptr;
    ScreenContext screen;
    if (!screen) return nullptr;
    if (palette)
        screen.usePalette(palette);
    else
        RealizePalette(screen.dc());
    return CreateDIBitmap(screen.dc(), &block.info()->bmiHeader, CBM_INIT,
                          FindDIBBits(block.bytes()), block.info(), DIB_RGB_COLORS);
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
        GetDIBits(screen.dc(), bitmap, 0, UINT(imageRows(wanted.biHeight)), nullptr,
                  block.info(), DIB_RGB_COLORS);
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

int PalEntriesOnDevice(HDC dc) {
    const unsigned exponent =
        unsigned(GetDeviceCaps(dc, BITSPIXEL)) * unsigned(GetDeviceCaps(dc, PLANES)) % 32;
    return int(1u << exponent);
}

HPALETTE GetSystemPalette() {
    ScreenContext screen;
    if (!screen) return nullptr;
    const UINT count = UINT(PalEntriesOnDevice(screen.dc()));
    PaletteBlock logical(count);
    if (!logical.palette) return nullptr;
    logical.palette->palVersion = 0x300;
    logical.palette->palNumEntries = WORD(count);
    GetSystemPaletteEntries(screen.dc(), 0, count, logical.entries());
    return CreatePalette(logical.palette);
}

HDIB AllocRoomForDIB(BITMAPINFOHEADER header, HBITMAP bitmap) {
    // The header is copied in whole, so a shorter size field cannot be honoured.
    if (header.biSize < kInfoHeaderSize) return nullptr;
    const WORD table = PaletteSize(reinterpret_cast<const char*>(&header));
    HDIB dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(header.biSize) + table);
    if (!dib) return nullptr;
    std::uint64_t total = kLargestDib + 1;
    {
        DibLock block(dib);
        ScreenContext screen;
        if (block && screen) {
            std::memcpy(block.bytes(), &header, sizeof header);
            GetDIBits(screen.dc(), bitmap, 0, UINT(imageRows(header.biHeight)), nullptr,
                      block.info(), DIB_RGB_COLORS);
            BITMAPINFOHEADER completed = infoHeaderOf(block.bytes());
            const std::uint64_t image = completed.biSizeImage ? completed.biSizeImage
                                                              : computedImageBytes(completed);
            completed.biSizeImage = DWORD(image);
            std::memcpy(block.bytes(), &completed, sizeof completed);
            // The table is sized from the header as passed in, the rest from the completed one.
            if (image <= kLargestDib) total = std::uint64_t(completed.biSize) + table + image;
        }
    }
    if (total > kLargestDib || !GlobalReAlloc(dib, SIZE_T(total), 0)) {
        GlobalFree(dib);
        return nullptr;
    }
    return dib;
}

namespace {

// A DIB of `bits` bits and the given compression made from the bitmap's rows, read with the
// palette (if any) selected into the screen context; null when the platform cannot.
HDIB convertBitmap(HBITMAP bitmap, WORD bits, unsigned long compression, HPALETTE palette) {
    BITMAP description;
    if (!GetObjectA(bitmap, sizeof description, &description)) return nullptr;
    const BITMAPINFOHEADER wanted =
        makeInfoHeader(description.bmWidth, description.bmHeight, bits, DWORD(compression));
    HDIB dib = AllocRoomForDIB(wanted, bitmap);
    if (!dib) return nullptr;
    bool filled;
    {
        DibLock block(dib);
        ScreenContext screen;
        if (screen && palette) screen.usePalette(palette);
        filled = block && screen && block.holdsWholeDib() &&
                 readRowsInto(block, screen.dc(), bitmap) != 0;
    }
    if (!filled) {
        GlobalFree(dib);
        return nullptr;
    }
    return dib;
}

}  // namespace

HDIB ChangeDIBFormat(HDIB dib, unsigned short bitCount, unsigned long compression) {
    if (!dib) return nullptr;
    WORD ownBitCount;
    {
        DibLock block(dib);
        if (!block || !block.holdsHeaderAndTable()) return nullptr;
        ownBitCount = isInfoHeader(block.bytes()) ? infoHeaderOf(block.bytes()).biBitCount
                                                  : coreHeaderOf(block.bytes()).bcBitCount;
    }
    const WORD bits = conversionBitCount(bitCount, compression, ownBitCount);
    if (bits == 0) return nullptr;

    HPALETTE palette = CreateDIBPalette(dib);
    if (!palette) return nullptr;
    HBITMAP bitmap = DIBToBitmap(dib, palette);
    HDIB converted = bitmap ? convertBitmap(bitmap, bits, compression, palette) : nullptr;
    if (bitmap) DeleteObject(bitmap);
    DeleteObject(palette);
    return converted;
}

HDIB ChangeBitmapFormat(HBITMAP bitmap, unsigned short bitCount, unsigned long compression,
                        HPALETTE palette) {
    if (!bitmap) return nullptr;
    const WORD bits = conversionBitCount(bitCount, compression, std::nullopt);
    if (bits == 0) return nullptr;
    return convertBitmap(bitmap, bits, compression, palette);
}
