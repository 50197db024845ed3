// The picture decoders, one per format, and what they share. Each takes the whole file in memory
// and gives a 32-bit bitmap (0x00RRGGBB, rows top-down), or null for bytes it cannot decode or a
// picture over the pixel limit. Internal to the picture folder.
#pragma once

#include <memory>
#include <span>

#include "../gdi/objects.h"

namespace platform::picture {

std::unique_ptr<Bitmap> decodeBmp(std::span<const BYTE> file);
std::unique_ptr<Bitmap> decodeGif(std::span<const BYTE> file);
std::unique_ptr<Bitmap> decodeJpeg(std::span<const BYTE> file);
std::unique_ptr<Bitmap> decodePng(std::span<const BYTE> file);
std::unique_ptr<Bitmap> decodeIco(std::span<const BYTE> file);

// A black picture of that size, or null when it is empty, over the pixel limit or cannot be
// allocated. Its pages are fresh and untouched: only the rows a decoder writes cost memory, so
// a decoder writes only what its data reaches.
std::unique_ptr<Bitmap> newPicture(std::int64_t width, std::int64_t height);

// Pixels of rows [top, bottom) carrying their opacity in the top byte become opaque ones
// composited on black.
void compositeOnBlack(Bitmap& pixels, int top, int bottom);

constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace platform::picture
