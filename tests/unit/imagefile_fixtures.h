// Small image files for the image-file tests, written by the tests themselves: BMP through the
// library's own writer, PNG, JPEG and GIF through the usual libraries, and icons holding a BMP
// or a PNG frame. Pictures are 0x00RRGGBB pixels, rows top-down.
#pragma once

// The platform's names come first: jpeglib.h defines TRUE and FALSE as macros.
#include "file.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace image_test {

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TempDirectory {
public:
    // Creates the directory with mkdtemp, which replaces the six X's with a unique suffix. If
    // mkdtemp fails, path_ stays empty and operator/ then returns the bare file name.
    TempDirectory() {
        char pattern[] = "/tmp/korvex-images-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    // The error_code overload of remove_all is used so that a failed removal is ignored rather
    // than thrown out of a destructor.
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that only one object owns the directory and removes it.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    // Joins a file name onto the directory. For example, files / "small.jpg" gives the created
    // directory followed by "/small.jpg".
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Pixels are row-major with the top row first. at() does no bounds check, so pixels must hold
// width * height entries.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // The index is y * width + x. For example, width 120 and (x 3, y 2) give 2 * 120 + 3 = 243.
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Each channel is taken from a 0x00RRGGBB value by shifting and keeping the low byte. For example,
// 0x336699 gives red 0x33, green 0x66 and blue 0x99.
inline std::uint8_t red(std::uint32_t pixel) {
    return std::uint8_t(pixel >> 16);
}
inline std::uint8_t green(std::uint32_t pixel) {
    return std::uint8_t(pixel >> 8);
}
inline std::uint8_t blue(std::uint32_t pixel) {
    return std::uint8_t(pixel);
}

// A file that cannot be opened gives an empty vector.
inline std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Builds the value from the last byte down, so the byte at `at` ends up least significant. For
// example, bytes 36 00 00 00 (hex) give 54. No bounds check is made, so the caller must ensure at
// + size fits.
inline std::uint32_t readLE(const std::vector<char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// A bitmap file's pixels, read from its bytes; empty when it is not a whole bottom-up 24-bit
// file with a 40-byte header.
inline Picture loadBitmapFile(const std::string& path) {
    Picture picture;
    const std::vector<char> file = readBytes(path);
    constexpr std::size_t kHeaders = 14 + 40;
    // The 54-byte minimum is checked first, so every readLE below, up to offset 29, stays inside
    // the file.
    if (file.size() < kHeaders || file[0] != 'B' || file[1] != 'M') return picture;
    // Offset 10 of the file header holds where the pixel bits start. Offset 18 is the width and
    // offset 22 is the height.
    const std::uint32_t bitsAt = readLE(file, 10, 4);
    const auto width = std::int32_t(readLE(file, 18, 4));
    const auto height = std::int32_t(readLE(file, 22, 4));
    // Offset 14 is the info header's size and offset 28 its bit count. Negative (top-down) heights
    // fail the height > 0 test.
    if (readLE(file, 14, 4) != 40 || readLE(file, 28, 2) != 24 || width <= 0 || height <= 0)
        return picture;
    // The stride comes from DIBRowBytes, the same call writeBmp uses, so a file written by
    // writeBmp reads back with matching rows.
    const std::size_t rowBytes = DIBRowBytes(24, std::uint64_t(width));
    // Rejects a truncated file before any pixel is read.
    if (bitsAt + rowBytes * std::size_t(height) > file.size()) return picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // File rows run bottom-up, so picture row y is file row height-1-y; with height 80,
            // row 0 is file row 79. Each pixel's bytes are blue, green, red.
            const auto* at = reinterpret_cast<const unsigned char*>(file.data()) + bitsAt +
                             std::size_t(height - 1 - y) * rowBytes + 3 * x;
            picture.pixels.push_back(std::uint32_t(at[2]) << 16 | std::uint32_t(at[1]) << 8 |
                                     at[0]);
        }
    return picture;
}

// Appends the low byte first. For example, 40 in 4 bytes gives 28 00 00 00 (hex).
inline void putLE(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}

// A 24-bit bitmap file written by SaveDIB.
inline void writeBmp(const std::string& path, const Picture& picture) {
    const std::size_t rowBytes = DIBRowBytes(24, std::uint64_t(picture.width));
    std::vector<char> dib;
    // Only the first 16 header bytes are written. The resize below zero-fills the remaining 24,
    // which leaves compression 0, and also the row padding.
    putLE(dib, 40, 4);
    putLE(dib, std::uint32_t(picture.width), 4);
    putLE(dib, std::uint32_t(picture.height), 4);
    putLE(dib, 1, 2);   // planes
    putLE(dib, 24, 2);  // bits per pixel
    dib.resize(40 + rowBytes * std::size_t(picture.height), 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            char* at = dib.data() + 40 + std::size_t(picture.height - 1 - y) * rowBytes + 3 * x;
            const std::uint32_t pixel = picture.at(x, y);
            at[0] = char(blue(pixel));
            at[1] = char(green(pixel));
            at[2] = char(red(pixel));
        }
    // The DIB is copied into a movable global block only if DibLock succeeds. The block is freed
    // by DestroyDIB after SaveDIB.
    HDIB block = platform::GlobalAlloc(platform::GMEM_MOVEABLE, dib.size());
    if (DibLock locked(block); locked) std::memcpy(locked.bytes(), dib.data(), dib.size());
    SaveDIB(block, path.c_str());
    DestroyDIB(block);
}

inline std::vector<char> pngBytes(const Picture& picture) {
    std::vector<char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends each chunk to the vector passed as the io pointer, so the PNG is
    // built in memory. The flush callback is null.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* sink = static_cast<std::vector<char>*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + length);
        },
        nullptr);
    // Writes 8-bit RGB with no interlacing, so each row is width * 3 bytes.
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row buffer is reused for every row. Channels go in red, green, blue order, the reverse
    // of the bitmap's blue, green, red.
    std::vector<png_byte> row(std::size_t(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            row[3 * x] = red(picture.at(x, y));
            row[3 * x + 1] = green(picture.at(x, y));
            row[3 * x + 2] = blue(picture.at(x, y));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline void writePng(const std::string& path, const Picture& picture) {
    writeBytes(path, pngBytes(picture));
}

// A baseline JPEG, or a progressive one.
inline void writeJpegOf(const std::string& path, const Picture& picture, bool progressive) {
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    // The standard libjpeg error manager is used. The structs are value-initialised first.
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&compress, file);
    compress.image_width = JDIMENSION(picture.width);
    compress.image_height = JDIMENSION(picture.height);
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    // Quality 100, with TRUE forcing baseline-compatible quantisation tables.
    jpeg_set_quality(&compress, 100, TRUE);
    // jpeg_simple_progression replaces the default scan script with a progressive one, which
    // writes an SOF2 frame instead of SOF0.
    if (progressive) jpeg_simple_progression(&compress);
    jpeg_start_compress(&compress, TRUE);
    std::vector<JSAMPLE> row(std::size_t(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            row[3 * x] = red(picture.at(x, y));
            row[3 * x + 1] = green(picture.at(x, y));
            row[3 * x + 2] = blue(picture.at(x, y));
        }
        JSAMPROW rows[] = {row.data()};
        // Writes one scanline per call from the reused row buffer.
        jpeg_write_scanlines(&compress, rows, 1);
    }
    // jpeg_finish_compress must run before fclose so that the last data reaches the file.
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    std::fclose(file);
}

inline void writeJpeg(const std::string& path, const Picture& picture) {
    writeJpegOf(path, picture, false);
}

// A GIF of at most 256 distinct colours.
inline void writeGif(const std::string& path, const Picture& picture) {
    std::vector<std::uint32_t> colours;
    std::vector<GifPixelType> indices;
    // Builds the palette by linear search in first-seen order. A pixel's index is its colour's
    // position, so the first colour is index 0.
    for (std::uint32_t pixel : picture.pixels) {
        std::size_t index = 0;
        while (index < colours.size() && colours[index] != pixel) ++index;
        if (index == colours.size()) colours.push_back(pixel);
        indices.push_back(GifPixelType(index));
    }
    // The colour map always has 256 entries. Only the first colours.size() entries are set here.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (std::size_t i = 0; i < colours.size(); ++i)
        map->Colors[i] = {red(colours[i]), green(colours[i]), blue(colours[i])};
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    // Uses a colour resolution of 8 and background index 0. The image is not interlaced and has no
    // local map.
    EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr);
    for (int y = 0; y < picture.height; ++y)
        EGifPutLine(gif, indices.data() + std::size_t(y) * picture.width, picture.width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
}

// An icon directory of one entry, followed by the frame's bytes.
inline std::vector<char> iconOf(const Picture& picture, const std::vector<char>& frame) {
    std::vector<char> out;
    putLE(out, 0, 2);  // reserved
    putLE(out, 1, 2);  // an icon
    putLE(out, 1, 2);  // one frame
    // Width and height are stored in one byte each, so 256 wraps to 0, which the icon format reads
    // as 256. Picture{} gives 0 for both.
    out.push_back(char(picture.width));
    out.push_back(char(picture.height));
    out.push_back(0);  // no palette
    out.push_back(0);
    putLE(out, 1, 2);   // planes
    putLE(out, 32, 2);  // bits per pixel
    putLE(out, std::uint32_t(frame.size()), 4);
    // The frame starts at offset 22: 6 bytes of directory header plus one 16-byte entry.
    putLE(out, 22, 4);  // the frame follows the directory
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// An icon whose frame is a 32-bit DIB: opaque colour rows bottom-up, then an all-clear mask.
inline void writeIconWithBmpFrame(const std::string& path, const Picture& picture) {
    std::vector<char> frame;
    putLE(frame, 40, 4);
    putLE(frame, std::uint32_t(picture.width), 4);
    // An icon's bitmap frame states twice the height, counting the colour rows and the mask rows
    // together.
    putLE(frame, std::uint32_t(picture.height * 2), 4);  // colour rows and mask rows
    putLE(frame, 1, 2);
    putLE(frame, 32, 2);
    // Six zero fields (compression, image size, two resolutions and two colour counts) complete
    // the 40-byte header.
    for (int i = 0; i < 6; ++i) putLE(frame, 0, 4);
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x) putLE(frame, picture.at(x, y) | 0xFF000000u, 4);
    // Each mask row holds 1 bit per pixel, padded to 4 bytes. For example, width 10 gives (10 +
    // 31) / 32 * 4 = 4 bytes.
    const std::size_t maskRow = (std::size_t(picture.width) + 31) / 32 * 4;
    frame.insert(frame.end(), maskRow * picture.height, 0);
    writeBytes(path, iconOf(picture, frame));
}

inline void writeIconWithPngFrame(const std::string& path, const Picture& picture) {
    // The PNG bytes are stored unchanged as the frame.
    writeBytes(path, iconOf(picture, pngBytes(picture)));
}

}  // namespace image_test
