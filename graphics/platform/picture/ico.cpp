// Icon and cursor files: a directory of frames, each a PNG file or a DIB without file header
// whose height counts twice (the colour image, then a 1-bit mask of the same size where 1
// marks a transparent pixel). The largest frame is shown (by area as the directory gives it,
// then depth); when it does not decode, the next one in that order is tried, up to a few. A
// 32-bit frame whose fourth bytes are not all zero carries its own opacity and its mask is
// ignored. Transparency is composited on black.
#include <algorithm>
#include <vector>

#include "../gdi/dib_codec.h"
#include "decoders.h"

namespace platform::picture {
namespace {

constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kEntry = 16;
// Frames tried before giving up: a directory may list thousands, all of them broken.
constexpr std::size_t kFramesTried = 8;

std::uint32_t u16(const BYTE* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
std::uint32_t u32(const BYTE* p) {
    return u16(p) | u16(p + 2) << 16;
}

struct Entry {
    std::uint32_t area;
    std::uint32_t bitCount;
    std::size_t offset;
    std::size_t size;
};

// Gives every pixel of the bottom `rows` rows its opacity: its own where the frame carries it,
// else from the mask (opaque where the mask is missing).
void applyMask(Bitmap& picture, int rows, std::span<const BYTE> mask) {
    const int top = picture.height() - rows;
    bool ownOpacity = false;
    for (int y = top; y < picture.height() && !ownOpacity; ++y)
        for (int x = 0; x < picture.width() && !ownOpacity; ++x)
            ownOpacity = picture.row(y)[x] >> 24;
    if (ownOpacity) return;
    const std::size_t stride = (std::size_t(picture.width()) + 31) / 32 * 4;
    for (int y = 0; y < rows; ++y) {
        std::uint32_t* row = picture.row(picture.height() - 1 - y);  // the mask runs bottom-up
        const std::size_t start = std::size_t(y) * stride;
        for (int x = 0; x < picture.width(); ++x) {
            const std::size_t at = start + std::size_t(x) / 8;
            const bool clear = at < mask.size() && (mask[at] >> (7 - x % 8) & 1);
            row[x] = (row[x] & 0x00FFFFFFu) | (clear ? 0u : 0xFF000000u);
        }
    }
}

// Rows the colour bits do not reach stay zero, which is what masking and compositing would make
// of them, so only the rows the bits reach (the bottom ones: the rows run bottom-up) are
// finished.
std::unique_ptr<Bitmap> decodeDibFrame(std::span<const BYTE> frame) {
    std::optional<dib::Layout> layout = dib::readLayout(frame);
    if (!layout || layout->compression != BI_RGB || layout->topDown || layout->rows < 2)
        return nullptr;
    layout->rows /= 2;
    layout->imageBytes = layout->stride * std::uint64_t(layout->rows);
    if (layout->headerBytes >= frame.size()) return nullptr;
    std::unique_ptr<Bitmap> picture = newPicture(layout->width, layout->rows);
    if (!picture) return nullptr;
    const std::span<const BYTE> bits = frame.subspan(std::size_t(layout->headerBytes));
    dib::decode(*layout, bits, *picture, layout->bitCount == 32);
    const std::span<const BYTE> mask = layout->imageBytes < bits.size()
                                           ? bits.subspan(std::size_t(layout->imageBytes))
                                           : std::span<const BYTE>();
    const int reached = int(
        std::min<std::uint64_t>(layout->rows, (bits.size() + layout->stride - 1) / layout->stride));
    applyMask(*picture, reached, mask);
    compositeOnBlack(*picture, picture->height() - reached, picture->height());
    return picture;
}

std::unique_ptr<Bitmap> decodeFrame(std::span<const BYTE> frame) {
    if (frame.size() >= sizeof kPngSignature &&
        std::equal(std::begin(kPngSignature), std::end(kPngSignature), frame.begin()))
        return decodePng(frame);
    return decodeDibFrame(frame);
}

}  // namespace

std::unique_ptr<Bitmap> decodeIco(std::span<const BYTE> file) {
    if (file.size() < kDirectoryHeader) return nullptr;
    const std::size_t count =
        std::min<std::size_t>(u16(&file[4]), (file.size() - kDirectoryHeader) / kEntry);
    std::vector<Entry> entries;
    for (std::size_t k = 0; k < count; ++k) {
        const BYTE* e = &file[kDirectoryHeader + k * kEntry];
        const std::uint32_t width = e[0] ? e[0] : 256, height = e[1] ? e[1] : 256;
        const std::size_t offset = u32(e + 12);
        if (offset >= file.size()) continue;
        entries.push_back({width * height, u16(e + 6), offset,
                           std::min<std::size_t>(u32(e + 8), file.size() - offset)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.area != b.area ? a.area > b.area : a.bitCount > b.bitCount;
    });
    entries.resize(std::min(entries.size(), kFramesTried));
    for (const Entry& entry : entries) {
        if (auto picture = decodeFrame(file.subspan(entry.offset, entry.size))) return picture;
    }
    return nullptr;
}

}  // namespace platform::picture
