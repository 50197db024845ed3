// Small helpers for the DIB and bitmap-file tests: DIB bytes laid out by hand, blocks holding
// them, and reading a block back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "dibutil.h"

namespace dib_test {

// Frees its DIB block when it goes.
class OwnedDib {
public:
    explicit OwnedDib(HDIB dib) : dib_(dib) {}
    ~OwnedDib() {
        if (dib_) platform::GlobalFree(dib_);
    }
    OwnedDib(const OwnedDib&) = delete;
    OwnedDib& operator=(const OwnedDib&) = delete;
    explicit operator bool() const { return dib_ != nullptr; }
    HDIB get() const { return dib_; }

private:
    HDIB dib_;
};

inline std::vector<char> bytesOf(HDIB dib) {
    DibLock block(dib);
    if (!block) return {};
    return std::vector<char>(block.bytes(), block.bytes() + block.size());
}

inline platform::BITMAPINFOHEADER headerOf(HDIB dib) {
    platform::BITMAPINFOHEADER header{};
    const std::vector<char> bytes = bytesOf(dib);
    std::memcpy(&header, bytes.data(), std::min(bytes.size(), sizeof header));
    return header;
}

// A new block holding exactly `bytes` (an empty block cannot be locked at all).
inline HDIB blockOf(const std::vector<char>& bytes) {
    HDIB dib = platform::GlobalAlloc(platform::GMEM_MOVEABLE, bytes.size());
    if (DibLock block(dib); block) std::memcpy(block.bytes(), bytes.data(), bytes.size());
    return dib;
}

// A DIB with an info header, a zeroed colour table and zeroed rows; only the header when the
// sizes it describes are beyond what a test would allocate.
inline std::vector<char> infoDib(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                                 std::uint32_t colorsUsed = 0,
                                 std::uint32_t compression = platform::BI_RGB,
                                 std::uint32_t sizeImage = 0) {
    platform::BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = compression;
    header.biSizeImage = sizeImage;
    header.biClrUsed = colorsUsed;
    std::vector<char> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    const std::optional<platform::DWORD> total = DIBTotalBytes(bytes.data());
    if (total && *total <= (64u << 20)) bytes.resize(*total);
    return bytes;
}

inline std::vector<char> coreDib(std::uint16_t width, std::uint16_t height,
                                 std::uint16_t bitCount) {
    const platform::BITMAPCOREHEADER header{12, width, height, 1, bitCount};
    std::vector<char> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    const std::optional<platform::DWORD> total = DIBTotalBytes(bytes.data());
    if (total && *total <= (64u << 20)) bytes.resize(*total);
    return bytes;
}

// A colour (0x00RRGGBB) that differs from pixel to pixel of a small picture.
constexpr std::uint32_t patternPixel(int x, int y) {
    return std::uint32_t((x * 37 + y * 11) & 0xFF) << 16 | std::uint32_t((x * 5 + 90) & 0xFF) << 8 |
           std::uint32_t((y * 29 + 3) & 0xFF);
}

// Pixel `x` of DIB row `row` (counted from the first row in the bytes) of 24-bit rows of
// `rowBytes` starting at `offset`, as 0x00RRGGBB.
inline std::uint32_t pixel24(const std::vector<char>& bytes, std::size_t offset,
                             std::size_t rowBytes, int row, int x) {
    const auto* at =
        reinterpret_cast<const unsigned char*>(bytes.data() + offset + row * rowBytes + 3 * x);
    return std::uint32_t(at[2]) << 16 | std::uint32_t(at[1]) << 8 | at[0];
}

}  // namespace dib_test
