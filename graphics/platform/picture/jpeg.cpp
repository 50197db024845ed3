// JPEG files through libjpeg-turbo. Grey, YCbCr and RGB images decode straight into the
// picture's rows as BGRX; CMYK and YCCK ones (Adobe's, stored inverted) are turned into RGB row
// by row. libjpeg reports fatal errors by calling back, and the callback jumps back to the one
// function that set the jump; nothing with a destructor lives in the frames it skips. Warnings
// stay silent. A file cut short keeps the rows it decoded; so does a fatal error once rows came.
// A progressive file with more scans than any real one is refused, as is one that would need
// more than 1 GiB of libjpeg's own memory.
//
// What the data can describe bounds the work: a Huffman-coded scan spends at least one bit on
// each 8×8 block it covers, so a file describes at most 512 pixels per byte (an arithmetic-coded
// one is allowed 8192), and rows past that are not decoded; the coefficients that a progressive
// or multi-scan file keeps for the whole picture (128 bytes a block) may take 1024 bytes per
// byte of file beyond 16 MiB of working memory, and a file that would need more is refused
// before they are allocated.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

// clang-format off: jpeglib.h needs <cstdio> first, and would be sorted first as this file's own.
#include <jpeglib.h>
// clang-format on
// jpeglib.h defines TRUE and FALSE as macros; the layer has constants of those names.
#undef TRUE
#undef FALSE

#include "decoders.h"

namespace platform::picture {
namespace {

constexpr int kMostScans = 1000;
constexpr long kMostLibraryMemory = 1L << 30;
constexpr long kWorkingMemory = 16L << 20;
constexpr long kMemoryPerByte = 1024;
constexpr std::uint64_t kPixelsPerByte = 512, kArithmeticPixelsPerByte = 8192;
// Rows decoded beyond the bound: a row group of the largest sampling factors, twice over.
constexpr JDIMENSION kSpareRows = 64;

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Everything the decoding touches, kept outside the function that sets the jump so that it is
// intact after a jump back.
struct Decoding {
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    jpeg_progress_mgr progress{};
    std::unique_ptr<Bitmap> picture;
    std::vector<JSAMPLE> cmykRow;
    JDIMENSION rows = 0;  // rows decoded so far
};

[[noreturn]] void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void stayQuiet(j_common_ptr) {}

void limitScans(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMostScans) jumpBack(info);
}

void cmykToPixels(const JSAMPLE* cmyk, JDIMENSION width, bool inverted, std::uint32_t* out) {
    for (JDIMENSION x = 0; x < width; ++x) {
        const JSAMPLE* p = cmyk + 4 * std::size_t(x);
        std::uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = (c * k + 127) / 255 << 16 | (m * k + 127) / 255 << 8 | (y * k + 127) / 255;
    }
}

// True when a picture came out, whole or in part. Sets the jump: see the head of the file.
bool run(Decoding& d, std::span<const BYTE> file) {
    if (setjmp(d.trap.jump)) return d.picture && d.rows > 0;
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = long(
        std::min<std::uint64_t>(kMostLibraryMemory, kWorkingMemory + kMemoryPerByte * file.size()));
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d.info, TRUE);
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    d.picture = newPicture(d.info.image_width, d.info.image_height);
    if (!d.picture) return false;
    jpeg_start_decompress(&d.info);
    const JDIMENSION width = d.info.output_width;
    if (width != d.info.image_width || d.info.output_height != d.info.image_height) return false;
    if (cmyk) d.cmykRow.resize(4 * std::size_t(width));
    const std::uint64_t described =
        (d.info.arith_code ? kArithmeticPixelsPerByte : kPixelsPerByte) * file.size();
    const JDIMENSION rows =
        JDIMENSION(std::min<std::uint64_t>(d.info.output_height, described / width + kSpareRows));
    while (d.info.output_scanline < rows) {
        std::uint32_t* row = d.picture->row(int(d.info.output_scanline));
        JSAMPROW target = cmyk ? d.cmykRow.data() : reinterpret_cast<JSAMPROW>(row);
        if (jpeg_read_scanlines(&d.info, &target, 1) != 1) break;
        if (cmyk) {
            cmykToPixels(d.cmykRow.data(), width, d.info.saw_Adobe_marker, row);
        } else {
            for (JDIMENSION x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;  // X came as 0xFF
        }
        ++d.rows;
    }
    if (d.info.output_scanline < d.info.output_height) return d.rows > 0;  // cut short
    jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

std::unique_ptr<Bitmap> decodeJpeg(std::span<const BYTE> file) {
    if (file.empty()) return nullptr;
    Decoding d;
    d.info.err = jpeg_std_error(&d.trap.manager);
    d.trap.manager.error_exit = jumpBack;
    d.trap.manager.output_message = stayQuiet;
    d.progress.progress_monitor = limitScans;
    const bool decoded = run(d, file);
    jpeg_destroy_decompress(&d.info);
    return decoded ? std::move(d.picture) : nullptr;
}

}  // namespace platform::picture
