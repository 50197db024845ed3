// Bitmap files: the bytes SaveDIB writes, saves that fail without harming an existing file,
// ReadDIBFile and LoadDIB reading files back, and the files the reader refuses.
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
#include "platform/gdi/objects.h"
#include "platform/user/user.h"

using namespace platform;
using namespace dib_test;
namespace fs = std::filesystem;

namespace {

std::uint32_t readLE(const std::vector<char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

void writeLE(std::vector<char>& bytes, std::size_t at, int size, std::uint32_t value) {
    for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * i));
}

// A bitmap file laid out by hand: file header, then the DIB bytes as given.
std::vector<char> bitmapFile(const std::vector<char>& dib, std::uint32_t offBits) {
    std::vector<char> file(14 + dib.size());
    file[0] = 'B';
    file[1] = 'M';
    writeLE(file, 2, 4, std::uint32_t(file.size()));
    writeLE(file, 10, 4, offBits);
    std::copy(dib.begin(), dib.end(), file.begin() + 14);
    return file;
}

class BitmapFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvex-bitmap-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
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

    HDIB read(const std::vector<char>& file) {
        write("in.bmp", file);
        HANDLE handle = CreateFileA(path("in.bmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        HDIB dib = ReadDIBFile(handle);
        CloseHandle(handle);
        return dib;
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
        for (std::size_t i = 40; i < dib.size(); ++i) dib[i] = char(i * 7);
        OwnedDib block(blockOf(dib));
        ASSERT_EQ(SaveDIB(block.get(), path("out.bmp").c_str()), kSaveDibWritten);
        const std::vector<char> file = contents(path("out.bmp"));
        ASSERT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(readLE(file, 2, 4), c.fileSize);
        EXPECT_EQ(readLE(file, 6, 4), 0u);  // both reserved words
        EXPECT_EQ(readLE(file, 10, 4), c.offBits);
        EXPECT_EQ(readLE(file, 14 + 20, 4), c.sizeImage);
        // Everything after the header is the block's bytes, unchanged.
        EXPECT_TRUE(std::equal(file.begin() + 54, file.end(), dib.begin() + 40));
    }
}

TEST_F(BitmapFiles, AWrongImageSizeIsCorrectedInTheFileAndTheBlock) {
    for (std::uint32_t recorded : {0u, 7u, 99999u}) {
        SCOPED_TRACE(recorded);
        std::vector<char> dib = infoDib(100, 50, 24);
        writeLE(dib, 20, 4, recorded);
        OwnedDib block(blockOf(dib));
        ASSERT_EQ(SaveDIB(block.get(), path("out.bmp").c_str()), kSaveDibWritten);
        EXPECT_EQ(readLE(contents(path("out.bmp")), 14 + 20, 4), 15000u);
        EXPECT_EQ(headerOf(block.get()).biSizeImage, 15000u);
    }
}

TEST_F(BitmapFiles, SaveThenLoadGivesTheSameDib) {
    for (const std::vector<char>& original :
         {infoDib(13, 7, 24), infoDib(10, 10, 8), infoDib(5, 3, 4, 5), infoDib(9, -4, 24)}) {
        std::vector<char> dib = original;
        for (std::size_t i = 40; i < dib.size(); ++i) dib[i] = char(i * 13 + 5);
        OwnedDib saved(blockOf(dib));
        ASSERT_EQ(SaveDIB(saved.get(), path("round.bmp").c_str()), kSaveDibWritten);
        OwnedDib loaded(LoadDIB(path("round.bmp").c_str()));
        ASSERT_TRUE(loaded);
        std::vector<char> expected = bytesOf(saved.get());
        // The reader records the colour count the table has.
        writeLE(expected, 32, 4, DIBNumColors(expected.data()));
        EXPECT_EQ(bytesOf(loaded.get()), expected);
    }
}

TEST_F(BitmapFiles, ASaveReplacesAnExistingFileAndKeepsItsPermissions) {
    write("old.bmp", std::vector<char>(50000, 'x'));
    fs::permissions(path("old.bmp"), fs::perms(0640));
    OwnedDib dib(blockOf(infoDib(100, 50, 24)));
    ASSERT_EQ(SaveDIB(dib.get(), path("old.bmp").c_str()), kSaveDibWritten);
    EXPECT_EQ(contents(path("old.bmp")).size(), 15054u);
    EXPECT_EQ(fs::status(path("old.bmp")).permissions(), fs::perms(0640));
    EXPECT_EQ(entries(), std::vector<std::string>{"old.bmp"});
}

TEST_F(BitmapFiles, ASaveThroughALinkWritesTheFileItNames) {
    write("real.bmp", {'o', 'l', 'd'});
    fs::create_symlink(path("real.bmp"), path("link.bmp"));
    OwnedDib dib(blockOf(infoDib(2, 2, 24)));
    ASSERT_EQ(SaveDIB(dib.get(), path("link.bmp").c_str()), kSaveDibWritten);
    EXPECT_TRUE(fs::is_symlink(path("link.bmp")));
    EXPECT_EQ(contents(path("real.bmp")).size(), 14u + 40u + 16u);
}

// A save that cannot be completed reports it and leaves whatever was there as it was.
TEST_F(BitmapFiles, FailedSavesLeaveAnExistingFileAsItWas) {
    const std::vector<char> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    std::vector<char> core = coreDib(10, 10, 8);
    std::vector<char> truncated = infoDib(100, 100, 24);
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
        write("keep.bmp", old);
        OwnedDib dib(blockOf(c.dib));
        EXPECT_EQ(SaveDIB(dib.get(), path("keep.bmp").c_str()), c.result);
        EXPECT_EQ(contents(path("keep.bmp")), old);
        EXPECT_EQ(entries(), std::vector<std::string>{"keep.bmp"});
    }
    EXPECT_EQ(SaveDIB(nullptr, path("keep.bmp").c_str()), kSaveDibNullHandle);
    EXPECT_EQ(contents(path("keep.bmp")), old);
}

TEST_F(BitmapFiles, AWriteCutShortByTheFileSizeLimitLeavesTheOldFile) {
    const std::vector<char> old(3000, 'k');
    write("keep.bmp", old);
    const std::string target = path("keep.bmp");
    const ChildResult child = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        OwnedDib dib(blockOf(infoDib(100, 50, 24)));  // 15054 bytes to write
        std::_Exit(SaveDIB(dib.get(), target.c_str()));
    });
    ASSERT_TRUE(child.exited) << child.errorOutput;
    EXPECT_EQ(child.status, kSaveDibFileFailed);
    EXPECT_EQ(contents(target), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"keep.bmp"});
}

TEST_F(BitmapFiles, FilesThatCannotBeMadeAreReported) {
    OwnedDib dib(blockOf(infoDib(4, 4, 24)));
    EXPECT_EQ(SaveDIB(dib.get(), path("missing/out.bmp").c_str()), kSaveDibFileFailed);
    fs::create_directory(path("folder"));
    EXPECT_EQ(SaveDIB(dib.get(), path("folder").c_str()), kSaveDibFileFailed);
    EXPECT_TRUE(fs::is_directory(path("folder")));
    EXPECT_EQ(SaveDIB(dib.get(), nullptr), kSaveDibFileFailed);
}

TEST_F(BitmapFiles, ReadingCompletesTheColourCountAndImageSize) {
    std::vector<char> dib = infoDib(10, 10, 8);
    for (std::size_t i = 40; i < dib.size(); ++i) dib[i] = char(i);
    OwnedDib loaded(read(bitmapFile(dib, 1078)));
    ASSERT_TRUE(loaded);
    const BITMAPINFOHEADER header = headerOf(loaded.get());
    EXPECT_EQ(header.biClrUsed, 256u);
    EXPECT_EQ(header.biSizeImage, 120u);
    const std::vector<char> bytes = bytesOf(loaded.get());
    ASSERT_EQ(bytes.size(), 40u + 1024u + 120u);
    EXPECT_TRUE(std::equal(bytes.begin() + 40, bytes.end(), dib.begin() + 40));
}

TEST_F(BitmapFiles, TheBitsComeFromWhereTheFileHeaderSays) {
    std::vector<char> dib = infoDib(2, 2, 24);
    std::vector<char> bits(16);
    for (int i = 0; i < 16; ++i) bits[i] = char(0xA0 + i);

    // bfOffBits 0: right behind the header (and the table, of which a 24-bit file has none).
    std::vector<char> adjacent = bitmapFile(dib, 0);
    std::copy(bits.begin(), bits.end(), adjacent.begin() + 54);
    // bfOffBits past a gap of 10 unrelated bytes.
    std::vector<char> gapped = bitmapFile(std::vector<char>(dib.begin(), dib.begin() + 40), 64);
    gapped.resize(64, 'g');
    gapped.insert(gapped.end(), bits.begin(), bits.end());

    for (const std::vector<char>* file : {&adjacent, &gapped}) {
        OwnedDib loaded(read(*file));
        ASSERT_TRUE(loaded);
        const std::vector<char> bytes = bytesOf(loaded.get());
        ASSERT_EQ(bytes.size(), 56u);
        EXPECT_TRUE(std::equal(bytes.begin() + 40, bytes.end(), bits.begin()));
    }
}

TEST_F(BitmapFiles, ALongerHeaderKeepsItsLengthWithTheRestZeroed) {
    std::vector<char> dib = infoDib(2, 2, 8, 2);  // header, 2 colours, 2 rows of 4 bytes
    writeLE(dib, 0, 4, 108);
    const std::vector<char> header(dib.begin(), dib.begin() + 40);
    std::vector<char> file = bitmapFile(header, 14 + 108 + 8);
    file.resize(14 + 108, 'h');  // the header's other 68 bytes
    // The table is taken from right behind the first 54 bytes, whatever the header's length.
    writeLE(file, 54, 4, 0x00112233);
    file.resize(14 + 108 + 8, 'x');
    file.insert(file.end(), 8, 'p');
    OwnedDib loaded(read(file));
    ASSERT_TRUE(loaded);
    const std::vector<char> bytes = bytesOf(loaded.get());
    ASSERT_EQ(bytes.size(), 108u + 8u + 8u);
    EXPECT_EQ(std::count(bytes.begin() + 40, bytes.begin() + 108, 0), 108 - 40);
    EXPECT_EQ(readLE(bytes, 108, 4), 0x00112233u);
    EXPECT_EQ(std::string(bytes.begin() + 116, bytes.end()), "pppppppp");
}

// Whatever the header says, the reader stays inside its block and the file: a file it cannot
// read in full, or whose sizes do not fit, gives null.
TEST_F(BitmapFiles, TheReaderRefusesWhatItCannotHold) {
    const std::vector<char> good = bitmapFile(infoDib(4, 4, 24), 54);
    // Files long enough for any colour table a case asks for, so that only its count decides.
    std::vector<char> eightBit = bitmapFile(infoDib(4, 4, 8), 1078);
    eightBit.resize(eightBit.size() + 4096);
    std::vector<char> roomy = good;
    roomy.resize(roomy.size() + 300000);
    auto with = [](std::vector<char> file, std::size_t at, int size, std::uint32_t value) {
        writeLE(file, at, size, value);
        return file;
    };
    std::vector<char> notBm = good;
    notBm[0] = 'P';
    std::vector<char> shortBits = good;
    shortBits.pop_back();
    std::vector<char> shortTable = bitmapFile(infoDib(4, 4, 8), 1078);
    shortTable.resize(54 + 500);
    constexpr std::size_t kColorsUsed = 14 + 32;

    struct Case {
        const char* what;
        std::vector<char> file;
        bool accepted;
    };
    const Case cases[] = {
        {"a plain 24-bit file", good, true},
        {"empty", {}, false},
        {"inside the file header", std::vector<char>(good.begin(), good.begin() + 10), false},
        {"inside the info header", std::vector<char>(good.begin(), good.begin() + 53), false},
        {"not BM", notBm, false},
        {"core header", bitmapFile(coreDib(4, 4, 24), 26), false},
        {"header size below 40", with(good, 14, 4, 16), false},
        {"header longer than the file", with(good, 14, 4, 0x7FFFFFF0), false},
        {"negative width", with(good, 18, 4, std::uint32_t(-4)), false},
        {"rows beyond 32 bits", with(good, 18, 4, 0x7FFFFFFF), false},
        {"recorded image size smaller than the rows, which the file holds",
         with(good, 14 + 20, 4, 7), true},
        {"recorded image size smaller than rows the file does not hold",
         with(shortBits, 14 + 20, 4, 7), false},
        {"image size beyond 32 bits with the table",
         bitmapFile(infoDib(4, 4, 8, 0, BI_RGB, 0xFFFFFFF0), 1078), false},
        {"200 colours on 8 bits", with(eightBit, kColorsUsed, 4, 200), true},
        {"more colours than 8 bits index", with(eightBit, kColorsUsed, 4, 300), false},
        {"16000 colours on 24 bits", with(roomy, kColorsUsed, 4, 16000), true},
        {"colour count beyond the 16-bit table size", with(roomy, kColorsUsed, 4, 70000), false},
        {"colour count beyond 32 bits", with(roomy, kColorsUsed, 4, 0x40000001), false},
        {"16-bit table the measures cannot describe", bitmapFile(infoDib(4, 4, 16), 54), false},
        {"pixel rows cut short", shortBits, false},
        {"colour table cut short", shortTable, false},
        {"bits placed past the end", with(good, 10, 4, 0xFFFFFFF0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedDib dib(read(c.file));
        EXPECT_EQ(bool(dib), c.accepted);
        EXPECT_TRUE(!dib || DibLock(dib.get()).holdsWholeDib());
    }
}

TEST_F(BitmapFiles, LoadingAMissingFileSaysSoAndAnUnreadableOneSaysNothing) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(OwnedDib(LoadDIB(path("absent.bmp").c_str())));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("File not found"), std::string::npos);
    // The wait cursor shown meanwhile has made way for the arrow again.
    EXPECT_EQ(SetCursor(nullptr), LoadCursorA(nullptr, IDC_ARROW));

    write("garbage.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(OwnedDib(LoadDIB(path("garbage.bmp").c_str())));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The fuzzer's seed files, and the inputs that once made the reader fail under the fuzzer, are
// read here too, under the sanitizers in the asan build.
TEST_F(BitmapFiles, FuzzingInputsReadSafely) {
    const fs::path fuzz = fs::path(__FILE__).parent_path() / "../fuzz";
    int inputs = 0;
    for (const char* folder : {"seeds/bitmap_file", "regressions/bitmap_file"}) {
        if (!fs::exists(fuzz / folder)) continue;
        for (const auto& entry : fs::directory_iterator(fuzz / folder)) {
            SCOPED_TRACE(entry.path().string());
            OwnedDib dib(LoadDIB(entry.path().c_str()));
            ++inputs;
            if (!dib) continue;
            // As the fuzz target checks: a plain header's block holds all it describes.
            EXPECT_TRUE(headerOf(dib.get()).biSize != 40 || DibLock(dib.get()).holdsWholeDib());
            HPALETTE palette = CreateDIBPalette(dib.get());
            if (HBITMAP bitmap = DIBToBitmap(dib.get(), palette)) DeleteObject(bitmap);
            if (palette) DeleteObject(palette);
        }
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace
