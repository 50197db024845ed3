// Writing DIBs from 32-bit bitmaps: uncompressed rows of 1 to 32 bits and run-length encoded 4-
// and 8-bit images. Pixels of 8 bits or fewer become the nearest entry of the colour table.
#include <algorithm>
#include <cstring>

#include "dib_codec.h"

namespace platform::dib {
namespace {

// NearestColour uses this many slots, one for each 12-bit value of its hash.
constexpr std::size_t kCacheSize = 4096;
constexpr std::uint32_t kNoKey = 0xFFFFFFFFu;  // no page pixel has its top byte set

// This is the squared distance in RGB with the top byte ignored. It is at most 3 × 255² = 195075,
// well inside an int.
int distance(std::uint32_t a, std::uint32_t b) {
    const int dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
    const int dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF);
    const int db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// The source pixel behind DIB pixel x of a row, black outside the bitmap.
struct SourceRow {
    const std::uint32_t* pixels = nullptr;
    std::int64_t width = 0;
    std::uint32_t operator[](std::int64_t x) const {
        // Clearing the top byte leaves only colour, which also keeps every pixel from equalling
        // kNoKey.
        return x < width ? pixels[x] & 0x00FFFFFFu : 0;
    }
};

SourceRow sourceRow(const Layout& layout, const Bitmap& source, std::int64_t r) {
    const std::int64_t y = layout.topDown ? r : layout.rows - 1 - r;
    // A DIB row below the source bitmap reads as black throughout, as does every x past the
    // source's width.
    if (y >= source.height()) return {};
    return {source.row(int(y)), std::min<std::int64_t>(layout.width, source.width())};
}

void put16(BYTE* p, std::uint32_t v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

void encodeRow(const Layout& layout, const SourceRow& src, NearestColour* nearest, BYTE* out) {
    const std::int64_t width = layout.width;
    switch (layout.bitCount) {
        case 1:
        case 4:
        case 8: {
            const int bits = layout.bitCount;
            const int perByte = 8 / bits;
            for (std::int64_t x = 0; x < width; ++x) {
                const int shift = 8 - bits * int(x % perByte + 1);
                // Index bits are ORed in from the high end, so the row must start at zero;
                // encodeRows clears it.
                out[x / perByte] |= BYTE((*nearest)(src[x]) << shift);
            }
            return;
        }
        case 16: {
            // A green mask of 0x07E0 selects 5-6-5, and any other mask 5-5-5. Each channel keeps
            // its top bits, so red 0xFF becomes 31.
            const bool sixGreen = layout.masks[1] == 0x07E0;
            for (std::int64_t x = 0; x < width; ++x) {
                const std::uint32_t p = src[x];
                const std::uint32_t r = p >> 19 & 0x1F, b = p >> 3 & 0x1F;
                put16(out + 2 * x, sixGreen ? r << 11 | (p >> 10 & 0x3F) << 5 | b
                                            : r << 10 | (p >> 11 & 0x1F) << 5 | b);
            }
            return;
        }
        case 24:
            for (std::int64_t x = 0; x < width; ++x) {
                const std::uint32_t p = src[x];
                BYTE* o = out + 3 * x;
                o[0] = BYTE(p);
                o[1] = BYTE(p >> 8);
                o[2] = BYTE(p >> 16);
            }
            return;
        default:
            for (std::int64_t x = 0; x < width; ++x) {
                const std::uint32_t p = src[x];
                BYTE* o = out + 4 * x;
                o[0] = BYTE(p);
                o[1] = BYTE(p >> 8);
                o[2] = BYTE(p >> 16);
                o[3] = 0;
            }
            return;
    }
}

// Appends one row of colour indices in run-length form: runs of two or more equal pixels as
// (count, value), stretches of three or more unequal ones literally (padded to 16 bits), the
// odd one or two as runs of one.
void encodeRunRow(const std::vector<BYTE>& indices, bool fourBit, std::vector<BYTE>& out) {
    const std::size_t width = indices.size();
    auto packed = [&](std::size_t at) -> BYTE {
        // At 4 bits, a value fills both halves of the byte, so a run repeats one index.
        return fourBit ? BYTE(indices[at] << 4 | indices[at]) : indices[at];
    };
    std::size_t i = 0;
    while (i < width) {
        std::size_t run = 1;
        while (i + run < width && run < 255 && indices[i + run] == indices[i]) ++run;
        if (run >= 2) {
            out.push_back(BYTE(run));
            out.push_back(packed(i));
            i += run;
            continue;
        }
        std::size_t end = i + 1;
        // A literal stretch stops before two equal pixels so they can start a run. For 1 2 3 3,
        // the stretch is 2 long and is written as two runs of one, then a run of two 3s.
        while (end < width && end - i < 255 &&
               !(end + 1 < width && indices[end] == indices[end + 1]))
            ++end;
        const std::size_t n = end - i;
        if (n < 3) {
            for (std::size_t k = i; k < end; ++k) {
                out.push_back(1);
                out.push_back(packed(k));
            }
        } else {
            out.push_back(0);
            out.push_back(BYTE(n));
            const std::size_t start = out.size();
            if (fourBit) {
                // Indices are packed two to a byte, the first in the high half; an odd last index
                // leaves the low half 0.
                for (std::size_t k = 0; k < n; k += 2) {
                    const BYTE high = BYTE(indices[i + k] << 4);
                    out.push_back(k + 1 < n ? BYTE(high | indices[i + k + 1]) : high);
                }
            } else {
                out.insert(out.end(), indices.begin() + std::ptrdiff_t(i),
                           indices.begin() + std::ptrdiff_t(end));
            }
            // The literal is padded to an even byte count, matching the padding the decoder skips.
            if ((out.size() - start) % 2) out.push_back(0);
        }
        i = end;
    }
}

}  // namespace

NearestColour::NearestColour(std::span<const std::uint32_t> table)
    : table_(table), keys_(kCacheSize, kNoKey), answers_(kCacheSize, 0) {}

BYTE NearestColour::operator()(std::uint32_t pixel) {
    // Multiplying by 2654435761 and keeping bits 20 to 31 spreads nearby colours over the slots.
    // Each slot remembers only the last pixel that landed there.
    const std::size_t slot = (pixel * 2654435761u) >> 20 & (kCacheSize - 1);
    if (keys_[slot] == pixel) return answers_[slot];
    std::size_t best = 0;
    // The table must hold at least one entry.
    int bestDistance = distance(pixel, table_[0]);
    // The scan stops at an exact match. Ties keep the lower index, since only a strictly smaller
    // distance replaces the best.
    for (std::size_t k = 1; k < table_.size() && bestDistance > 0; ++k) {
        const int d = distance(pixel, table_[k]);
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    keys_[slot] = pixel;
    answers_[slot] = BYTE(best);
    return BYTE(best);
}

void encodeRows(const Layout& layout, const Bitmap& source, std::span<const std::uint32_t> table,
                std::int64_t start, std::int64_t count, BYTE* out) {
    std::optional<NearestColour> nearest;
    // Only 8 bits or fewer need a table lookup, and encodeRow dereferences the pointer only in
    // those cases.
    if (layout.bitCount <= 8) nearest.emplace(table);
    for (std::int64_t k = 0; k < count; ++k) {
        BYTE* row = out + std::uint64_t(k) * layout.stride;
        // Clearing the row zeroes its padding and gives the ORed index bits a blank start.
        std::memset(row, 0, layout.stride);
        encodeRow(layout, sourceRow(layout, source, start + k), nearest ? &*nearest : nullptr, row);
    }
}

std::vector<BYTE> encodeRunLengths(const Layout& layout, const Bitmap& source,
                                   std::span<const std::uint32_t> table) {
    NearestColour nearest(table);
    std::vector<BYTE> out;
    // One buffer of indices is reused for every row.
    std::vector<BYTE> indices(std::size_t(layout.width));
    for (std::int64_t r = 0; r < layout.rows; ++r) {
        const SourceRow src = sourceRow(layout, source, r);
        for (std::int64_t x = 0; x < layout.width; ++x) indices[std::size_t(x)] = nearest(src[x]);
        encodeRunRow(indices, layout.compression == BI_RLE4, out);
        // Every row, including the last, ends with an end-of-line code before the final
        // end-of-bitmap code.
        out.push_back(0);
        out.push_back(0);  // end of line
    }
    out.push_back(0);
    out.push_back(1);  // end of bitmap
    return out;
}

}  // namespace platform::dib
