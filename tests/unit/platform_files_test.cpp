// Movable memory blocks, streams over them and files: lock counts and the no-move rule, zeroed
// growth, refusal of freed and foreign handles, whole transfers, the file dispositions, sizes
// past 32 bits, renames that replace or refuse their target, and the texts of the last error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/memory/stream.h"
#include "platform/user/user.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

HGLOBAL blockHolding(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Locking the same block twice returns the same address and raises its lock count to two, so the
// first unlock below still reports TRUE while the block stays pinned.
TEST(PlatformMemory, LocksAreCountedAndNewBlocksAreZero) {
    HGLOBAL block = GlobalAlloc(GHND, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 100u);
    auto* first = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(first[i], 0) << i;
    EXPECT_EQ(GlobalLock(block), first);

    EXPECT_TRUE(GlobalUnlock(block));  // still locked once
    // The unlock that brings the count to zero returns FALSE but leaves ERROR_SUCCESS. Checking
    // GetLastError is how a caller tells "now unlocked" from a failure, which sets
    // ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(block));  // not locked at all
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // GlobalFree returns null when it succeeds. When it refuses, it hands the handle back, as the
    // loop in the next test checks.
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(PlatformMemory, FreedNullAndForeignHandlesAreRefused) {
    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(freed), nullptr);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Three kinds of handle that are not live blocks: one already freed, null, and a live handle
    // of another kind. Every block call must refuse each of them, and the last error is checked
    // after GlobalFree.
    for (HGLOBAL handle : {freed, HGLOBAL(nullptr), event}) {
        EXPECT_EQ(GlobalLock(handle), nullptr);
        EXPECT_FALSE(GlobalUnlock(handle));
        EXPECT_EQ(GlobalSize(handle), 0u);
        EXPECT_EQ(GlobalReAlloc(handle, 16, 0), nullptr);
        EXPECT_EQ(GlobalFree(handle), handle);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    CloseHandle(event);

    // A block ended through CloseHandle is no longer live either.
    HGLOBAL closed = GlobalAlloc(GMEM_MOVEABLE, 8);
    // CloseHandle accepts a block handle and ends the block just as GlobalFree would.
    ASSERT_TRUE(CloseHandle(closed));
    EXPECT_EQ(GlobalLock(closed), nullptr);
}

TEST(PlatformMemory, GrowingKeepsTheBytesAndZeroesWhatIsNew) {
    HGLOBAL block = blockHolding("abcdefghij");
    // After shrinking to 4 bytes, growing back to 4000 must show zeros from byte 4 on. Bytes 4 to
    // 9 once held "efghij" and must not come back.
    ASSERT_EQ(GlobalReAlloc(block, 4, 0), block);  // shrink: "ghij" is gone
    ASSERT_EQ(GlobalReAlloc(block, 4000, 0), block);
    EXPECT_EQ(GlobalSize(block), 4000u);
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(std::string(bytes, 4), "abcd");
    for (int i = 4; i < 4000; ++i) ASSERT_EQ(bytes[i], 0) << i;
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST(PlatformMemory, ALockedBlockNeverMoves) {
    HGLOBAL block = blockHolding("0123456789");
    void* pinned = GlobalLock(block);
    // While the block is locked, growing from 10 bytes to 1 MiB would need a move. So the call
    // fails and the size stays 10.
    EXPECT_EQ(GlobalReAlloc(block, 1 << 20, 0), nullptr);
    EXPECT_EQ(GlobalSize(block), 10u);
    EXPECT_EQ(GlobalReAlloc(block, 6, 0), block);   // shrinking needs no move
    // Growing from 6 back to 10 stays in the room the block already had, so it succeeds in place.
    // Bytes 6 to 9 then read as zeros rather than "6789".
    EXPECT_EQ(GlobalReAlloc(block, 10, 0), block);  // nor does growing into the room it had
    EXPECT_EQ(GlobalLock(block), pinned);
    EXPECT_EQ(std::string(static_cast<const char*>(pinned), 10), std::string("012345\0\0\0\0", 10));
    GlobalUnlock(block);
    // Two unlocks because the block was locked twice, once when pinned and once in the address
    // check. Only after both does the 1 MiB growth succeed.
    GlobalUnlock(block);
    EXPECT_EQ(GlobalReAlloc(block, 1 << 20, 0), block);
    GlobalFree(block);
}

TEST(PlatformMemory, EmptyAndOversizedBlocks) {
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX), nullptr);
    // kLargestGlobalBlock is the largest size accepted. One byte more is refused with
    // ERROR_NOT_ENOUGH_MEMORY.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, kLargestGlobalBlock + 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    // A zero-byte block is still a valid handle that can be resized, but it locks to null until it
    // is given storage.
    EXPECT_EQ(GlobalLock(empty), nullptr);  // nothing to point at
    EXPECT_EQ(GlobalReAlloc(empty, SIZE_MAX, 0), nullptr);
    ASSERT_EQ(GlobalReAlloc(empty, 8, 0), empty);
    EXPECT_NE(GlobalLock(empty), nullptr);
    GlobalUnlock(empty);
    GlobalFree(empty);
}

TEST(PlatformStream, ReadsOnUntilTheBlockEnds) {
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(blockHolding("0123456789"), TRUE, &stream), S_OK);
    char buffer[16] = {};
    // Preset to 99 so the check proves Read writes the count it actually delivered.
    ULONG read = 99;
    EXPECT_EQ(stream->Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 4u);
    // Asking for 10 bytes with 6 left yields those 6 and S_FALSE. A short read is not an error,
    // and a read at the end gives S_FALSE with 0.
    EXPECT_EQ(stream->Read(buffer, 10, &read), S_FALSE);
    EXPECT_EQ(read, 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(stream->Read(buffer, 1, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    // A new stream starts with one reference, so AddRef gives 2 and two Releases bring it to 0.
    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);
}

TEST(PlatformStream, DeleteOnReleaseDecidesWhoFreesTheBlock) {
    HGLOBAL owned = blockHolding("abc");
    HGLOBAL kept = blockHolding("abc");
    IStream* owning = nullptr;
    IStream* borrowing = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(owned, TRUE, &owning), S_OK);
    ASSERT_EQ(CreateStreamOnHGlobal(kept, FALSE, &borrowing), S_OK);
    owning->Release();
    borrowing->Release();
    // Passing TRUE made releasing the stream free its block, so locking that block fails. Passing
    // FALSE left the block live for the caller to free.
    EXPECT_EQ(GlobalLock(owned), nullptr);
    EXPECT_NE(GlobalLock(kept), nullptr);
    GlobalUnlock(kept);
    GlobalFree(kept);
}

TEST(PlatformStream, KeepsItsBytesWhenTheCallerFreesTheBlockFirst) {
    HGLOBAL block = blockHolding("xyz");
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    // Freeing the block under the stream succeeds, yet the stream still reads "xyz", so its bytes
    // do not depend on the handle staying live.
    EXPECT_EQ(GlobalFree(block), nullptr);
    char buffer[3];
    ULONG read = 0;
    EXPECT_EQ(stream->Read(buffer, 3, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), "xyz");
    stream->Release();  // its own free of the handle is refused quietly
}

TEST(PlatformStream, RefusesWhatIsNoBlock) {
    // Preset to a non-null value so the check proves a refusal writes null to the out pointer.
    IStream* stream = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), E_INVALIDARG);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_POINTER);
}

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name make the folder unique, so concurrent runs and separate
        // tests never share files.
        folder_ = fs::temp_directory_path() /
                  ("korvex-files-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything a crashed earlier run left behind before the test starts.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }
    static void put(const std::string& name, const std::string& text) {
        // Binary mode so the file holds exactly the given bytes, with no line-ending translation.
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string contents(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        // Reads the whole file. A missing file yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder_;
};

TEST_F(PlatformFiles, WritesAndReads) {
    const std::string name = path("data");
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    // The size already counts the 11 bytes written through this handle, before any flush.
    EXPECT_EQ(GetFileSize(file, nullptr), 11u);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(contents(name), "hello world");

    file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(file, buffer, 6, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "hello ");
    EXPECT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));  // stops at the end: not an error
    EXPECT_EQ(std::string(buffer, done), "world");
    // At the end, ReadFile still succeeds and reports 0 bytes. End of file shows up as a zero
    // count, not as a failure.
    EXPECT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(CloseHandle(file));
}

// What each disposition does to a name that is taken and to one that is free.
TEST_F(PlatformFiles, Dispositions) {
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        // Example: CREATE_ALWAYS on an existing file leaves "" (truncated), while OPEN_ALWAYS
        // leaves "old".
        const char* after;  // the file's contents once closed; null: no file
        DWORD error;
    };
    const Case cases[] = {
        {CREATE_NEW, false, true, "", 0},
        {CREATE_NEW, true, false, "old", ERROR_FILE_EXISTS},
        {CREATE_ALWAYS, false, true, "", 0},
        {CREATE_ALWAYS, true, true, "", 0},
        {OPEN_EXISTING, false, false, nullptr, ERROR_FILE_NOT_FOUND},
        {OPEN_EXISTING, true, true, "old", 0},
        {OPEN_ALWAYS, false, true, "", 0},
        {OPEN_ALWAYS, true, true, "old", 0},
        {TRUNCATE_EXISTING, false, false, nullptr, ERROR_FILE_NOT_FOUND},
        {TRUNCATE_EXISTING, true, true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "disposition " << c.disposition << ", exists " << c.exists);
        const std::string name = path("target");
        // Each case starts from a free name. Only when exists is set is it filled with "old"
        // again.
        fs::remove(name);
        if (c.exists) put(name, "old");
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, c.disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        // Closed before the contents are read back, so the check sees the file as the disposition
        // left it.
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        if (!c.opens) {
            // The last error is checked only for cases expected to fail. A successful open may
            // leave any value there.
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(fs::exists(name), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(contents(name), c.after);
        }
    }
}

TEST_F(PlatformFiles, RefusesFoldersWrongAccessAndBadHandles) {
    // A folder, a null name and the unknown disposition 99 are each refused.
    EXPECT_EQ(CreateFileA(folder_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA(path("x").c_str(), GENERIC_READ, 0, nullptr, 99, 0, nullptr),
              INVALID_HANDLE_VALUE);

    HANDLE writeOnly =
        CreateFileA(path("w").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    char byte;
    // Preset to 7 so the check proves a refused read sets the count to 0.
    DWORD done = 7;
    EXPECT_FALSE(ReadFile(writeOnly, &byte, 1, &done, nullptr));
    EXPECT_EQ(done, 0u);
    CloseHandle(writeOnly);

    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Null, INVALID_HANDLE_VALUE and a live handle of another kind are all refused. The last error
    // is checked after GetFileSize, the final call of each round.
    for (HANDLE bad : {HANDLE(nullptr), INVALID_HANDLE_VALUE, event}) {
        EXPECT_FALSE(ReadFile(bad, &byte, 1, &done, nullptr));
        EXPECT_FALSE(WriteFile(bad, &byte, 1, &done, nullptr));
        EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    CloseHandle(event);
}

// Past 4 GiB a 32-bit answer would mislead, so it is refused; the high part reaches there.
TEST_F(PlatformFiles, SizesPastFourGigabytes) {
    const std::string name = path("sparse");
    put(name, "");
    // The file becomes 2^32 + 17 = 4294967313 bytes by resizing; no data is written.
    fs::resize_file(name, (std::uint64_t(1) << 32) + 17);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Without a place for the high part, the size cannot fit in 32 bits, so INVALID_FILE_SIZE
    // comes back.
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(file, &sizeHigh), 17u);
    // The low part is 17 and the high part 1, that is 1 × 2^32 + 17.
    EXPECT_EQ(sizeHigh, 1u);
    CloseHandle(file);
}

TEST_F(PlatformFiles, RenamesReplaceOrRefuseTheTarget) {
    const std::string fresh = path("fresh"), target = path("target");
    put(fresh, "new");
    put(target, "old");
    // With flags 0 an existing target is refused with ERROR_FILE_EXISTS, and both files keep their
    // contents.
    EXPECT_FALSE(MoveFileExA(fresh.c_str(), target.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(contents(fresh), "new");
    EXPECT_EQ(contents(target), "old");

    EXPECT_TRUE(MoveFileExA(fresh.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(contents(target), "new");

    // The source is gone after the replacing move. MOVEFILE_REPLACE_EXISTING does not hide a
    // missing source, which fails with ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(MoveFileExA(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(MoveFileExA(target.c_str(), fresh.c_str(), 0));  // to a free name
    EXPECT_TRUE(DeleteFileA(fresh.c_str()));
    // Deleting a name a second time fails with ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(DeleteFileA(fresh.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The text of an error code; what FormatMessageA allocates is freed here.
std::string errorText(DWORD code) {
    char* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives a pointer to the allocated
    // text, hence the address of text cast to char*.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0,
                   reinterpret_cast<char*>(&text), 0, nullptr);
    // When no text was allocated, the result is an empty string.
    std::string copy = text ? text : "";
    LocalFree(text);
    return copy;
}

// A sentence given with an error is that error's text while it is the thread's last error, and
// only then: a later error, even of the same code, has the code's own text again.
TEST(PlatformErrors, ASentenceGivenWithAnErrorLastsAsLongAsTheError) {
    // Taken before any sentence is set, so this is the code's own text.
    const std::string ownText = errorText(ERROR_DISPLAY_UNAVAILABLE);
    SetLastErrorText(ERROR_DISPLAY_UNAVAILABLE,
                     "Cannot open the X display :7: Connection refused.");
    // FormatMessageA ends the given sentence with a newline, like the system texts.
    EXPECT_EQ(errorText(ERROR_DISPLAY_UNAVAILABLE),
              "Cannot open the X display :7: Connection refused.\n");
    // Only the code the sentence was given with is affected; other codes keep their own texts.
    EXPECT_EQ(errorText(ERROR_FILE_NOT_FOUND), "No such file or directory\n");
    std::string elsewhere;
    std::thread([&] { elsewhere = errorText(ERROR_DISPLAY_UNAVAILABLE); }).join();
    EXPECT_EQ(elsewhere, ownText);  // each thread has its own last error
    // Setting the same code again without a sentence brings back the code's own text.
    SetLastError(ERROR_DISPLAY_UNAVAILABLE);
    EXPECT_EQ(errorText(ERROR_DISPLAY_UNAVAILABLE), ownText);
    EXPECT_EQ(ownText, "Cannot open the X display.\n");
}

}  // namespace
