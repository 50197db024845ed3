// PNG files through libpng's simplified reader: every colour type and depth comes out as 8-bit
// BGRA in sRGB, which is the page's pixel layout with opacity in the top byte; transparency is
// then composited on black. A damaged file is refused whole.
#include <png.h>

#include <climits>

#include "decoders.h"

namespace platform::picture {

std::unique_ptr<Bitmap> decodePng(std::span<const BYTE> file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return nullptr;
    std::unique_ptr<Bitmap> picture;
    if (image.width <= INT_MAX / 4) picture = newPicture(image.width, image.height);
    if (!picture) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_BGRA;
    const bool read = png_image_finish_read(&image, nullptr, picture->pixels(),
                                            png_int_32(image.width * 4), nullptr) != 0;
    png_image_free(&image);
    if (!read) return nullptr;
    compositeOnBlack(*picture, 0, picture->height());
    return picture;
}

}  // namespace platform::picture
