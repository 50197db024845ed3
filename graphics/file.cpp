// Bitmap files: SaveDIB writes a DIB block as a BMP file and DestroyDIB frees a block. The file
// is the 14-byte BITMAPFILEHEADER followed by the packed DIB exactly as the block holds it.
//
// Relies on the platform's replacement files (written whole, then put in place in one step) and
// on its movable memory blocks.
// Guarantees: a save replaces an existing file only once the new one is completely written, so
// a failed or killed save leaves the old file as it was and is never reported as success.
#include "file.h"

#include <cstring>

#include "platform/kernel/kernel.h"

using namespace platform;

namespace {

constexpr WORD kBitmapFileType = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr std::uint64_t kLargest32 = 0xFFFFFFFFu;

bool isRunLength(const BITMAPINFOHEADER& header) {
    return header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
}

bool writeWhole(HANDLE file, const void* bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// Writes the file header and the DIB to a replacement file and puts it in the target's place.
int writeReplacing(const char* fileName, const BITMAPFILEHEADER& fileHeader, const char* dib,
                   DWORD dibBytes) {
    HANDLE file = CreateReplacementFileA(fileName);
    if (file == INVALID_HANDLE_VALUE) return kSaveDibFileFailed;
    const bool written = writeWhole(file, &fileHeader, kFileHeaderSize) &&
                         writeWhole(file, dib, dibBytes) && CommitReplacementFile(file);
    CloseHandle(file);
    return written ? kSaveDibWritten : kSaveDibFileFailed;
}

// The locked block as a file: checks that it is a DIB the writer can lay out and that the
// block holds all of it, records the true image size of an uncompressed DIB, and writes.
int saveLocked(const DibLock& block, const char* fileName) {
    if (block.size() < kInfoHeaderSize) return kSaveDibNotWritable;
    BITMAPINFOHEADER header;
    std::memcpy(&header, block.bytes(), sizeof header);
    if (header.biSize != kInfoHeaderSize) return kSaveDibNotWritable;
    const std::optional<DWORD> dibBytes = DIBTotalBytes(block.bytes());
    if (!dibBytes || *dibBytes > block.size() || *dibBytes > kLargest32 - kFileHeaderSize)
        return kSaveDibNotWritable;

    if (!isRunLength(header)) {
        header.biSizeImage = *dibBytes - kInfoHeaderSize - PaletteSize(block.bytes());
        std::memcpy(block.bytes(), &header, sizeof header);
    }
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = kBitmapFileType;
    fileHeader.bfSize = kFileHeaderSize + *dibBytes;
    fileHeader.bfOffBits = kFileHeaderSize + kInfoHeaderSize + PaletteSize(block.bytes());
    return writeReplacing(fileName, fileHeader, block.bytes(), *dibBytes);
}

}  // namespace

int SaveDIB(HDIB dib, const char* fileName) {
    if (!dib) return kSaveDibNullHandle;
    if (!fileName) return kSaveDibFileFailed;
    DibLock block(dib);
    if (!block) return kSaveDibLockFailed;
    return saveLocked(block, fileName);
}

int DestroyDIB(HDIB dib) {
    GlobalFree(dib);
    return 0;
}
