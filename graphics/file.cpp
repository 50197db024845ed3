// Bitmap files: SaveDIB writes a DIB block as a BMP file, ReadDIBFile and LoadDIB read one back,
// DestroyDIB frees a block. The file is the 14-byte BITMAPFILEHEADER followed by the packed DIB
// exactly as the block holds it.
//
// Relies on the platform's file calls (whole transfers, CREATE_NEW refusing a taken name, a
// rename that replaces its target in one step) and on its movable memory blocks.
// Guarantees: a save replaces an existing file only once the new one is completely written, so
// a failed save leaves the old file as it was and is never reported as success; the reader never
// reads or writes outside its block, and refuses with null any file whose header describes more
// than the file holds or sizes that do not fit in 32 bits.
#include "file.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "graphics.h"
#include "platform/user/user.h"

using namespace platform;

namespace {

constexpr WORD kBitmapFileType = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr std::uint64_t kLargest32 = 0xFFFFFFFFu;
// The reader's first block: a 40-byte header and a full 256-entry colour table.
constexpr SIZE_T kFirstReadBlock = kInfoHeaderSize + 256 * sizeof(RGBQUAD);
// The measuring functions describe a colour table in 16 bits; a longer one would put the pixel
// rows somewhere else than where FindDIBBits looks for them.
constexpr std::uint64_t kLargestColorCount = 0xFFFF / sizeof(RGBQUAD);

bool isRunLength(const BITMAPINFOHEADER& header) {
    return header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
}

// ---- Writing ----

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

// ---- Reading ----

// What a file's headers say once completed, and where its parts lie in the block.
struct FileLayout {
    BITMAPFILEHEADER fileHeader;
    BITMAPINFOHEADER header;
    std::uint64_t tableBytes;
    std::uint64_t blockBytes;
    std::uint64_t bitsStart;  // in the file
};

// Completes biClrUsed and biSizeImage as the format implies (raising a recorded image size that
// is smaller than the rows of an uncompressed image) and checks that the block they
// describe fits in 32 bits, that its colour table is one the measuring functions describe, and
// that the file holds the header, the colour table and every pixel row. None when it does not.
std::optional<FileLayout> layoutOf(const BITMAPFILEHEADER& fileHeader, BITMAPINFOHEADER header,
                                   std::uint64_t fileSize) {
    if (header.biSize < kInfoHeaderSize || header.biWidth < 0) return std::nullopt;
    if (header.biClrUsed == 0 && header.biBitCount != 24)
        header.biClrUsed = DWORD(1u << (header.biBitCount % 32));
    // A table longer than the bit count can index, or longer than the toolkit can measure.
    const bool indexed = header.biBitCount >= 1 && header.biBitCount <= 8;
    if ((indexed && header.biClrUsed > (1u << header.biBitCount)) ||
        header.biClrUsed > kLargestColorCount)
        return std::nullopt;
    // Run-length bits are as long as recorded. Uncompressed rows take at least the rows' size,
    // so that whoever reads them by the header's width and height stays inside the block.
    const std::uint64_t rows = std::uint64_t(std::llabs(header.biHeight));
    const std::uint64_t image = DIBRowBytes(header.biBitCount, DWORD(header.biWidth)) * rows;
    if (header.biSizeImage == 0 || (!isRunLength(header) && header.biSizeImage < image)) {
        if (image > kLargest32) return std::nullopt;
        header.biSizeImage = DWORD(image);
    }

    const std::uint64_t tableBytes = header.biClrUsed * std::uint64_t(sizeof(RGBQUAD));
    // The colour table is taken from right behind the first 54 bytes, whatever the header's
    // length; the rows from bfOffBits, or right behind the table when that is 0.
    const std::uint64_t tableStart = kFileHeaderSize + kInfoHeaderSize;
    const FileLayout layout{
        fileHeader, header, tableBytes, header.biSize + tableBytes + header.biSizeImage,
        fileHeader.bfOffBits ? fileHeader.bfOffBits : tableStart + tableBytes};
    const bool fits = layout.blockBytes <= kLargest32;
    const bool fileHoldsAll = kFileHeaderSize + std::uint64_t(header.biSize) <= fileSize &&
                              tableStart + tableBytes <= fileSize &&
                              layout.bitsStart + header.biSizeImage <= fileSize;
    if (!fits || !fileHoldsAll) return std::nullopt;
    return layout;
}

bool readWhole(HANDLE file, void* into, std::uint64_t count) {
    DWORD arrived = 0;
    return ReadFile(file, into, DWORD(count), &arrived, nullptr) && arrived == count;
}

// The file's headers; none when it is not a bitmap file the reader takes.
std::optional<FileLayout> readHeaders(HANDLE file, const DibLock& block) {
    const DWORD fileSize = GetFileSize(file, nullptr);
    BITMAPFILEHEADER fileHeader;
    if (fileSize == INVALID_FILE_SIZE || !readWhole(file, &fileHeader, kFileHeaderSize) ||
        fileHeader.bfType != kBitmapFileType || !readWhole(file, block.bytes(), kInfoHeaderSize))
        return std::nullopt;
    BITMAPINFOHEADER header;
    std::memcpy(&header, block.bytes(), sizeof header);
    if (header.biSize == kCoreHeaderSize) return std::nullopt;
    const std::optional<FileLayout> layout = layoutOf(fileHeader, header, fileSize);
    if (layout) std::memcpy(block.bytes(), &layout->header, sizeof layout->header);
    return layout;
}

// Reads the colour table and the pixel rows into the grown block.
bool readBody(HANDLE file, const DibLock& block, const FileLayout& layout) {
    char* const bytes = block.bytes();
    // Only the first 40 bytes of a longer header come from the file.
    std::memset(bytes + kInfoHeaderSize, 0, layout.header.biSize - kInfoHeaderSize);
    if (!readWhole(file, bytes + layout.header.biSize, layout.tableBytes)) return false;
    if (layout.fileHeader.bfOffBits != 0) {
        LONG high = 0;
        if (SetFilePointer(file, LONG(layout.fileHeader.bfOffBits), &high, FILE_BEGIN) ==
                INVALID_SET_FILE_POINTER &&
            GetLastError() != ERROR_SUCCESS)
            return false;
    }
    return readWhole(file, bytes + layout.header.biSize + layout.tableBytes,
                     layout.header.biSizeImage);
}

// The block filled from the file; false when the file is refused or a read fails.
bool readInto(HDIB dib, HANDLE file) {
    std::optional<FileLayout> layout;
    {
        DibLock block(dib);
        if (!block) return false;
        layout = readHeaders(file, block);
    }
    if (!layout || !GlobalReAlloc(dib, SIZE_T(layout->blockBytes), 0)) return false;
    DibLock block(dib);
    return block && readBody(file, block, *layout);
}

}  // namespace

int SaveDIB(HDIB dib, const char* fileName) {
    if (!dib) return kSaveDibNullHandle;
    if (!fileName) return kSaveDibFileFailed;
    DibLock block(dib);
    if (!block) return kSaveDibLockFailed;
    return saveLocked(block, fileName);
}

HDIB ReadDIBFile(HANDLE file) {
    HDIB dib = GlobalAlloc(GMEM_MOVEABLE, kFirstReadBlock);
    if (!dib) return nullptr;
    if (!readInto(dib, file)) {
        GlobalFree(dib);
        return nullptr;
    }
    return dib;
}

HDIB LoadDIB(const char* fileName) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        showerrorbox("File not found");
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return nullptr;
    }
    HDIB dib = ReadDIBFile(file);
    CloseHandle(file);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return dib;
}

int DestroyDIB(HDIB dib) {
    GlobalFree(dib);
    return 0;
}
