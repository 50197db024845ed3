// Reading and writing the pixel rows of device-independent bitmaps, shared by GetDIBits and the
// BMP and icon picture decoders. A header is checked once into a Layout whose sizes are all
// known to fit; decoding then reads only inside the bytes it is handed and writes only inside
// the bitmap, and encoding writes exactly the rows it is asked for.
// Internal to the layer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "objects.h"

namespace platform::dib {

struct Layout {
    std::int64_t width = 0;  // 1 to INT32_MAX
    std::int64_t rows = 0;   // 1 to 2^31
    bool topDown = false;
    int bitCount = 0;  // 1, 2, 4, 8, 16, 24 or 32
    DWORD compression = BI_RGB;
    std::uint64_t stride = 0;      // bytes of an uncompressed row
    std::uint64_t imageBytes = 0;  // uncompressed: stride × rows, at most 2^32 - 1
    DWORD sizeImage = 0;           // as the header records it
    // Header, masks and colour table as laid out before the bits of a packed DIB.
    std::uint64_t headerBytes = 0;
    std::uint32_t masks[3] = {};  // red, green, blue of 16- and 32-bit pixels
    // One 0x00RRGGBB colour for every index the bit count can hold; black past the table.
    std::vector<std::uint32_t> colours;
};

// Checks the header at the start of `bytes` (a BITMAPCOREHEADER, or a BITMAPINFOHEADER of 16 to
// 124 bytes) and reads its masks and colour table from what follows; entries `bytes` does not
// hold are black. Nothing for a header this layer cannot decode.
std::optional<Layout> readLayout(std::span<const BYTE> bytes);

// Decodes the pixel rows into `out`, which is layout.width × layout.rows, top row first. Reads
// nothing past `bits`; pixels the bits do not reach are left as they are. With `keepAlpha`, the
// fourth byte of 32-bit BI_RGB pixels lands in the top byte of the pixel.
void decode(const Layout& layout, std::span<const BYTE> bits, Bitmap& out, bool keepAlpha);

// The nearest entry of a colour table to a pixel, remembering recent answers.
class NearestColour {
public:
    explicit NearestColour(std::span<const std::uint32_t> table);
    BYTE operator()(std::uint32_t pixel);

private:
    std::span<const std::uint32_t> table_;
    std::vector<std::uint32_t> keys_;
    std::vector<BYTE> answers_;
};

// Writes DIB rows [start, start + count) of `source` in the layout's uncompressed format to
// `out` (count × stride bytes). DIB row r is bitmap row r from the top when the layout is
// top-down, else from the bottom; pixels outside the bitmap are black.
void encodeRows(const Layout& layout, const Bitmap& source, std::span<const std::uint32_t> table,
                std::int64_t start, std::int64_t count, BYTE* out);

// The whole bitmap as BI_RLE8 or BI_RLE4 data, ending with the end-of-bitmap mark.
std::vector<BYTE> encodeRunLengths(const Layout& layout, const Bitmap& source,
                                   std::span<const std::uint32_t> table);

// The layer's colour table for 1, 4 or 8 bits: black and white, the 16 standard colours, or the
// 256-colour system table.
std::vector<std::uint32_t> colourTable(int bitCount);

}  // namespace platform::dib
