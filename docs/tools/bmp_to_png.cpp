// Converts an uncompressed 24- or 32-bit bitmap file (what a KORVEX_SNAPSHOT run writes) into a
// PNG file, for the pictures of the documentation. Usage: bmp_to_png input.bmp output.png
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t readLittle(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + std::size_t(i)];
    return value;
}

int fail(const char* message) {
    std::fprintf(stderr, "bmp_to_png: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: bmp_to_png input.bmp output.png");
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return fail("not a bitmap file");

    // The file header (14 bytes) gives where the pixels start; the info header follows it.
    const std::uint32_t pixelOffset = readLittle(file, 10, 4);
    const auto width = std::int32_t(readLittle(file, 18, 4));
    const auto height = std::int32_t(readLittle(file, 22, 4));
    const std::uint32_t bitCount = readLittle(file, 28, 2);
    const std::uint32_t compression = readLittle(file, 30, 4);
    if ((bitCount != 24 && bitCount != 32) || compression != 0 || width <= 0 || height == 0)
        return fail("only uncompressed 24- and 32-bit bitmaps are converted");

    // Rows are padded to whole 32-bit words and run bottom-up when the height is positive.
    const std::uint32_t rows = std::uint32_t(std::abs(height));
    const std::size_t rowBytes = (std::size_t(bitCount) * std::size_t(width) + 31) / 32 * 4;
    if (pixelOffset + rowBytes * rows > file.size()) return fail("the bitmap file is cut short");
    const std::size_t pixelBytes = bitCount / 8;

    std::vector<unsigned char> rgb(std::size_t(width) * rows * 3);
    for (std::uint32_t row = 0; row < rows; ++row) {
        const std::uint32_t fileRow = height > 0 ? rows - 1 - row : row;
        const unsigned char* source = &file[pixelOffset + fileRow * rowBytes];
        unsigned char* target = &rgb[std::size_t(row) * std::size_t(width) * 3];
        for (std::int32_t x = 0; x < width; ++x, source += pixelBytes, target += 3) {
            target[0] = source[2];  // the file stores blue, green, red
            target[1] = source[1];
            target[2] = source[0];
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = rows;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, argv[2], 0, rgb.data(), 0, nullptr))
        return fail(image.message);
    return 0;
}
