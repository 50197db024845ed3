// BMP files: the 14-byte file header, then a DIB of any published header size, depth and
// compression the layer's DIB reader knows. The bits start at the header's offset when it lies
// inside the file, else right after the colour table. A file cut short decodes as far as it
// goes; the rest of the picture stays black.
#include "../gdi/dib_codec.h"
#include "decoders.h"

namespace platform::picture {

std::unique_ptr<Bitmap> decodeBmp(std::span<const BYTE> file) {
    constexpr std::size_t kFileHeader = sizeof(BITMAPFILEHEADER);
    if (file.size() <= kFileHeader || file[0] != 'B' || file[1] != 'M') return nullptr;
    const std::optional<dib::Layout> layout = dib::readLayout(file.subspan(kFileHeader));
    if (!layout) return nullptr;
    const std::uint64_t offset = std::uint64_t(file[10]) | std::uint64_t(file[11]) << 8 |
                                 std::uint64_t(file[12]) << 16 | std::uint64_t(file[13]) << 24;
    const std::uint64_t bits =
        offset != 0 && offset < file.size() ? offset : kFileHeader + layout->headerBytes;
    if (bits >= file.size()) return nullptr;
    std::unique_ptr<Bitmap> picture = newPicture(layout->width, layout->rows);
    if (picture) dib::decode(*layout, file.subspan(std::size_t(bits)), *picture, false);
    return picture;
}

}  // namespace platform::picture
