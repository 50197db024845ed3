// Screen images: getimage copies a rectangle of the active page into the caller's buffer,
// imagesize says how large that buffer must be, and putimage combines a buffer with the page.
// A buffer is a 24-byte little-endian header (type, width, height, bytes per row, planes, bits
// per pixel, a 32-bit pixel address) followed by the page's pixels row by row, as the platform
// hands them out: 32 bits per pixel, rows of 4 x width bytes.
//
// The pixels are always taken from the bytes right behind the header, never through the stored
// address: that field cannot hold a 64-bit address and goes stale when a buffer is copied, so
// it is written for compatibility and otherwise ignored.
#include <cstdlib>
#include <iterator>
#include <optional>

#include "drawstate.h"
#include "platform/memory/little_endian.h"

using namespace platform;

namespace {

constexpr int kHeaderBytes = 24;
constexpr int kPageBytesPerPixel = 4;

// Every byte count of an image goes through the platform's signed 32-bit counts, so an image
// whose buffer would be larger than that is not made at all.
constexpr long long kLargestBuffer = INT_MAX;

struct Extent {
    int width;
    int height;
};

bool bufferFits(long long bytesPerRow, long long height) {
    return bytesPerRow > 0 && height > 0 && bytesPerRow <= (kLargestBuffer - kHeaderBytes) / height;
}

// The image size of a rectangle: |right - left| + 1 by |bottom - top| + 1, starting at (left,
// top) as passed. None when its buffer would not fit the platform's counts.
std::optional<Extent> extentOf(int left, int top, int right, int bottom) {
    const long long width = std::llabs(0LL + right - left) + 1;
    const long long height = std::llabs(0LL + bottom - top) + 1;
    if (width > INT_MAX || !bufferFits(width * kPageBytesPerPixel, height)) return std::nullopt;
    return Extent{int(width), int(height)};
}

// A memory context holding a bitmap in the page's pixel format, and its description.
struct Scratch {
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ kept = nullptr;
    BITMAP description{};
};

// False when the platform cannot make it, or makes one larger than its own counts reach.
bool makeScratch(HDC page, Extent extent, Scratch& scratch) {
    scratch.memory = CreateCompatibleDC(page);
    scratch.bitmap = CreateCompatibleBitmap(page, extent.width, extent.height);
    if (!scratch.memory || !scratch.bitmap) return false;
    scratch.kept = SelectObject(scratch.memory, scratch.bitmap);
    const BITMAP& made = scratch.description;
    return GetObjectA(scratch.bitmap, sizeof made, &scratch.description) != 0 &&
           bufferFits(made.bmWidthBytes, made.bmHeight);
}

// Called once the drawing lock is released: the scratch objects were never shared.
void freeScratch(Scratch& scratch) {
    if (scratch.kept) SelectObject(scratch.memory, scratch.kept);
    if (scratch.bitmap) DeleteObject(scratch.bitmap);
    if (scratch.memory) DeleteDC(scratch.memory);
}

LONG pixelBytes(const BITMAP& description) {
    return description.bmWidthBytes * description.bmHeight;
}

// The header of an image of the page's format: 32 bits a pixel, rows of 4 x width bytes.
void writeHeader(unsigned char* buffer, Extent extent) {
    writeLittleEndian(buffer + 0, 4, 0);
    writeLittleEndian(buffer + 4, 4, std::uint32_t(extent.width));
    writeLittleEndian(buffer + 8, 4, std::uint32_t(extent.height));
    writeLittleEndian(buffer + 12, 4, std::uint32_t(extent.width * kPageBytesPerPixel));
    writeLittleEndian(buffer + 16, 2, 1);
    writeLittleEndian(buffer + 18, 2, kPageBytesPerPixel * 8);
    writeLittleEndian(buffer + 20, 4,
                      std::uint32_t(reinterpret_cast<std::uintptr_t>(buffer + kHeaderBytes)));
}

struct Header {
    long long width;
    long long height;
    long long bytesPerRow;
    unsigned planes;
    unsigned bitsPerPixel;
};

Header readHeader(const unsigned char* buffer) {
    return Header{std::int32_t(readLittleEndian(buffer + 4, 4)),
                  std::int32_t(readLittleEndian(buffer + 8, 4)),
                  std::int32_t(readLittleEndian(buffer + 12, 4)), readLittleEndian(buffer + 16, 2),
                  readLittleEndian(buffer + 18, 2)};
}

// A header describing an image of the page's format whose pixels fit the platform's counts.
bool describesPageImage(const Header& header) {
    return header.width > 0 && header.planes == 1 &&
           header.bitsPerPixel == kPageBytesPerPixel * 8 &&
           header.bytesPerRow == header.width * kPageBytesPerPixel &&
           bufferFits(header.bytesPerRow, header.height);
}

constexpr DWORD kRasterOps[5] = {SRCCOPY, SRCINVERT, SRCPAINT, SRCAND, NOTSRCCOPY};

}  // namespace

// 0 when the rectangle's image is too large to make.
unsigned int imagesize(int left, int top, int right, int bottom) {
    BGI__GetWindowDataPtr();  // the no-current-window failure comes first
    const std::optional<Extent> extent = extentOf(left, top, right, bottom);
    if (!extent) return 0;
    Scratch scratch;
    bool made;
    {
        ActivePage page;
        if (!page) return 0;
        made = makeScratch(page.dc, *extent, scratch);
    }
    freeScratch(scratch);
    return made ? unsigned(kHeaderBytes + pixelBytes(scratch.description)) : 0;
}

// Writes nothing when the image is too large to make (imagesize then says 0). The pixels go
// straight from the page into the buffer.
void getimage(int left, int top, int right, int bottom, void* bitmap) {
    BGI__GetWindowDataPtr();
    const std::optional<Extent> extent = extentOf(left, top, right, bottom);
    if (!extent || !bitmap) return;
    auto* buffer = static_cast<unsigned char*>(bitmap);
    ActivePage page;
    if (page &&
        BitBltToMemory(buffer + kHeaderBytes, extent->width, extent->height, page.dc, left, top))
        writeHeader(buffer, *extent);
}

// A buffer whose header does not describe an image of this page's format (sizes not positive,
// rows of another length or depth, more bytes than the platform counts) copies nothing, like an
// operation outside 0..4; either way the whole window is still asked to repaint. The pixels go
// straight from the buffer onto the page.
void putimage(int left, int top, const void* bitmap, int op) {
    const auto* buffer = static_cast<const unsigned char*>(bitmap);
    ActivePage page;
    if (!page) return;
    if (buffer && static_cast<unsigned>(op) < std::size(kRasterOps)) {
        const Header header = readHeader(buffer);
        if (describesPageImage(header))
            BitBltFromMemory(page.dc, left, top, int(header.width), int(header.height),
                             buffer + kHeaderBytes, kRasterOps[op]);
    }
    page.repaint(nullptr);
}
