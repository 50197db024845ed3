// Selecting and realizing the stock palette, and the colour tables of DIBs of 8 bits or fewer.
// Pages are true-colour, so nothing is ever realized. 8-bit DIBs take the system table: 20 static
// colours at its two ends, a 6 × 6 × 6 colour cube and a ramp of greys between them.
#include <algorithm>
#include <array>

#include "../kernel/kernel.h"
#include "dib_codec.h"

namespace platform {
namespace {

// The first ten static colours open the system palette and the last ten close it.
constexpr std::array<std::uint32_t, 20> kStaticColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
    0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The sixteen standard colours of 4-bit DIBs.
constexpr std::array<std::uint32_t, 16> kSixteenColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

std::array<std::uint32_t, 256> makeSystemColours() {
    std::array<std::uint32_t, 256> colours{};
    std::size_t at = 0;
    for (std::size_t k = 0; k < 10; ++k) colours[at++] = kStaticColours[k];
    for (std::uint32_t r = 0; r < 6; ++r)
        for (std::uint32_t g = 0; g < 6; ++g)
            for (std::uint32_t b = 0; b < 6; ++b)
                colours[at++] = r * 51 << 16 | g * 51 << 8 | b * 51;
    for (std::uint32_t k = 1; k <= 20; ++k) {
        const std::uint32_t grey = k * 255 / 21;
        colours[at++] = grey << 16 | grey << 8 | grey;
    }
    for (std::size_t k = 10; k < 20; ++k) colours[at++] = kStaticColours[k];
    return colours;
}

const std::array<std::uint32_t, 256>& systemColours() {
    static const std::array<std::uint32_t, 256> colours = makeSystemColours();
    return colours;
}

}  // namespace

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    if (!dc || !palette) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Palette* previous =
        dc->palette ? dc->palette : static_cast<Palette*>(GetStockObject(DEFAULT_PALETTE));
    if (!palette->stock) ++palette->selections;
    if (dc->palette && !dc->palette->stock) --dc->palette->selections;
    dc->palette = palette;
    return previous;
}

UINT RealizePalette(HDC dc) {
    return dc ? 0 : GDI_ERROR;
}

std::vector<std::uint32_t> dib::colourTable(int bitCount) {
    const std::size_t size = std::size_t(1) << bitCount;
    std::vector<std::uint32_t> table(size, 0);
    if (bitCount == 1) {
        table[1] = 0xFFFFFF;
    } else if (bitCount == 4) {
        std::copy(kSixteenColours.begin(), kSixteenColours.end(), table.begin());
    } else {
        std::copy(systemColours().begin(), systemColours().end(), table.begin());
    }
    return table;
}

}  // namespace platform
