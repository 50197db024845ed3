// A program the kill tests stop at random moments: it saves a 4000 x 3000 24-bit picture, all
// of one grey level, to the file it is given again and again, as many times as asked (forever
// without a count).
//
//   save_repeatedly FILE LEVEL [COUNT]
#include <cstdlib>
#include <cstring>

#include "file.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int level = std::atoi(argv[2]);
    const long saves = argc > 3 ? std::atol(argv[3]) : -1;
    constexpr int kWidth = 4000, kHeight = 3000;
    constexpr platform::DWORD kPixelBytes = platform::DWORD(kWidth) * kHeight * 3;

    HDIB dib = platform::GlobalAlloc(platform::GMEM_MOVEABLE, kInfoHeaderSize + kPixelBytes);
    DibLock block(dib);
    if (!block) return 3;
    platform::BITMAPINFOHEADER header{};
    header.biSize = kInfoHeaderSize;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(block.bytes(), &header, sizeof header);
    std::memset(block.bytes() + kInfoHeaderSize, level, kPixelBytes);
    for (long save = 0; saves < 0 || save < saves; ++save)
        if (SaveDIB(dib, argv[1]) != kSaveDibWritten) return 1;
    return 0;
}
