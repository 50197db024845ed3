// The device-independent bitmap toolkit. A DIB block is a packed DIB in one movable memory block:
// a 40-byte info header (or a 12-byte core header), its colour table (4-byte RGBQUADs, or 3-byte
// RGBTRIPLEs after a core header) and the pixel rows, bottom-up, each padded to 32 bits.
//
// The measuring functions take a pointer into a block the caller has locked and trust its
// header. BitmapToDIB takes handles, locks and unlocks the block itself, leaves no block locked
// and releases every temporary object on every path; failure is a null result, never a message.
// The block it hands out belongs to the caller (DestroyDIB).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gdi/gdi.h"
#include "platform/memory/memory.h"

// A DIB block.
using HDIB = platform::HGLOBAL;

constexpr platform::DWORD kInfoHeaderSize = 40;

// A DIB block locked for the length of a scope; empty when the lock failed.
class DibLock {
public:
    explicit DibLock(HDIB dib)
        : dib_(dib), bytes_(dib ? static_cast<char*>(platform::GlobalLock(dib)) : nullptr) {}
    ~DibLock() {
        if (bytes_) platform::GlobalUnlock(dib_);
    }
    DibLock(const DibLock&) = delete;
    DibLock& operator=(const DibLock&) = delete;

    explicit operator bool() const { return bytes_ != nullptr; }
    char* bytes() const { return bytes_; }
    platform::SIZE_T size() const { return platform::GlobalSize(dib_); }
    platform::BITMAPINFO* info() const { return reinterpret_cast<platform::BITMAPINFO*>(bytes_); }

private:
    HDIB dib_;
    char* bytes_;
};

// biClrUsed's low 16 bits when set, else 2, 16 or 256 for 1-, 4- and 8-bit DIBs, else 0.
platform::WORD DIBNumColors(const char* dib);
// The colour table's size in bytes (taken as 16 bits after an info header).
platform::WORD PaletteSize(const char* dib);
// The first byte of the pixel rows: past the header and the colour table.
char* FindDIBBits(char* dib);

// The bytes of one row of `width` pixels of `bitCount` bits, padded to 32 bits. Worked out in
// 64 bits so that no header can make it wrap; callers refuse what does not fit in 32.
constexpr std::uint64_t DIBRowBytes(std::uint64_t bitCount, std::uint64_t width) {
    return (bitCount * width + 31) / 32 * 4;
}

// How many bytes the whole DIB at `dib` needs (header, colour table and pixel rows; an RLE
// image its recorded biSizeImage), or none when that does not fit in 32 bits. Negative
// heights (top-down rows) count their rows like positive ones.
std::optional<platform::DWORD> DIBTotalBytes(const char* dib);

// The bitmap as a DIB of 1, 4, 8 or 24 bits: 16- and 32-bit bitmaps become 24-bit DIBs without
// a colour table. Without a palette the stock default palette is used.
HDIB BitmapToDIB(platform::HBITMAP bitmap, platform::HPALETTE palette);
