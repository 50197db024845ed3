// Saves that stay safe, for bitmap files (SaveDIB) and PDF files (the printer's file
// destination), which replace files the same way: a killed save leaves the old file or the new
// one and nothing else, links are followed only as the kernel's rule for shared folders allows,
// an existing file keeps its owner and mode, and a new one follows the umask.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "dib_blocks.h"
#include "file.h"
#include "platform/print/desktop/printer.h"

using namespace dib_test;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody: an owner that is not the test's
constexpr gid_t kOtherGroup = 65534;
constexpr uid_t kFolderOwner = 65533;

// Read in one piece: the kill test reads 36 MB pictures, which a character-by-character read
// makes take minutes under ThreadSanitizer.
std::string contents(const fs::path& name) {
    std::error_code error;
    const auto size = fs::file_size(name, error);
    if (error) return {};
    std::string bytes(size, '\0');
    std::ifstream in(name, std::ios::binary);
    in.read(bytes.data(), std::streamsize(size));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

void write(const fs::path& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statusOf(const fs::path& name) {
    struct stat info {};
    ::lstat(name.c_str(), &info);
    return info;
}

bool saveBitmap(const std::string& name) {
    OwnedDib dib(blockOf(infoDib(4, 4, 24)));
    return SaveDIB(dib.get(), name.c_str()) == kSaveDibWritten;
}

bool savePdf(const std::string& name) {
    using namespace platform;
    const HDC printer = printing::createPrinterDC({{}, name}, printing::PageSettings{});
    if (!printer) return false;
    const DOCINFOA document{20, "saved", nullptr, nullptr, 0};
    const bool saved = StartDocA(printer, &document) > 0 && StartPage(printer) > 0 &&
                       EndPage(printer) > 0 && EndDoc(printer) > 0;
    DeleteDC(printer);
    return saved;
}

// What a whole file of each writer starts with.
struct Writer {
    const char* what;
    bool (*save)(const std::string&);
    const char* magic;
};
const Writer kWriters[] = {{"bitmap", saveBitmap, "BM"}, {"PDF", savePdf, "%PDF-"}};

bool isWhole(const Writer& writer, const fs::path& name) {
    return contents(name).rfind(writer.magic, 0) == 0;
}

class SafeSaves : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvex-saves-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

constexpr char kNeedsRoot[] = "needs root: it gives files and links to other users";

// Root saving into a sticky folder anyone may write to: another user's link there is not
// followed (it may have been planted to make root overwrite a file of its choice); a link of
// root's own or of the folder's owner is.
TEST_F(SafeSaves, LinksInSharedFoldersAreFollowedOnlyWhenTheKernelWouldFollowThem) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << kNeedsRoot;
    }
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path secret = folder / "secret";

    struct Case {
        const char* what;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link", kOtherUser, false},
        {"the folder owner's link", kFolderOwner, true},
        {"the saver's own link", 0, true},
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.what) + ", " + c.what);
            write(secret, "root only");
            ::chmod(secret.c_str(), 0600);
            const fs::path link = shared / "picture";
            fs::remove(link);
            fs::create_symlink(secret, link);
            ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

            EXPECT_EQ(writer.save(link), c.followed);
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(isWhole(writer, secret), c.followed);
            if (!c.followed) {
                EXPECT_EQ(contents(secret), "root only");
            }
            EXPECT_EQ(entries(shared), std::vector<std::string>{"picture"});
            EXPECT_EQ(statusOf(secret).st_mode & 07777, 0600u);
        }
    }
}

// Elsewhere a save through a link replaces the file it names and keeps the link; a link to
// nothing is refused rather than making a file wherever it points.
TEST_F(SafeSaves, ASaveThroughALinkReplacesItsFileAndNeverMakesOne) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        const fs::path real = folder / "real", link = folder / "link";
        const fs::path dangling = folder / "dangling", nowhere = folder / "nowhere";
        write(real, "old");
        fs::create_symlink(real, link);
        fs::create_symlink(nowhere, dangling);

        EXPECT_TRUE(writer.save(link));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(isWhole(writer, real));

        EXPECT_FALSE(writer.save(dangling));
        EXPECT_TRUE(fs::is_symlink(dangling));
        EXPECT_FALSE(fs::exists(nowhere));
        EXPECT_EQ(entries(folder), (std::vector<std::string>{"dangling", "link", "real"}));
        for (const fs::path& name : {real, link, dangling}) fs::remove(name);
    }
}

// Root replacing another user's file: the file keeps its owner, group and mode.
TEST_F(SafeSaves, AReplacedFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << kNeedsRoot;
    }
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        const fs::path name = folder / "theirs";
        write(name, "old");
        ASSERT_EQ(::chown(name.c_str(), kOtherUser, kOtherGroup), 0);
        ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
        ASSERT_TRUE(writer.save(name));
        EXPECT_TRUE(isWhole(writer, name));
        const struct stat info = statusOf(name);
        EXPECT_EQ(info.st_uid, kOtherUser);
        EXPECT_EQ(info.st_gid, kOtherGroup);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
}

// A file with other hard links is replaced under the name saved to; the other names keep the
// old contents (a rename cannot change them without writing in place, which a kill would cut
// short).
TEST_F(SafeSaves, AHardLinkedFileIsReplacedUnderTheSavedNameOnly) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        const fs::path name = folder / "saved", other = folder / "other";
        write(name, "old");
        fs::create_hard_link(name, other);
        ASSERT_TRUE(writer.save(name));
        EXPECT_TRUE(isWhole(writer, name));
        EXPECT_EQ(contents(other), "old");
        EXPECT_EQ(statusOf(name).st_nlink, 1u);
        EXPECT_EQ(entries(folder), (std::vector<std::string>{"other", "saved"}));
        fs::remove(name);
        fs::remove(other);
    }
}

// A new file's mode is 0666 less the umask.
TEST_F(SafeSaves, ANewFileFollowsTheUmask) {
    for (const Writer& writer : kWriters) {
        for (const mode_t mask : {mode_t(027), mode_t(077), mode_t(002)}) {
            SCOPED_TRACE(std::string(writer.what) + ", umask " + std::to_string(mask));
            const fs::path name = folder / "new";
            const ChildResult child = runInChild([&] {
                ::umask(mask);
                std::_Exit(writer.save(name) ? 0 : 1);
            });
            ASSERT_TRUE(child.exited) << child.errorOutput;
            ASSERT_EQ(child.status, 0) << child.errorOutput;
            EXPECT_EQ(statusOf(name).st_mode & 07777, 0666u & ~mask);
            fs::remove(name);
        }
    }
}

// The saving program, started with its output discarded; `count` empty saves until killed.
pid_t startSaving(const fs::path& target, int level, const std::string& count) {
    const std::string levelText = std::to_string(level);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* const arguments[] = {const_cast<char*>(SAVE_REPEATEDLY_PATH),
                               const_cast<char*>(target.c_str()),
                               const_cast<char*>(levelText.c_str()),
                               count.empty() ? nullptr : const_cast<char*>(count.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, SAVE_REPEATEDLY_PATH, &actions, nullptr, arguments, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The grey level of a whole 4000 x 3000 picture from the saving program, or -1 when the file is
// anything else (short, long, or of mixed levels).
int greyOfWholePicture(const fs::path& name) {
    const std::string bytes = contents(name);
    constexpr std::size_t kPixels = 14 + 40, kSize = kPixels + 4000u * 3000u * 3u;
    if (bytes.size() != kSize || bytes.rfind("BM", 0) != 0) return -1;
    const char grey = bytes[kPixels];
    // Compared a block at a time: a byte-by-byte scan of the 36 MB takes minutes under the
    // thread sanitizer, which checks each byte it reads.
    const std::string block(4096, grey);
    for (std::size_t at = kPixels; at < kSize; at += block.size()) {
        const std::size_t length = std::min(block.size(), kSize - at);
        if (std::memcmp(bytes.data() + at, block.data(), length) != 0) return -1;
    }
    return std::uint8_t(grey);
}

// A save killed at any moment leaves the target whole, old or new, and nothing beside it once
// the next save has run. The
// kills fall at random within twice the time one save takes, so they land in every part of the
// save and between saves. Each run saves its own grey level, so a new picture tells from an
// old one.
TEST_F(SafeSaves, AKilledSaveLeavesTheOldFileOrTheNewOneAndNothingElse) {
    const fs::path target = folder / "picture.bmp";
    const auto started = std::chrono::steady_clock::now();
    const pid_t first = startSaving(target, 2, "1");
    ASSERT_GT(first, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first save failed";
    const auto oneSave = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(greyOfWholePicture(target), 2);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(oneSave * 2).count());
    int old = 2, replaced = 0;
    for (int kill = 0; kill < 40; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int level = 10 + 5 * kill;
        const pid_t saver = startSaving(target, level, "");
        ASSERT_GT(saver, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(saver, SIGKILL);
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        // Only a kill between naming the finished file and renaming it (two system calls)
        // leaves its hidden name, and the next save removes it.
        std::vector<std::string> found = entries(folder);
        const std::string hidden = ".korvex-save-" + std::to_string(saver) + "-";
        std::erase_if(found, [&](const std::string& name) { return name.rfind(hidden, 0) == 0; });
        ASSERT_EQ(found, std::vector<std::string>{"picture.bmp"});
        const int grey = greyOfWholePicture(target);
        ASSERT_NE(grey, -1) << "the picture is not whole";
        ASSERT_TRUE(grey == old || grey == level) << "grey " << grey << " is neither old nor new";
        replaced += grey == level;
        old = grey;
    }
    // Without saves that finished before their kill, the kills would all have hit the start.
    EXPECT_GT(replaced, 0) << "no save was ever completed before a kill";
    const pid_t last = startSaving(target, 1, "1");
    ASSERT_GT(last, 0);
    ASSERT_EQ(::waitpid(last, &status, 0), last);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"picture.bmp"});
}

}  // namespace
