// GetDIBits: device bitmaps to DIBs. Headers are checked here and their sizes worked out in
// 64 bits before any byte moves; the caller's buffers are then written no further than the
// header says they reach (and no further than biSizeImage, when it is set).
#include <algorithm>
#include <optional>

#include "../kernel/kernel.h"
#include "dib_codec.h"

namespace platform {
namespace {

int refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

bool runLength(DWORD compression) {
    return compression == BI_RLE8 || compression == BI_RLE4;
}

// The layout of the DIB a header asks GetDIBits for; the masks are the ones GetDIBits writes.
std::optional<dib::Layout> requestedLayout(const BITMAPINFOHEADER& header) {
    dib::Layout layout;
    layout.bitCount = header.biBitCount;
    layout.compression = header.biCompression;
    const int bits = layout.bitCount;
    const DWORD compression = layout.compression;
    const bool depth =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool fits = compression == BI_RGB || (compression == BI_RLE8 && bits == 8) ||
                      (compression == BI_RLE4 && bits == 4) ||
                      (compression == BI_BITFIELDS && (bits == 16 || bits == 32));
    if (!depth || !fits || header.biWidth < 1 || header.biHeight == 0 ||
        header.biHeight == INT32_MIN)
        return std::nullopt;
    layout.width = header.biWidth;
    layout.topDown = header.biHeight < 0;
    layout.rows = layout.topDown ? -std::int64_t(header.biHeight) : header.biHeight;
    if (layout.topDown && runLength(compression)) return std::nullopt;
    layout.stride = (std::uint64_t(bits) * std::uint64_t(layout.width) + 31) / 32 * 4;
    layout.imageBytes = layout.stride * std::uint64_t(layout.rows);
    if (layout.imageBytes > 0xFFFFFFFFu) return std::nullopt;
    if (bits == 16) {
        const bool sixGreen = compression == BI_BITFIELDS;
        layout.masks[0] = sixGreen ? 0xF800 : 0x7C00;
        layout.masks[1] = sixGreen ? 0x07E0 : 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (bits == 32) {
        layout.masks[0] = 0xFF0000;
        layout.masks[1] = 0x00FF00;
        layout.masks[2] = 0x0000FF;
    }
    return layout;
}

// Fills the colour table (or the masks) after the header and returns the colours that pixels
// may take: as many as the header's colour count, at most what the bit count can index.
std::vector<std::uint32_t> writeTable(const dib::Layout& layout, BITMAPINFO* info) {
    auto* after = reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER);
    if (layout.compression == BI_BITFIELDS) {
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t mask = layout.masks[c];
            for (int b = 0; b < 4; ++b) after[4 * c + b] = BYTE(mask >> (8 * b));
        }
    }
    if (layout.bitCount > 8) return {};
    std::vector<std::uint32_t> table = dib::colourTable(layout.bitCount);
    const DWORD used = info->bmiHeader.biClrUsed;
    if (used != 0 && used < table.size()) table.resize(used);
    for (std::size_t k = 0; k < table.size(); ++k) {
        const std::uint32_t colour = table[k];
        after[4 * k] = BYTE(colour);
        after[4 * k + 1] = BYTE(colour >> 8);
        after[4 * k + 2] = BYTE(colour >> 16);
        after[4 * k + 3] = 0;
    }
    return table;
}

void describeBitmap(const Bitmap& bitmap, BITMAPINFOHEADER& header) {
    const WORD bits = WORD(bitmap.bitsPerPixel());
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = bitmap.width();
    header.biHeight = bitmap.height();
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = BI_RGB;
    const std::uint64_t stride =
        (std::uint64_t(bits) * std::uint64_t(bitmap.width()) + 31) / 32 * 4;
    const std::uint64_t size = stride * std::uint64_t(bitmap.height());
    header.biSizeImage = size > 0xFFFFFFFFu ? 0 : DWORD(size);
}

}  // namespace

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
    if (!dc || !bitmap || !info || usage != DIB_RGB_COLORS ||
        info->bmiHeader.biSize != sizeof(BITMAPINFOHEADER))
        return refuse();
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (!bits && header.biBitCount == 0) {
        describeBitmap(*bitmap, header);
        return TRUE;
    }
    const std::optional<dib::Layout> layout = requestedLayout(header);
    if (!layout) return refuse();
    const std::vector<std::uint32_t> table = writeTable(*layout, info);

    if (runLength(layout->compression)) {
        // The encoding's size depends on the pixels; the first pass answers what any rows may
        // need: two bytes a pixel, the end of each row and the end of the bitmap.
        const std::uint64_t most =
            std::uint64_t(layout->rows) * (2 * std::uint64_t(layout->width) + 2) + 2;
        if (most > 0xFFFFFFFFu) return refuse();
        if (!bits) {
            header.biSizeImage = DWORD(most);
            return TRUE;
        }
        const std::vector<BYTE> data = dib::encodeRunLengths(*layout, *bitmap, table);
        // The caller cannot know the encoded size beforehand: it must have asked for room.
        if (start != 0 || header.biSizeImage < data.size()) return refuse();
        std::copy(data.begin(), data.end(), static_cast<BYTE*>(bits));
        header.biSizeImage = DWORD(data.size());
        return int(layout->rows);
    }

    if (!bits) {
        header.biSizeImage = DWORD(layout->imageBytes);
        return TRUE;
    }
    if (start >= layout->rows) return refuse();
    std::int64_t count = std::min<std::int64_t>(lines, layout->rows - start);
    if (header.biSizeImage != 0)
        count = std::min<std::int64_t>(count, header.biSizeImage / layout->stride);
    if (count <= 0) return refuse();
    dib::encodeRows(*layout, *bitmap, table, start, count, static_cast<BYTE*>(bits));
    if (header.biSizeImage == 0) header.biSizeImage = DWORD(layout->imageBytes);
    return int(count);
}

}  // namespace platform
