// Writing a bitmap as a PNG file (libpng): the pictures a scripted run saves.
#pragma once

#include "../gdi/objects.h"

namespace platform::picture {

// Writes the bitmap as an 8-bit RGB PNG file. Any file of that name is replaced only once the new
// one is complete (CreateReplacementFileA), so a failed write leaves no part of a picture behind.
// False when the file could not be written whole.
bool writePngFile(const Bitmap& bitmap, const char* fileName);

}  // namespace platform::picture
