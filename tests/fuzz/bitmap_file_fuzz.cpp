// Fuzzes the bitmap-file reader: the input is a file's bytes, read through LoadDIB from an
// in-memory file. A block that comes back is checked against its header, then turned into a
// palette and a device bitmap the way the toolkit's callers use it, so a block whose header
// disagrees with its size shows up as a failed check or a read outside it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dibutil.h"
#include "file.h"
#include "platform/gdi/objects.h"
#include "platform/user/user.h"

using namespace platform;

namespace {

// One memory-backed file for the whole run, rewritten for each input.
const std::string& inputPath() {
    static const std::string path = [] {
        platform::selectWindowSystem(platform::WindowSystem::Headless);
        const int fd = memfd_create("bitmap-file-fuzz", 0);
        if (fd < 0) std::abort();
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}

// Run-length images may describe far more pixels than their bytes; making bitmaps that large
// for every such input would only slow the search down.
constexpr std::uint64_t kLargestBitmapPixels = 1 << 22;

void useBlock(HDIB dib) {
    std::uint64_t pixels;
    {
        DibLock block(dib);
        if (!block) std::abort();
        // A block with a plain 40-byte header holds everything that header describes. (A longer
        // header is kept at its length, which the toolkit's measures do not describe; what
        // follows must still stay inside the block.)
        std::uint32_t headerSize;
        std::memcpy(&headerSize, block.bytes(), sizeof headerSize);
        if (headerSize == kInfoHeaderSize && !block.holdsWholeDib()) std::abort();
        const auto height = std::int32_t(DIBHeight(block.bytes()));
        pixels = std::uint64_t(DIBWidth(block.bytes())) * std::uint64_t(std::llabs(height));
    }
    HPALETTE palette = CreateDIBPalette(dib);
    if (pixels <= kLargestBitmapPixels) {
        if (HBITMAP bitmap = DIBToBitmap(dib, palette)) DeleteObject(bitmap);
    }
    if (palette) DeleteObject(palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = inputPath();
    const int fd = std::stoi(path.substr(path.rfind('/') + 1));
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();
    if (HDIB dib = LoadDIB(path.c_str())) {
        useBlock(dib);
        DestroyDIB(dib);
    }
    return 0;
}
