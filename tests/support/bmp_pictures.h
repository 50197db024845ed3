// Bitmap files read as plain 0x00RRGGBB pixels (png_pictures.h's Picture): what the tests of
// saved pictures compare.
#pragma once

#include <optional>
#include <string>

#include "png_pictures.h"

namespace picture_test {

// Reads an uncompressed 24- or 32-bit bitmap file, rows bottom-up or top-down. Nothing, with
// the reason in *error, for any other file.
std::optional<Picture> readBmp(const std::string& path, std::string* error);

}  // namespace picture_test
