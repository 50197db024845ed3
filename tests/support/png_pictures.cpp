/*
 * Converts between PNG files and Picture through libpng's simplified png_image interface. Both
 * directions go through a packed 8-bit RGB buffer, three bytes per pixel, laid out row by row as
 * Picture's pixels are. On failure each function puts libpng's message in *error.
 */
#include "png_pictures.h"

#include <png.h>

namespace picture_test {

std::optional<Picture> readPng(const std::string& path, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // This reads only the header, which fills in width, height and the file's own format.
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = image.message;
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on image.format, so RGB is set first; that makes libpng convert any
    // colour type to three bytes a pixel.
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    const png_color black{0, 0, 0};
    // Black is the background that alpha is blended onto; a row stride of 0 means tightly packed
    // rows.
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture(int(image.width), int(image.height));
    // Bytes 0x12, 0x34, 0x56 become the pixel 0x00123456.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] =
            std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return picture;
}

bool writePng(const std::string& path, const Picture& picture, std::string* error) {
    std::vector<png_byte> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (std::uint32_t pixel : picture.pixels) {
        // The top byte of each pixel is dropped.
        rgb.push_back(png_byte(pixel >> 16));
        rgb.push_back(png_byte(pixel >> 8));
        rgb.push_back(png_byte(pixel));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        *error = image.message;
        return false;
    }
    return true;
}

}  // namespace picture_test
