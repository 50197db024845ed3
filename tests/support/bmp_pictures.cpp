/*
 * Reads a BMP file's header fields at fixed byte offsets, accepts only uncompressed 24- or 32-bit
 * pixel data that fits inside the file, and copies each pixel into a Picture top row first,
 * keeping red, green and blue and dropping any fourth byte.
 */
#include "bmp_pictures.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace picture_test {

std::optional<Picture> readBmp(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    auto little = [&](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i) value = value << 8 | file[at + std::size_t(i)];
        return value;
    };
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
        *error = "not a bitmap file";
        return std::nullopt;
    }
    const std::uint32_t offset = little(10, 4);
    const auto width = std::int32_t(little(18, 4));
    const auto height = std::int32_t(little(22, 4));
    const std::uint32_t bits = little(28, 2);
    const int rows = std::abs(height);
    // Rows are padded to whole 4-byte words: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32 *
    // 4 gives 12 bytes.
    const std::size_t rowBytes = (std::size_t(bits) * std::size_t(width) + 31) / 32 * 4;
    // The field at byte 30 is the compression, which must be zero; the size check keeps every row
    // read below inside the file.
    if ((bits != 24 && bits != 32) || little(30, 4) != 0 || width <= 0 ||
        offset + rowBytes * std::size_t(rows) > file.size()) {
        *error = "not an uncompressed 24- or 32-bit bitmap file, or cut short";
        return std::nullopt;
    }
    Picture picture(width, rows);
    for (int y = 0; y < rows; ++y) {
        const unsigned char* pixel =
            &file[offset + rowBytes * std::size_t(height > 0 ? rows - 1 - y : y)];
        for (int x = 0; x < width; ++x, pixel += bits / 8)
            picture.at(x, y) = std::uint32_t(pixel[2]) << 16 | pixel[1] << 8 | pixel[0];
    }
    return picture;
}

}  // namespace picture_test
