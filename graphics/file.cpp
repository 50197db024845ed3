// Bitmap files: SaveDIB writes a DIB block as a BMP file and DestroyDIB frees a block. The file
// is the 14-byte BITMAPFILEHEADER followed by the packed DIB exactly as the block holds it.
//
// Relies on the platform's file calls (whole transfers, CREATE_NEW refusing a taken name, a
// rename that replaces its target in one step) and on its movable memory blocks.
// Guarantees: a save replaces an existing file only once the new one is completely written, so
// a failed save leaves the old file as it was and is never reported as success.
#include "file.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/kernel/kernel.h"

using namespace platform;

namespace {

constexpr WORD kBitmapFileType = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr std::uint64_t kLargest32 = 0xFFFFFFFFu;

bool isRunLength(const BITMAPINFOHEADER& header) {
    return header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
}

// Where a save really goes: a symbolic link is followed, so the file it names is the one
// replaced, not the link.
std::string resolvedTarget(const char* fileName) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(fileName, error))) {
        const fs::path target = fs::weakly_canonical(fileName, error);
        if (!error) return target.string();
    }
    return fileName;
}

std::string directoryOf(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// A new, empty file in `directory` under a name nobody holds; INVALID_HANDLE_VALUE when none
// can be made. Names are short so that a long target name cannot make them too long.
HANDLE createFileBeside(const std::string& directory, std::string& name) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = directory + "/.korvex-save-" + std::to_string(::getpid()) + "-" +
               std::to_string(serial++);
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool writeWhole(HANDLE file, const void* bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// Writes the file header and the DIB to a new file beside the target, then puts it in the
// target's place. Whatever fails on the way, the target is left untouched and the new file
// removed.
int writeReplacing(const char* fileName, const BITMAPFILEHEADER& fileHeader, const char* dib,
                   DWORD dibBytes) {
    namespace fs = std::filesystem;
    const std::string target = resolvedTarget(fileName);
    std::error_code error;
    const fs::file_status existing = fs::status(target, error);
    const bool replacing = fs::exists(existing);
    // A file that could not be opened for writing is not replaced behind its back either.
    if (replacing && (!fs::is_regular_file(existing) || ::access(target.c_str(), W_OK) != 0))
        return kSaveDibFileFailed;

    std::string written;
    HANDLE file = createFileBeside(directoryOf(target), written);
    if (file == INVALID_HANDLE_VALUE) return kSaveDibFileFailed;
    const bool complete = writeWhole(file, &fileHeader, kFileHeaderSize) &&
                          writeWhole(file, dib, dibBytes) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file);
    if (complete && closed && replacing)
        fs::permissions(written, existing.permissions(), fs::perm_options::replace, error);
    if (!complete || !closed ||
        !MoveFileExA(written.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(written.c_str());
        return kSaveDibFileFailed;
    }
    return kSaveDibWritten;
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
