// GIF files through giflib's record-by-record reader: extensions are skipped (the graphic
// control one is read for its transparent colour) up to the first image, whose rows are read
// one at a time, in interlaced order when the image says so. The picture is the logical screen,
// widened when the frame reaches past it; what the frame leaves uncovered, and its transparent
// pixels, are black. A frame cut short keeps the rows it had. The frame's size is checked
// against the pixel limit before anything the size of the picture is allocated.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "decoders.h"

namespace platform::picture {
namespace {

struct Source {
    std::span<const BYTE> bytes;
    std::size_t at = 0;
};

int readBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t n =
        std::min<std::size_t>(std::size_t(std::max(count, 0)), source->bytes.size() - source->at);
    if (n > 0) std::memcpy(out, source->bytes.data() + source->at, n);
    source->at += n;
    return int(n);
}

struct Closer {
    void operator()(GifFileType* gif) const {
        int error;
        DGifCloseFile(gif, &error);
    }
};

// The rows of an interlaced image in the order they arrive: every 8th from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
    return order;
}

std::unique_ptr<Bitmap> decodeFrame(GifFileType* gif, int transparent) {
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 || !map ||
        !map->Colors)
        return nullptr;
    std::unique_ptr<Bitmap> picture =
        newPicture(std::max<std::int64_t>(gif->SWidth, std::int64_t(frame.Left) + frame.Width),
                   std::max<std::int64_t>(gif->SHeight, std::int64_t(frame.Top) + frame.Height));
    if (!picture) return nullptr;

    std::uint32_t colours[256] = {};
    for (int k = 0; k < std::min(map->ColorCount, 256); ++k) {
        const GifColorType& c = map->Colors[k];
        colours[k] = std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
    }
    if (transparent >= 0) colours[transparent] = 0;

    std::vector<GifPixelType> line(std::size_t(frame.Width));
    for (int y : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) break;
        std::uint32_t* row = picture->row(frame.Top + y) + frame.Left;
        for (int x = 0; x < frame.Width; ++x) row[x] = colours[line[std::size_t(x)]];
    }
    return picture;
}

}  // namespace

std::unique_ptr<Bitmap> decodeGif(std::span<const BYTE> file) {
    Source source{file};
    int error = 0;
    std::unique_ptr<GifFileType, Closer> gif(DGifOpen(&source, readBytes, &error));
    if (!gif) return nullptr;
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return nullptr;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return nullptr;
            return decodeFrame(gif.get(), transparent);
        }
        if (record == TERMINATE_RECORD_TYPE) return nullptr;
        if (record != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return nullptr;
        // A graphic control block: length 4, flags, delay (2 bytes), transparent index.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            transparent = (block[1] & 1) ? block[4] : -1;
        while (block) {
            if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return nullptr;
        }
    }
}

}  // namespace platform::picture
