// Pictures as plain 0x00RRGGBB pixels, read from and written to PNG files with libpng: what the
// picture tests compare and the reference pictures they keep in the tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace picture_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row from the top

    Picture() = default;
    Picture(int width, int height)
        : width(width), height(height), pixels(std::size_t(width) * std::size_t(height)) {}
    std::uint32_t& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + x]; }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + x]; }
};

// Reads a PNG file of any colour type; transparency is composited on black. Nothing, with the
// reason in *error, when the file cannot be read.
std::optional<Picture> readPng(const std::string& path, std::string* error);
// Writes the picture as an 8-bit RGB PNG file; false, with the reason in *error, on failure.
bool writePng(const std::string& path, const Picture& picture, std::string* error);

}  // namespace picture_test
