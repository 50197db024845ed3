// Mapped picture pixels: an anonymous private mapping is zero until written and takes memory
// only for the pages touched, so a picture its file covers in part costs what the file covers.
// The process's page map tells afterwards which pages those were (in memory or in swap).
#include "pixel_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace platform::picture {
namespace {

class MappedPixels final : public BitmapStorage {
public:
    MappedPixels(void* pages, std::size_t bytes) : pages_(pages), bytes_(bytes) {}
    ~MappedPixels() override { munmap(pages_, bytes_); }
    MappedPixels(const MappedPixels&) = delete;
    MappedPixels& operator=(const MappedPixels&) = delete;

private:
    void* pages_;
    std::size_t bytes_;
};

}  // namespace

std::unique_ptr<Bitmap> mapPixels(int width, int height) {
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    // Where huge pages are on for every mapping, each scattered write (rows a run-length file
    // jumps between) would cost 2 MiB instead of one page.
    madvise(pages, bytes, MADV_NOHUGEPAGE);
    std::unique_ptr<MappedPixels> storage;
    try {
        storage = std::make_unique<MappedPixels>(pages, bytes);
        return std::make_unique<Bitmap>(width, height, static_cast<std::uint32_t*>(pages), width,
                                        std::move(storage));
    } catch (const std::bad_alloc&) {
        if (!storage) munmap(pages, bytes);
    }
    return nullptr;
}

RowRuns touchedRows(const Bitmap& pixels) {
    const int height = pixels.height();
    const RowRuns all{{0, height}};
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t rowBytes = std::size_t(pixels.stride()) * 4;
    const auto base = reinterpret_cast<std::uintptr_t>(pixels.row(0));
    const std::size_t firstPage = base / page;
    const std::size_t pages = (base + rowBytes * std::size_t(height) - 1) / page - firstPage + 1;
    // One 64-bit entry a page: bit 63 when it is in memory, bit 62 when it is in swap.
    std::vector<std::uint64_t> entries(pages);
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) return all;
    const std::size_t wanted = pages * sizeof(std::uint64_t);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = pread(pagemap, reinterpret_cast<char*>(entries.data()) + got,
                                wanted - got, off_t((firstPage * 8) + got));
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(pagemap);
    if (got < wanted) return all;
    RowRuns runs;
    for (int y = 0; y < height; ++y) {
        const std::size_t start = base + std::size_t(y) * rowBytes, end = start + rowBytes;
        bool touched = false;
        for (std::size_t p = start / page; p <= (end - 1) / page && !touched; ++p)
            touched = entries[p - firstPage] >> 62 != 0;
        if (!touched) continue;
        if (!runs.empty() && runs.back().second == y)
            runs.back().second = y + 1;
        else
            runs.push_back({y, y + 1});
    }
    return runs;
}

}  // namespace platform::picture
