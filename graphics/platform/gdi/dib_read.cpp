// Reading DIBs: headers of every published size, colour tables of RGBQUADs or RGBTRIPLEs, and
// pixel rows of 1 to 32 bits, run-length encoded or not. Every size is
// worked out in 64 bits and checked before use; decoding walks only the bytes it was handed and
// the pixels of the destination bitmap.
#include <algorithm>
#include <bit>

#include "dib_codec.h"

namespace platform::dib {
namespace {

// Little-endian reads: byte 0 is the lowest, so the bytes 0x34 0x12 give 0x1234. Callers check
// that the bytes exist first.
std::uint32_t u16(const BYTE* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
std::uint32_t u32(const BYTE* p) {
    return u16(p) | u16(p + 2) << 16;
}

// Info headers: OS/2 (16, 64), Windows (40) and its later versions (52, 56, 108, 124).
bool knownInfoSize(DWORD size) {
    return size == 16 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 ||
           size == 124;
}

bool knownBitCount(int bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
           bits == 32;
}

std::uint32_t rgbPixel(BYTE red, BYTE green, BYTE blue) {
    return std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | blue;
}

// One channel of a masked pixel, scaled to 8 bits.
class Channel {
public:
    // The shift is the mask's lowest set bit, and the width runs from there to its highest set
    // bit, so 0x07E0 gives shift 5 and 6 bits. A zero mask gives a channel that always reads 0.
    explicit Channel(std::uint32_t mask)
        : mask_(mask),
          shift_(mask ? std::countr_zero(mask) : 0),
          bits_(mask ? std::bit_width(mask >> shift_) : 0) {}
    std::uint32_t operator()(std::uint32_t pixel) const {
        if (bits_ == 0) return 0;
        const std::uint64_t value = (pixel & mask_) >> shift_;
        // Channels of 8 bits or more keep their top 8 bits, so a 10-bit channel drops its low 2.
        // Narrower ones are stretched so that all ones becomes 255: a 6-bit value of 32 gives 32 ×
        // 255 / 63 = 129.
        if (bits_ >= 8) return std::uint32_t(value >> (bits_ - 8));
        return std::uint32_t(value * 255 / ((std::uint64_t(1) << bits_) - 1));
    }

private:
    std::uint32_t mask_;
    int shift_;
    int bits_;
};

void decodeRow(const Layout& layout, const BYTE* src, std::int64_t pixels, std::uint32_t* dst,
               bool keepAlpha) {
    // readLayout admits only the bit counts handled below, so the default case is 32 bits, either
    // BI_RGB or BI_BITFIELDS.
    switch (layout.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const int bits = layout.bitCount;
            const int perByte = 8 / bits;
            const unsigned valueMask = (1u << bits) - 1;
            for (std::int64_t x = 0; x < pixels; ++x) {
                // Pixels are packed from the high bits down: at 4 bits, x = 0 takes shift 4, x = 1
                // takes shift 0, and x = 2 moves to the next byte.
                const int shift = 8 - bits * int(x % perByte + 1);
                // The table holds 2^bits entries, so any masked value indexes inside it.
                dst[x] = layout.colours[(src[x / perByte] >> shift) & valueMask];
            }
            return;
        }
        case 16: {
            const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
            for (std::int64_t x = 0; x < pixels; ++x) {
                const std::uint32_t v = u16(src + 2 * x);
                dst[x] = red(v) << 16 | green(v) << 8 | blue(v);
            }
            return;
        }
        case 24:
            for (std::int64_t x = 0; x < pixels; ++x) {
                const BYTE* p = src + 3 * x;
                dst[x] = rgbPixel(p[2], p[1], p[0]);
            }
            return;
        default: {
            if (layout.compression == BI_RGB) {
                // Without keepAlpha the fourth byte is cleared, so the pixel reads 0x00RRGGBB like
                // the other formats.
                const std::uint32_t keep = keepAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
                for (std::int64_t x = 0; x < pixels; ++x) dst[x] = u32(src + 4 * x) & keep;
                return;
            }
            const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
            for (std::int64_t x = 0; x < pixels; ++x) {
                const std::uint32_t v = u32(src + 4 * x);
                dst[x] = red(v) << 16 | green(v) << 8 | blue(v);
            }
            return;
        }
    }
}

void decodeRows(const Layout& layout, std::span<const BYTE> bits, Bitmap& out, bool keepAlpha) {
    for (std::int64_t r = 0; r < layout.rows; ++r) {
        // Row r starts at r × stride, so once that passes the end of the bytes, no later row has
        // any either.
        const std::uint64_t offset = std::uint64_t(r) * layout.stride;
        if (offset >= bits.size()) return;
        const std::uint64_t available =
            std::min<std::uint64_t>(layout.stride, bits.size() - offset);
        // Only whole pixels: a row cut short ends at the last pixel it holds in full.
        const auto pixels = std::min<std::int64_t>(
            layout.width, std::int64_t(available * 8 / std::uint64_t(layout.bitCount)));
        // Bottom-up data puts its first row at the bottom: with 5 rows, data row 0 lands on bitmap
        // row 4.
        const std::int64_t y = layout.topDown ? r : layout.rows - 1 - r;
        decodeRow(layout, bits.data() + offset, pixels, out.row(int(y)), keepAlpha);
    }
}

// Run-length data: pairs of (count, value) runs and escapes (end of line, end of bitmap, a
// jump, or a stretch of literal pixels padded to 16 bits). Rows run bottom-up; pixels past the
// right edge are dropped and pixels never reached keep their value.
void decodeRunLengths(const Layout& layout, std::span<const BYTE> bits, Bitmap& out) {
    const bool fourBit = layout.compression == BI_RLE4;
    const std::size_t size = bits.size();
    std::size_t i = 0;
    std::int64_t x = 0, row = 0;
    auto room = [&](std::int64_t from) { return std::max<std::int64_t>(0, layout.width - from); };
    // The pixel value of the k-th pixel of a run or literal whose bytes start at `data`.
    auto index = [&](const BYTE* data, std::int64_t k) -> unsigned {
        if (!fourBit) return data[k];
        const BYTE byte = data[k / 2];
        return k % 2 ? byte & 0x0F : byte >> 4;
    };
    // Every code takes two bytes, so a lone trailing byte ends decoding. So does moving past the
    // last row.
    while (i + 1 < size && row < layout.rows) {
        const BYTE count = bits[i], value = bits[i + 1];
        i += 2;
        std::uint32_t* line = out.row(int(layout.rows - 1 - row));
        if (count > 0) {
            const std::int64_t n = std::min<std::int64_t>(count, room(x));
            // A 4-bit run alternates the value's two halves, high one first.
            const std::uint32_t even = layout.colours[fourBit ? value >> 4 : value];
            const std::uint32_t odd = layout.colours[fourBit ? value & 0x0F : value];
            for (std::int64_t k = 0; k < n; ++k) line[x + k] = k % 2 ? odd : even;
            // x advances by the full count even when the run was cut at the right edge, so the
            // rest of the row stays off the bitmap too.
            x += count;
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            // A jump needs two more bytes, right and then up; without them decoding stops.
            if (i + 1 >= size) return;
            x += bits[i];
            row += bits[i + 1];
            i += 2;
        } else {
            // A literal of `value` pixels takes `value` bytes, or half as many rounded up at 4
            // bits: 5 pixels take 3 bytes.
            const std::size_t bytes = fourBit ? (value + 1u) / 2 : value;
            const std::int64_t present =
                std::min<std::int64_t>(value, std::int64_t(fourBit ? (size - i) * 2 : size - i));
            const std::int64_t n = std::min<std::int64_t>(present, room(x));
            for (std::int64_t k = 0; k < n; ++k) line[x + k] = layout.colours[index(&bits[i], k)];
            x += value;
            // A literal's bytes are padded to an even count, so 3 bytes advance i by 4.
            i += bytes + bytes % 2;
        }
    }
}

}  // namespace

std::optional<Layout> readLayout(std::span<const BYTE> bytes) {
    if (bytes.size() < 4) return std::nullopt;
    // The first DWORD is the header's size and chooses the format. A 12-byte core header has
    // unsigned 16-bit dimensions, so its height is never negative and its rows always run
    // bottom-up.
    const DWORD size = u32(bytes.data());
    Layout layout;
    std::int64_t height;
    std::uint64_t used = 0, maskBytes = 0;
    std::size_t entry = 4;
    if (size == 12) {
        if (bytes.size() < 12) return std::nullopt;
        layout.width = u16(&bytes[4]);
        height = u16(&bytes[6]);
        layout.bitCount = int(u16(&bytes[10]));
        entry = 3;
    } else if (knownInfoSize(size) && bytes.size() >= size) {
        // Info headers hold signed 32-bit dimensions; a negative height means the rows run
        // top-down.
        layout.width = std::int32_t(u32(&bytes[4]));
        height = std::int32_t(u32(&bytes[8]));
        layout.bitCount = int(u16(&bytes[14]));
        // Fields past the end of a short OS/2 header keep their defaults: BI_RGB, a size of 0 and
        // no colour count.
        if (size >= 20) layout.compression = u32(&bytes[16]);
        if (size >= 24) layout.sizeImage = u32(&bytes[20]);
        if (size >= 36) used = u32(&bytes[32]);
        // OS/2 headers number their compressions differently past the run-length ones.
        if ((size == 16 || size == 64) && layout.compression > BI_RLE4) return std::nullopt;
    } else {
        return std::nullopt;
    }

    const int bits = layout.bitCount;
    const DWORD compression = layout.compression;
    if (!knownBitCount(bits)) return std::nullopt;
    const bool fits = compression == BI_RGB || (compression == BI_RLE8 && bits == 8) ||
                      (compression == BI_RLE4 && bits == 4) ||
                      (compression == BI_BITFIELDS && (bits == 16 || bits == 32));
    if (!fits) return std::nullopt;
    // INT32_MIN is refused because its negation does not fit in 32 bits.
    if (layout.width < 1 || height == 0 || height == INT32_MIN) return std::nullopt;
    layout.topDown = height < 0;
    layout.rows = height < 0 ? -height : height;
    // Run-length data is accepted only bottom-up.
    if (layout.topDown && (compression == BI_RLE8 || compression == BI_RLE4)) return std::nullopt;

    // Rows are padded to 4 bytes: 3 pixels of 24 bits make 72 bits, and (72 + 31) / 32 × 4 = 12
    // bytes.
    layout.stride = (std::uint64_t(bits) * std::uint64_t(layout.width) + 31) / 32 * 4;
    if (compression == BI_RLE8 || compression == BI_RLE4) {
        // Compressed data has no size fixed by its dimensions, so the image size is the one the
        // header records.
        layout.imageBytes = layout.sizeImage;
    } else {
        layout.imageBytes = layout.stride * std::uint64_t(layout.rows);
        if (layout.imageBytes > 0xFFFFFFFFu) return std::nullopt;
    }

    if (compression == BI_BITFIELDS) {
        // Headers of 52 bytes or more hold the masks at offset 40. Shorter ones are followed by
        // the masks, whose 12 bytes then count towards the header's bytes.
        const std::size_t at = size >= 52 ? 40 : size;
        if (size < 52) maskBytes = 12;
        if (bytes.size() < at + 12) return std::nullopt;
        for (int c = 0; c < 3; ++c) layout.masks[c] = u32(&bytes[at + 4 * std::size_t(c)]);
    } else if (bits == 16) {
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (bits == 32) {
        layout.masks[0] = 0xFF0000;
        layout.masks[1] = 0x00FF00;
        layout.masks[2] = 0x0000FF;
    }

    std::uint64_t tableEntries = used;
    if (bits <= 8) {
        const std::size_t indexable = std::size_t(1) << bits;
        // A core header has no colour count, and a count of 0 means the full table; both cases
        // take 2^bits entries.
        if (size == 12 || used == 0) tableEntries = indexable;
        layout.colours.assign(indexable, 0);
        const std::size_t start = size + maskBytes;
        // held counts the whole entries after the header and masks: 3-byte entries for a core
        // header, 4-byte ones otherwise. Entries beyond that count, or beyond tableEntries, stay
        // black.
        const std::size_t held = bytes.size() > start ? (bytes.size() - start) / entry : 0;
        const std::size_t readable = std::size_t(
            std::min<std::uint64_t>(std::min<std::uint64_t>(tableEntries, indexable), held));
        for (std::size_t k = 0; k < readable; ++k) {
            const BYTE* p = &bytes[start + k * entry];
            layout.colours[k] = rgbPixel(p[2], p[1], p[0]);
        }
    }
    // This uses the header's own colour count even when it exceeds 2^bits or the bit count is
    // above 8, so the bits are found after every entry the header declares.
    layout.headerBytes = size + maskBytes + tableEntries * entry;
    return layout;
}

void decode(const Layout& layout, std::span<const BYTE> bits, Bitmap& out, bool keepAlpha) {
    // The compression chooses the decoder; readLayout has already matched it to the bit count.
    if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) {
        decodeRunLengths(layout, bits, out);
    } else {
        decodeRows(layout, bits, out, keepAlpha);
    }
}

}  // namespace platform::dib
