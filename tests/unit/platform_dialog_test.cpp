// The Save and Open dialogs: scripted answers become full paths written within the caller's
// buffers (a name that does not fit is refused, never cut), the record's flags are checked,
// cancelling and failing are told apart, and the desktop's dialog programs are started with an
// argument vector no title or filter can escape from. Stand-in zenity and kdialog scripts on a
// private PATH record what they were given.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dialogs/file_dialog.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class PlatformDialog : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("korvex-dialog-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "sub");
        std::ofstream(folder_ / "present.bmp") << "x";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A record as the library's image-file calls fill it, over `buffer`.
    OPENFILENAMEA record(std::vector<char>& buffer, DWORD size, DWORD flags) const {
        OPENFILENAMEA dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFilter = "Bitmap files (*.bmp)\0*.BMP\0";
        dialog.lpstrFile = buffer.data();
        dialog.nMaxFile = size;
        dialog.lpstrInitialDir = folder_.c_str();
        dialog.Flags = flags;
        return dialog;
    }

    fs::path folder_;
};

TEST_F(PlatformDialog, ScriptedNamesBecomeFullPaths) {
    const std::string folder = folder_.string();
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    ::setenv("HOME", folder.c_str(), 1);
    struct Case {
        const char* answer;
        const char* extension;  // lpstrDefExt
        std::string path;
        std::size_t nameAt, extensionAt;
    };
    const Case cases[] = {
        {"picture", nullptr, folder + "/picture", folder.size() + 1, folder.size() + 8},
        {"picture", "bmp", folder + "/picture.bmp", folder.size() + 1, folder.size() + 9},
        {"picture.gif", "bmp", folder + "/picture.gif", folder.size() + 1, folder.size() + 9},
        // The dot belongs to a folder's name: the file has no extension.
        {"a.b/picture", nullptr, folder + "/a.b/picture", folder.size() + 5, folder.size() + 12},
        {"/elsewhere/x.jpeg", nullptr, "/elsewhere/x.jpeg", 11, 13},
        {"~/mine.bmp", nullptr, folder + "/mine.bmp", folder.size() + 1, folder.size() + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::vector<char> buffer(261, '\0');
        char title[64] = {};
        OPENFILENAMEA dialog = record(buffer, 261, 0);
        dialog.lpstrDefExt = c.extension;
        dialog.lpstrFileTitle = title;
        dialog.nMaxFileTitle = sizeof title;
        dialogs::scriptAnswer(c.answer);
        ASSERT_TRUE(GetSaveFileNameA(&dialog));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(std::string(buffer.data()), c.path);
        EXPECT_EQ(dialog.nFileOffset, c.nameAt);
        EXPECT_EQ(dialog.nFileExtension, c.extensionAt);
        EXPECT_EQ(std::string(title), c.path.substr(c.nameAt));
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(PlatformDialog, CancelAndFailureAreToldApart) {
    std::vector<char> buffer(261, '\0');
    OPENFILENAMEA dialog = record(buffer, 261, 0);
    dialogs::scriptAnswer(std::nullopt);
    EXPECT_FALSE(GetOpenFileNameA(&dialog));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The script answered one dialog; with nothing scripted no headless dialog can show.
    EXPECT_FALSE(GetOpenFileNameA(&dialog));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_DIALOGFAILURE);

    dialog.lStructSize = 88;
    dialogs::scriptAnswer("x");
    EXPECT_FALSE(GetSaveFileNameA(&dialog));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    dialog.lStructSize = 76;  // the size older callers give
    EXPECT_TRUE(GetSaveFileNameA(&dialog));
    dialog.nMaxFile = 0;
    EXPECT_FALSE(GetSaveFileNameA(&dialog));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    EXPECT_FALSE(GetSaveFileNameA(nullptr));
}

// The path and its NUL need `needed` bytes: one byte less is refused, and nothing is written
// past nMaxFile either way.
TEST_F(PlatformDialog, ANameThatDoesNotFitIsRefusedNotCut) {
    const std::string path = folder_.string() + "/a-rather-long-file-name.bmp";
    const std::size_t needed = path.size() + 1;
    std::vector<char> buffer(needed + 8, '#');
    OPENFILENAMEA dialog = record(buffer, DWORD(needed - 1), 0);
    dialogs::scriptAnswer(path);
    EXPECT_FALSE(GetSaveFileNameA(&dialog));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    WORD size = 0;
    std::memcpy(&size, buffer.data(), 2);
    EXPECT_EQ(size, needed);
    for (std::size_t k = 2; k < buffer.size(); ++k) ASSERT_EQ(buffer[k], '#') << k;

    dialog.nMaxFile = DWORD(needed);
    dialogs::scriptAnswer(path);
    EXPECT_TRUE(GetSaveFileNameA(&dialog));
    EXPECT_EQ(std::string(buffer.data()), path);
    EXPECT_EQ(buffer[needed], '#');

    // A one-byte buffer cannot even hold the size.
    std::vector<char> tiny(4, '#');
    OPENFILENAMEA small = record(tiny, 1, 0);
    dialogs::scriptAnswer("x");
    EXPECT_FALSE(GetSaveFileNameA(&small));
    EXPECT_EQ(std::string(tiny.data(), 4), "####");

    // A title buffer too small for the name gets an empty one.
    char title[4] = {'#', '#', '#', '#'};
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = 3;
    dialogs::scriptAnswer(path);
    EXPECT_TRUE(GetSaveFileNameA(&dialog));
    EXPECT_EQ(title[0], '\0');
    EXPECT_EQ(title[3], '#');
}

TEST_F(PlatformDialog, TheFlagsAreChecked) {
    const DWORD save =
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    const DWORD open = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    struct Case {
        const char* answer;
        DWORD flags;
        bool accepted;
    };
    const Case cases[] = {
        {"new.bmp", save, true},
        {"present.bmp", save, true},  // replacing is the user's choice, asked by the dialog
        {"missing/new.bmp", save, false},
        {"missing/new.bmp", 0, true},
        {"present.bmp", open, true},
        {"absent.bmp", open, false},
        {"absent.bmp", OFN_PATHMUSTEXIST, true},
        {"sub", 0, false},   // a folder
        {"sub/", 0, false},  // no name at all
        {"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.answer << "\" with flags " << c.flags);
        std::vector<char> buffer(261, '\0');
        OPENFILENAMEA dialog = record(buffer, 261, c.flags);
        dialogs::scriptAnswer(c.answer);
        EXPECT_EQ(GetSaveFileNameA(&dialog) != FALSE, c.accepted);
        EXPECT_EQ(CommDlgExtendedError(), c.accepted ? 0u : FNERR_INVALIDFILENAME);
    }
}

TEST_F(PlatformDialog, AReadOnlyFileIsNoSaveTarget) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const fs::path locked = folder_ / "locked.bmp";
    std::ofstream(locked) << "x";
    ::chmod(locked.c_str(), 0444);
    std::vector<char> buffer(261, '\0');
    OPENFILENAMEA dialog = record(buffer, 261, OFN_NOREADONLYRETURN);
    dialogs::scriptAnswer("locked.bmp");
    EXPECT_FALSE(GetSaveFileNameA(&dialog));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_INVALIDFILENAME);
}

// Stand-ins for the dialog programs: each records its arguments, NUL-separated, writes noise to
// its standard error, prints the answer it is given and exits with the status it is given.
class PlatformDialogPrograms : public PlatformDialog {
protected:
    void SetUp() override {
        PlatformDialog::SetUp();
        bin_ = folder_ / "bin";
        fs::create_directories(bin_);
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", bin_.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        PlatformDialog::TearDown();
    }

    void install(const std::string& program, int status, const std::string& answer) {
        const fs::path script = bin_ / program;
        std::ofstream(script) << "#!/bin/sh\n"
                              << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
                              << (folder_ / (program + ".args")).string() << "'\n"
                              << "echo noise >&2\n"
                              << "printf '%s' '" << answer << "'\n"
                              << "exit " << status << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }

    std::vector<std::string> arguments(const std::string& program) const {
        std::ifstream in(folder_ / (program + ".args"), std::ios::binary);
        std::vector<std::string> words;
        std::string word;
        while (std::getline(in, word, '\0')) words.push_back(word);
        return words;
    }

    dialogs::Request request(bool save) const {
        dialogs::Request r;
        r.save = save;
        r.title = "Save $(touch " + (folder_ / "escaped").string() + "); 'quoted' `x`";
        r.filters = {{"Bitmap files (*.bmp)", {"*.BMP"}}, {"Pictures | more", {"*.GIF", "*.jpg"}}};
        r.folder = folder_.string();
        r.confirmOverwrite = save;
        return r;
    }

    fs::path bin_;
    std::string savedPath_;
};

TEST_F(PlatformDialogPrograms, ZenityGetsAnArgumentVector) {
    install("zenity", 0, "/chosen/name with spaces.bmp\n");
    const dialogs::Answer answer = dialogs::askDialogProgram(request(true));
    EXPECT_EQ(answer.outcome, dialogs::Outcome::Chosen);
    EXPECT_EQ(answer.name, "/chosen/name with spaces.bmp");
    const dialogs::Request asked = request(true);
    const std::vector<std::string> expected = {
        "--file-selection",
        "--title=" + asked.title,
        "--filename=" + folder_.string() + "/",
        "--save",
        "--confirm-overwrite",
        "--file-filter=Bitmap files (*.bmp) | *.BMP *.bmp",
        "--file-filter=Pictures / more | *.GIF *.gif *.jpg *.JPG",
        "--file-filter=All files | *",
    };
    EXPECT_EQ(arguments("zenity"), expected);
    EXPECT_FALSE(fs::exists(folder_ / "escaped"));  // no shell ever read the title
}

TEST_F(PlatformDialogPrograms, ZenityCancelling) {
    install("zenity", 1, "");
    EXPECT_EQ(dialogs::askDialogProgram(request(false)).outcome, dialogs::Outcome::Cancelled);
}

TEST_F(PlatformDialogPrograms, KdialogAnswersWhenZenityCannot) {
    install("zenity", 5, "/ignored\n");  // e.g. no display it could use
    install("kdialog", 0, "/chosen/one.gif\n");
    dialogs::Request asked = request(false);
    asked.initialName = "start.gif";
    const dialogs::Answer answer = dialogs::askDialogProgram(asked);
    EXPECT_EQ(answer.outcome, dialogs::Outcome::Chosen);
    EXPECT_EQ(answer.name, "/chosen/one.gif");
    const std::vector<std::string> expected = {
        "--title=" + asked.title,
        "--getopenfilename",
        "--",
        folder_.string() + "/start.gif",
        "Bitmap files (*.bmp) (*.BMP *.bmp)\nPictures | more (*.GIF *.gif *.jpg *.JPG)\n"
        "All files (*)",
    };
    EXPECT_EQ(arguments("kdialog"), expected);
}

TEST_F(PlatformDialogPrograms, WithoutEitherProgramNoneIsAvailable) {
    EXPECT_EQ(dialogs::askDialogProgram(request(true)).outcome, dialogs::Outcome::Unavailable);
}

}  // namespace
