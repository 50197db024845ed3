// What hostile files cost readimagefile: small files whose headers claim huge pictures, a huge
// file that is no picture, and files that are no regular file. Each is read in a child process
// that measures the call's processor time, wall time and peak memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child.h"
#include "headless_windows.h"
#include "imagefile_fixtures.h"
#include "png_chunks.h"

using namespace image_test;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Under 1 KB, a file costs under 50 ms and 64 MB whatever its header claims (an unoptimised
// sanitizer build is given ten times the time).
constexpr double kMostMilliseconds = kSanitized ? 500 : 50;
constexpr long kMostPeakKib = 64 * 1024;
// 11585 × 11585 is the largest square within the 2^27-pixel limit.
constexpr std::uint32_t kClaim = 11585;

void putBE(std::vector<char>& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * (size - 1 - i)));
}

std::vector<char> infoHeader(std::uint32_t width, std::uint32_t height, int bitCount,
                             std::uint32_t compression, std::uint32_t colours) {
    std::vector<char> header;
    putLE(header, 40, 4);
    putLE(header, width, 4);
    putLE(header, height, 4);
    putLE(header, 1, 2);
    putLE(header, std::uint32_t(bitCount), 2);
    putLE(header, compression, 4);
    for (int i = 0; i < 3; ++i) putLE(header, 0, 4);  // image size, resolution
    putLE(header, colours, 4);
    putLE(header, 0, 4);
    header.insert(header.end(), std::size_t(colours) * 4, char(0x7F));
    return header;
}

std::vector<char> bmpFile(const std::vector<char>& info, const std::vector<char>& bits) {
    std::vector<char> file{'B', 'M'};
    putLE(file, std::uint32_t(14 + info.size() + bits.size()), 4);
    putLE(file, 0, 4);
    putLE(file, std::uint32_t(14 + info.size()), 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
}

std::vector<char> uncompressedBmpBomb() {
    return bmpFile(infoHeader(kClaim, kClaim, 24, 0, 0), std::vector<char>(16, char(0x40)));
}

// Run-length data that jumps up the picture: a one-pixel run, then a jump of 77 rows, again and
// again, so every run lands on rows of its own.
std::vector<char> runLengthBmpBomb() {
    std::vector<char> bits;
    for (int k = 0; k < 150; ++k) bits.insert(bits.end(), {1, 1, 0, 2, 0, 77});
    bits.insert(bits.end(), {0, 1});
    return bmpFile(infoHeader(kClaim, kClaim, 8, 1 /* BI_RLE8 */, 2), bits);
}

// A logical screen of 65535 × 2048 pixels and a frame as large, with two bytes of image data.
std::vector<char> gifBomb() {
    std::vector<char> file{'G', 'I', 'F', '8', '9', 'a'};
    putLE(file, 65535, 2);
    putLE(file, 2048, 2);
    file.insert(file.end(), {char(0x80), 0, 0});  // a global table of two colours
    file.insert(file.end(), {0, 0, 0, char(0xFF), char(0xFF), char(0xFF)});
    file.push_back(0x2C);
    putLE(file, 0, 2);
    putLE(file, 0, 2);
    putLE(file, 65535, 2);
    putLE(file, 2048, 2);
    file.insert(file.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});
    return file;
}

// A small JPEG with its frame header claiming kClaim × kClaim.
std::vector<char> jpegBomb(const TempDirectory& files, bool progressive) {
    const std::string path = files / "small.jpg";
    const Picture picture{8, 8, std::vector<std::uint32_t>(64, 0x336699)};
    writeJpegOf(path, picture, progressive);
    std::vector<char> file = readBytes(path);
    const char frame = progressive ? char(0xC2) : char(0xC0);
    for (std::size_t at = 2; at + 9 < file.size(); ++at) {
        if (file[at] == char(0xFF) && file[at + 1] == frame) {
            putBE(file, at + 5, kClaim, 2);
            putBE(file, at + 7, kClaim, 2);
            return file;
        }
    }
    return {};
}

// A small PNG whose header claims kClaim × kClaim, with its CRC repaired.
std::vector<char> pngBomb() {
    std::vector<char> file = pngBytes(Picture{8, 8, std::vector<std::uint32_t>(64, 0x336699)});
    putBE(file, 16, kClaim, 4);
    putBE(file, 20, kClaim, 4);
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    repairPngChunks(bytes);
    return {bytes.begin(), bytes.end()};
}

std::vector<char> iconBmpBomb() {
    std::vector<char> frame = infoHeader(kClaim, 2 * kClaim, 32, 0, 0);
    frame.insert(frame.end(), 16, char(0x40));
    return iconOf(Picture{}, frame);
}

std::vector<char> iconPngBomb() {
    return iconOf(Picture{}, pngBomb());
}

// A line of /proc/self/status in KiB.
long statusKib(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(std::strlen(name) + 1));
    }
    return -1;
}

double threadMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Reads `path` into a white page in a child and checks what the call cost; with `drawsNothing`
// the page must stay white. The child's report comes back as its error output.
ChildResult readInChild(const std::string& path, bool drawsNothing) {
    return runInChild(
        [&] {
            initwindow(200, 150, "limits");
            setfillstyle(SOLID_FILL, WHITE);
            bar(0, 0, 200, 150);
            const long residentBefore = statusKib("VmRSS:");
            // Writing 5 starts the peak (VmHWM) again from the pages resident now.
            std::ofstream("/proc/self/clear_refs") << "5";
            const double cpuBefore = threadMilliseconds();
            const auto wallBefore = std::chrono::steady_clock::now();
            readimagefile(path.c_str(), 0, 0, 199, 149);
            const double wall = std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - wallBefore)
                                    .count();
            const double cpu = threadMilliseconds() - cpuBefore;
            const long peak = statusKib("VmHWM:");
            const bool white = getpixel(0, 0) == WHITE && getpixel(100, 75) == WHITE &&
                               getpixel(199, 149) == WHITE;
            std::fprintf(stderr, "cpu %.1f ms, wall %.1f ms, peak %ld KiB (%ld before), %s\n", cpu,
                         wall, peak, residentBefore, white ? "nothing drawn" : "drawn");
            // The child shares the test process's pages, so the peak is measured from the pages
            // resident when the call starts.
            const bool cheap =
                cpu < kMostMilliseconds && wall < 1000 && peak - residentBefore < kMostPeakKib;
            std::_Exit(cheap && (white || !drawsNothing) ? 0 : 1);
        },
        20);
}

class ImageFileLimits : public ::testing::Test {
protected:
    TempDirectory files;
};

struct Bomb {
    const char* name;
    std::vector<char> bytes;
};

TEST_F(ImageFileLimits, SmallFilesClaimingHugePicturesCostLittle) {
    const Bomb bombs[] = {
        {"uncompressed.bmp", uncompressedBmpBomb()},
        {"run-lengths.bmp", runLengthBmpBomb()},
        {"screen.gif", gifBomb()},
        {"baseline.jpg", jpegBomb(files, false)},
        {"progressive.jpg", jpegBomb(files, true)},
        {"header.png", pngBomb()},
        {"bitmap-frame.ico", iconBmpBomb()},
        {"png-frame.ico", iconPngBomb()},
    };
    for (const Bomb& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        ASSERT_GT(bomb.bytes.size(), 0u);
        ASSERT_LT(bomb.bytes.size(), 1024u);
        writeBytes(files / bomb.name, bomb.bytes);
        const ChildResult child = readInChild(files / bomb.name, false);
        std::printf("%-17s %s", bomb.name, child.errorOutput.c_str());
        EXPECT_TRUE(child.exited && child.status == 0) << child.errorOutput;
    }
}

TEST_F(ImageFileLimits, FilesThatAreNoPictureOrNoRegularFileDrawNothingAtOnce) {
    // 3 GiB files (sparse: they take no disk), one that opens like no format and one that opens
    // like a bitmap but is larger than any picture within the pixel limit.
    const std::string huge = files / "huge.bmp", hugeBitmap = files / "huge-bitmap.bmp";
    std::ofstream(huge) << "not a picture";
    writeBytes(hugeBitmap, uncompressedBmpBomb());
    for (const std::string& path : {huge, hugeBitmap})
        ASSERT_EQ(truncate(path.c_str(), off_t(3) << 30), 0);
    // A FIFO nobody writes to: reading it would wait for ever.
    const std::string fifo = files / "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {huge, hugeBitmap, fifo, std::string("/dev/zero"), files.path().string()}) {
        SCOPED_TRACE(path);
        const ChildResult child = readInChild(path, true);
        std::printf("%s: %s", path.c_str(), child.errorOutput.c_str());
        EXPECT_TRUE(child.exited && child.status == 0) << child.errorOutput;
    }
}

// Saves the whole of a 1600 × 1200 window into `files` with `roomMib` MiB of address space to
// spare, then reports graphresult, whether drawing still works and whether a file was written,
// on its error output. It runs in a process of its own, whose exit leaves `files` removed.
[[noreturn]] void saveWithLittleRoom(const TempDirectory& files, long roomMib) {
    const std::string path = files / "capture.bmp";
    initwindow(1600, 1200, "limits");
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    const rlim_t used = rlim_t(statusKib("VmSize:")) * 1024;
    const rlimit tight{used + (rlim_t(roomMib) << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &tight);
    writeimagefile(path.c_str(), 0, 0, 1599, 1199);
    const int result = graphresult();
    setrlimit(RLIMIT_AS, &unlimited);
    putpixel(5, 5, YELLOW);
    const bool written = std::filesystem::exists(path);
    std::filesystem::remove_all(files.path());
    std::fprintf(stderr, "graphresult %d, drawing %s, %s\n", result,
                 getpixel(5, 5) == YELLOW ? "goes on" : "failed",
                 written ? "a file written" : "nothing written");
    std::_Exit(0);
}

// With no memory for the capture (the page copy, or the bitmap block made from it), nothing is
// written, graphresult says grIOerror, and the program goes on drawing. Each save runs in a
// fresh process (gtest's threadsafe death-test style runs the test again in a new one), whose
// heap holds no free memory the capture could reuse.
TEST_F(ImageFileLimits, WritingWithoutMemoryForTheCaptureReportsAnIoError) {
    if (kSanitized)
        GTEST_SKIP() << "RLIMIT_AS cannot be used under the sanitizers, which reserve huge address "
                        "space";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The page copy takes 7.3 MiB and the 24-bit block 5.5 MiB: room for neither, then room for
    // the copy alone.
    for (const long roomMib : {2L, 9L}) {
        SCOPED_TRACE(roomMib);
        EXPECT_EXIT(saveWithLittleRoom(files, roomMib), ::testing::ExitedWithCode(0),
                    "graphresult -12, drawing goes on, nothing written");
    }
}

}  // namespace
