// Reading back recordings with giflib, and bitmap files byte by byte.
#include "recordings.h"

#include <gif_lib.h>

#include <fstream>
#include <iterator>

namespace picture_test {

std::optional<Recording> readRecording(const std::string& path) {
    int error = 0;
    // On an open failure the result is empty and there is nothing to close.
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return std::nullopt;
    std::optional<Recording> recording;
    if (DGifSlurp(gif) == GIF_OK) {
        recording.emplace();
        // The canvas has the logical screen size and starts black, because Picture's pixels start
        // at zero.
        recording->last = Picture(gif->SWidth, gif->SHeight);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            // A frame without a control block keeps these defaults: delay 0 and no transparent
            // index.
            GraphicsControlBlock control{0, false, 0, NO_TRANSPARENT_COLOR};
            DGifSavedExtensionToGCB(gif, i, &control);
            // Delays are in hundredths of a second, as GIF stores them.
            recording->delays.push_back(control.DelayTime);
            const GifImageDesc& box = image.ImageDesc;
            // A frame's own colour map takes precedence over the global one.
            const ColorMapObject* map = box.ColorMap ? box.ColorMap : gif->SColorMap;
            for (int y = 0; y < box.Height; ++y)
                for (int x = 0; x < box.Width; ++x) {
                    const int index = image.RasterBits[y * box.Width + x];
                    if (index == control.TransparentColor) continue;
                    const GifColorType c = map->Colors[index];
                    // Each frame is drawn over the earlier ones at its offset, so last ends as the
                    // composed final frame.
                    recording->last.at(box.Left + x, box.Top + y) =
                        std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
                }
        }
    }
    DGifCloseFile(gif, &error);
    return recording;
}

Picture readBitmap(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // 54 bytes are the file and info headers; shorter input gives an empty picture.
    if (bytes.size() < 54) return {};
    auto number = [&](std::size_t at) {
        // Reads a little-endian 32-bit field: the pixel data offset at 10, the width at 18, the
        // height at 22.
        return int(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    Picture picture(number(18), number(22));
    // Rows of 3-byte pixels are padded to 4 bytes; width 10 gives 30 bytes, rounded up to 32.
    const std::size_t rowBytes = (std::size_t(picture.width) * 3 + 3) / 4 * 4;
    if (bytes.size() < std::size_t(number(10)) + rowBytes * picture.height) return {};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p =
                &bytes[number(10) + (picture.height - 1 - y) * rowBytes + std::size_t(x) * 3];
            // Pixels are stored blue, green, red.
            picture.at(x, y) = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        }
    return picture;
}

}  // namespace picture_test
