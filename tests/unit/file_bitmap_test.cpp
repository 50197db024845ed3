// Bitmap files: the bytes SaveDIB writes, and saves that fail without harming an existing file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child.h"
#include "dib_blocks.h"
#include "file.h"

using namespace platform;
using namespace dib_test;
namespace fs = std::filesystem;

namespace {

// Assembles size bytes starting at at, least significant first, working down from the highest
// byte. For example, bytes 36 00 00 00 give 54.
std::uint32_t readLE(const std::vector<char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// Stores the low size bytes of value, least significant first; any higher bytes are dropped.
void writeLE(std::vector<char>& bytes, std::size_t at, int size, std::uint32_t value) {
    for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * i));
}

class BitmapFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing Xs in this buffer in place. The array must therefore be
        // writable, and it is copied into directory only once the call has succeeded.
        char pattern[] = "/tmp/korvex-bitmap-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    // Removes the whole directory, so files one test leaves cannot reach the next.
    void TearDown() override { fs::remove_all(directory); }

    std::string path(const std::string& name) const { return (directory / name).string(); }

    static std::vector<char> contents(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void write(const std::string& name, const std::vector<char>& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }

    // The files in the directory, so a test sees that nothing was left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path directory;
};

TEST_F(BitmapFiles, SavedFilesCarryTheLayoutOfTheirDib) {
    struct Case {
        const char* what;
        std::vector<char> dib;
        std::uint32_t fileSize;
        std::uint32_t offBits;
        std::uint32_t sizeImage;
    };
    // Expected sizes follow the BMP layout: a 14-byte file header, a 40-byte info header, a
    // palette at 4 bytes an entry, and rows padded to 4 bytes. For the 8-bit 10 x 10 case, 10-byte
    // rows pad to 12, giving 120 image bytes after a 1024-byte palette; pixels start at 14 + 40 +
    // 1024 = 1078, and the file is 1198 bytes. For 1-bit 33 x 2, 33 bits need 5 bytes, padded to
    // 8, and two rows make 16. The compressed cases keep the image size they carry.
    const Case cases[] = {
        {"24-bit 100 x 50", infoDib(100, 50, 24), 15054, 54, 15000},
        {"8-bit 10 x 10", infoDib(10, 10, 8), 1198, 1078, 120},
        {"1-bit 33 x 2", infoDib(33, 2, 1), 14 + 40 + 8 + 16, 62, 16},
        {"4-bit with 3 colours", infoDib(3, 3, 4, 3), 14 + 40 + 12 + 12, 66, 12},
        {"top-down 24-bit 2 x -3", infoDib(2, -3, 24), 14 + 40 + 24, 54, 24},
        {"RLE8 keeps its own size", infoDib(10, 10, 8, 0, BI_RLE8, 6), 14 + 40 + 1024 + 6, 1078, 6},
        {"RLE4 keeps its own size", infoDib(10, 10, 4, 0, BI_RLE4, 9), 14 + 40 + 64 + 9, 118, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> dib = c.dib;
        // Fills palette and pixels with a varying pattern, so a shifted or skipped byte shows up
        // in the comparison below. The 40 header bytes are left as built.
        for (std::size_t i = 40; i < dib.size(); ++i) dib[i] = char(i * 7);
        OwnedDib block(blockOf(dib));
        // SaveDIB takes the block handle and a path and returns one of the kSaveDib codes.
        ASSERT_EQ(SaveDIB(block.get(), path("out.bmp").c_str()), kSaveDibWritten);
        const std::vector<char> file = contents(path("out.bmp"));
        ASSERT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(readLE(file, 2, 4), c.fileSize);
        EXPECT_EQ(readLE(file, 6, 4), 0u);  // both reserved words
        EXPECT_EQ(readLE(file, 10, 4), c.offBits);
        // Offset 14 + 20 is the image size field: 20 bytes into the info header, which follows the
        // 14-byte file header.
        EXPECT_EQ(readLE(file, 14 + 20, 4), c.sizeImage);
        // Everything after the header is the block's bytes, unchanged.
        EXPECT_TRUE(std::equal(file.begin() + 54, file.end(), dib.begin() + 40));
    }
}

TEST_F(BitmapFiles, AWrongImageSizeIsCorrectedInTheFileAndTheBlock) {
    // Zero, a too-small value and a too-large value are all replaced. At 24 bits, 100 x 50 gives
    // rows of 300 bytes, already a multiple of 4, and 50 such rows make 15000.
    for (std::uint32_t recorded : {0u, 7u, 99999u}) {
        SCOPED_TRACE(recorded);
        std::vector<char> dib = infoDib(100, 50, 24);
        // Offset 20 in the block is the image size field of its 40-byte header.
        writeLE(dib, 20, 4, recorded);
        OwnedDib block(blockOf(dib));
        ASSERT_EQ(SaveDIB(block.get(), path("out.bmp").c_str()), kSaveDibWritten);
        EXPECT_EQ(readLE(contents(path("out.bmp")), 14 + 20, 4), 15000u);
        // The corrected size is also written back into the caller's block, not only into the file.
        EXPECT_EQ(headerOf(block.get()).biSizeImage, 15000u);
    }
}

TEST_F(BitmapFiles, ASaveReplacesAnExistingFileAndKeepsItsPermissions) {
    write("old.bmp", std::vector<char>(50000, 'x'));
    // Giving the old file a distinct mode makes the permission check below meaningful.
    fs::permissions(path("old.bmp"), fs::perms(0640));
    OwnedDib dib(blockOf(infoDib(100, 50, 24)));
    ASSERT_EQ(SaveDIB(dib.get(), path("old.bmp").c_str()), kSaveDibWritten);
    EXPECT_EQ(contents(path("old.bmp")).size(), 15054u);
    EXPECT_EQ(fs::status(path("old.bmp")).permissions(), fs::perms(0640));
    // Only the saved file remains in the directory, so nothing else the save made is left behind.
    EXPECT_EQ(entries(), std::vector<std::string>{"old.bmp"});
}

TEST_F(BitmapFiles, ASaveThroughALinkWritesTheFileItNames) {
    write("real.bmp", {'o', 'l', 'd'});
    fs::create_symlink(path("real.bmp"), path("link.bmp"));
    OwnedDib dib(blockOf(infoDib(2, 2, 24)));
    ASSERT_EQ(SaveDIB(dib.get(), path("link.bmp").c_str()), kSaveDibWritten);
    // The link itself stays a link, and its target receives the new 70 bytes. Two 3-byte pixels
    // pad to an 8-byte row, and two rows give 16 bytes after the 54 header bytes.
    EXPECT_TRUE(fs::is_symlink(path("link.bmp")));
    EXPECT_EQ(contents(path("real.bmp")).size(), 14u + 40u + 16u);
}

// A save that cannot be completed reports it and leaves whatever was there as it was.
TEST_F(BitmapFiles, FailedSavesLeaveAnExistingFileAsItWas) {
    const std::vector<char> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    // coreDib builds a block with the smaller core header, which SaveDIB refuses with
    // kSaveDibNotWritable.
    std::vector<char> core = coreDib(10, 10, 8);
    std::vector<char> truncated = infoDib(100, 100, 24);
    // At 24 bits, 100 x 100 needs 30000 image bytes, far more than the 1000 kept.
    truncated.resize(1000);

    struct Case {
        const char* what;
        std::vector<char> dib;
        int result;
    };
    const Case cases[] = {
        {"core header", core, kSaveDibNotWritable},
        {"block shorter than its rows", truncated, kSaveDibNotWritable},
        {"sizes beyond 32 bits", infoDib(0x7FFFFFFF, 0x7FFFFFFF, 24), kSaveDibNotWritable},
        {"a block that cannot be locked", {}, kSaveDibLockFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old file is rewritten before each case, so each check stands on its own.
        write("keep.bmp", old);
        OwnedDib dib(blockOf(c.dib));
        EXPECT_EQ(SaveDIB(dib.get(), path("keep.bmp").c_str()), c.result);
        EXPECT_EQ(contents(path("keep.bmp")), old);
        EXPECT_EQ(entries(), std::vector<std::string>{"keep.bmp"});
    }
    // A null handle gets its own result code and also leaves the file as it was.
    EXPECT_EQ(SaveDIB(nullptr, path("keep.bmp").c_str()), kSaveDibNullHandle);
    EXPECT_EQ(contents(path("keep.bmp")), old);
}

TEST_F(BitmapFiles, AWriteCutShortByTheFileSizeLimitLeavesTheOldFile) {
    const std::vector<char> old(3000, 'k');
    write("keep.bmp", old);
    const std::string target = path("keep.bmp");
    // The limit and the signal change must not reach the test process. The save therefore runs in
    // a child, whose exit status carries SaveDIB's result.
    const ChildResult child = runInChild([&] {
        // Without this, going past the limit raises SIGXFSZ, which by default ends the process
        // instead of making the write fail.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is below the 15054 the save needs, so the write is cut short part way.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        OwnedDib dib(blockOf(infoDib(100, 50, 24)));  // 15054 bytes to write
        // _Exit ends the child at once with the result as its status, skipping destructors and
        // exit handlers.
        std::_Exit(SaveDIB(dib.get(), target.c_str()));
    });
    ASSERT_TRUE(child.exited) << child.errorOutput;
    EXPECT_EQ(child.status, kSaveDibFileFailed);
    // The partial write must not have reached the old file, and no other file may remain.
    EXPECT_EQ(contents(target), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"keep.bmp"});
}

TEST_F(BitmapFiles, FilesThatCannotBeMadeAreReported) {
    OwnedDib dib(blockOf(infoDib(4, 4, 24)));
    // The parent directory here does not exist.
    EXPECT_EQ(SaveDIB(dib.get(), path("missing/out.bmp").c_str()), kSaveDibFileFailed);
    fs::create_directory(path("folder"));
    // A path naming a directory fails, and the directory itself survives.
    EXPECT_EQ(SaveDIB(dib.get(), path("folder").c_str()), kSaveDibFileFailed);
    EXPECT_TRUE(fs::is_directory(path("folder")));
    // A null path gives the same code as a path that cannot be opened.
    EXPECT_EQ(SaveDIB(dib.get(), nullptr), kSaveDibFileFailed);
}

}  // namespace
