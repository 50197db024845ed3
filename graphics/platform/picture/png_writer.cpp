// PNG files through libpng's simplified writer, from the page layout (0x00RRGGBB words, rows
// top-down) turned into RGB bytes; the whole file is made in memory, then written in one go.
#include "png_writer.h"

#include <png.h>

#include <new>
#include <vector>

#include "../kernel/kernel.h"

namespace platform::picture {

namespace {

// Packs each 0x00RRGGBB word into three bytes, red first, and drops the top byte, so 0x00336699
// becomes 0x33, 0x66, 0x99. Rows stay top-down with no padding, the packed layout that a row
// stride of 0 asks libpng for below.
std::vector<png_byte> rgbRows(const Bitmap& bitmap) {
    std::vector<png_byte> rgb(std::size_t(bitmap.width()) * std::size_t(bitmap.height()) * 3);
    png_byte* out = rgb.data();
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x, out += 3) {
            out[0] = png_byte(row[x] >> 16);
            out[1] = png_byte(row[x] >> 8);
            out[2] = png_byte(row[x]);
        }
    }
    return rgb;
}

// True only when every one of count bytes went out and the replacement was committed. The handle
// is closed on every path after it opened.
bool writeFile(const char* fileName, const png_byte* bytes, DWORD count) {
    HANDLE file = CreateReplacementFileA(fileName);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes, count, &written, nullptr) && written == count &&
                       CommitReplacementFile(file);
    CloseHandle(file);
    return whole;
}

}  // namespace

bool writePngFile(const Bitmap& bitmap, const char* fileName) {
    try {
        const std::vector<png_byte> rgb = rgbRows(bitmap);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(bitmap.width());
        image.height = png_uint_32(bitmap.height());
        image.format = PNG_FORMAT_RGB;
        // An upper bound on the encoded size. It must fit a DWORD for the single WriteFile, and
        // the call below lowers size to the bytes actually produced.
        png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
        if (size > 0xFFFFFFFFu) return false;
        std::vector<png_byte> file(size);
        // A row stride of 0 tells libpng the rows are packed at width × 3 bytes, matching rgbRows.
        if (!png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), 0, nullptr))
            return false;
        return writeFile(fileName, file.data(), DWORD(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace platform::picture
