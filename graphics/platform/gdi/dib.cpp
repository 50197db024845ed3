// GetDIBits and CreateDIBitmap: device bitmaps to DIBs and back. Headers are checked here and
// their sizes worked out in 64 bits before any byte moves; the caller's buffers are then written
// no further than the header says they reach (and no further than biSizeImage, when it is set).
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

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
std::vector<std::uint32_t> writeTable(HDC dc, const dib::Layout& layout, BITMAPINFO* info) {
    auto* after = reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER);
    if (layout.compression == BI_BITFIELDS) {
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t mask = layout.masks[c];
            for (int b = 0; b < 4; ++b) after[4 * c + b] = BYTE(mask >> (8 * b));
        }
    }
    if (layout.bitCount > 8) return {};
    std::vector<std::uint32_t> table = dib::colourTable(dc, layout.bitCount);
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

Bitmap* newBitmap(std::int64_t width, std::int64_t height) {
    try {
        return new Bitmap(int(width), int(height), 32);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// The size of the bitmap a BITMAPINFOHEADER, or a BITMAPCOREHEADER passed in its place,
// describes; read byte-wise, since a core header is shorter than the type it arrives as.
std::optional<std::pair<std::int64_t, std::int64_t>> headerSize(const BITMAPINFOHEADER* header) {
    const auto* raw = reinterpret_cast<const BYTE*>(header);
    DWORD size;
    std::memcpy(&size, raw, sizeof size);
    if (size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, raw, sizeof core);
        return std::pair<std::int64_t, std::int64_t>(core.bcWidth, core.bcHeight);
    }
    if (size < sizeof(BITMAPINFOHEADER)) return std::nullopt;
    BITMAPINFOHEADER info;
    std::memcpy(&info, raw, sizeof info);
    const std::int64_t height = info.biHeight;
    return std::pair<std::int64_t, std::int64_t>(info.biWidth, height < 0 ? -height : height);
}

HBITMAP refuseBitmap() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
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
    const std::vector<std::uint32_t> table = writeTable(dc, *layout, info);

    if (runLength(layout->compression)) {
        // The encoding's size depends on the colour table, and so on the palette selected when
        // the rows are written; the first pass answers what any table may need: two bytes a
        // pixel, the end of each row and the end of the bitmap.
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

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (!header) return refuseBitmap();
    const auto size = headerSize(header);
    if (!size || size->first < 1 || size->second < 1 ||
        std::uint64_t(size->first) * std::uint64_t(size->second) > dib::kMaxPixels)
        return refuseBitmap();

    std::optional<dib::Layout> layout;
    std::uint64_t available = 0;
    if (init & CBM_INIT) {
        if (!bits || !info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
            return refuseBitmap();
        const auto* raw = reinterpret_cast<const BYTE*>(info);
        const std::optional<std::size_t> claimed = dib::claimedHeaderBytes(raw, usage);
        if (claimed) layout = dib::readLayout({raw, *claimed}, {usage, dc ? dc->palette : nullptr});
        if (!layout || layout->width != size->first || layout->rows != size->second)
            return refuseBitmap();
        if (runLength(layout->compression)) {
            if (layout->sizeImage == 0) return refuseBitmap();
            available = layout->sizeImage;
        } else {
            available = layout->sizeImage != 0
                            ? std::min<std::uint64_t>(layout->sizeImage, layout->imageBytes)
                            : layout->imageBytes;
        }
    }
    Bitmap* bitmap = newBitmap(size->first, size->second);
    if (bitmap && layout)
        dib::decode(*layout, {static_cast<const BYTE*>(bits), std::size_t(available)}, *bitmap,
                    false);
    return bitmap;
}

}  // namespace platform
