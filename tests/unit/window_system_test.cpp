// The window system in use answers through its table: the screen's size (for GetSystemMetrics
// and for every device context), the message box, and the built-in file dialog asked when no
// desktop dialog program is installed. Stand-in tables record what they are asked.
#include "platform/user/window_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/gdi/objects.h"
#include "platform/user/headless/headless.h"
#include "platform/user/user.h"

using namespace platform;

namespace {

std::string shown;         // what the stand-in message box showed
dialogs::Request asked;    // what the stand-in file dialog was asked
std::string checkedFault;  // what the request's check said of the answer

bool smallScreen(int* width, int* height) {
    *width = 800;
    *height = 600;
    return true;
}
bool unknownScreen(int*, int*) {
    return false;
}
bool recordBox(const char* text, const char* caption) {
    shown = std::string(caption) + ": " + text;
    return true;
}
dialogs::Answer answerChosen(const dialogs::Request& request, const dialogs::Check& check) {
    asked = request;
    checkedFault = check("chosen").fault;
    return {dialogs::Outcome::Chosen, "chosen"};
}

const WindowSystem kSmall{.connect = headless::windowSystem.connect,
                          .screenSize = &smallScreen,
                          .showMessageBox = &recordBox,
                          .askFileName = &answerChosen,
                          .askChoice = nullptr};
const WindowSystem kUnknownScreen{.connect = headless::windowSystem.connect,
                                  .screenSize = &unknownScreen,
                                  .showMessageBox = nullptr,
                                  .askFileName = nullptr,
                                  .askChoice = nullptr};

class WindowSystemTable : public ::testing::Test {
protected:
    void TearDown() override { selectWindowSystem(headless::windowSystem); }
};

TEST_F(WindowSystemTable, TheScreenSizeComesFromTheTable) {
    struct Case {
        const char* name;
        const WindowSystem* system;
        int width, height;
    };
    const Case cases[] = {
        {"headless", &headless::windowSystem, 1920, 1080},
        {"small screen", &kSmall, 800, 600},
        {"screen that cannot be asked", &kUnknownScreen, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectWindowSystem(*c.system);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        DeleteDC(dc);
    }
}

TEST_F(WindowSystemTable, TheMessageBoxIsTheTablesWhenItHasOne) {
    shown.clear();
    selectWindowSystem(kSmall);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", 0), IDOK);
    EXPECT_EQ(shown, "caption: text");

    shown.clear();
    selectWindowSystem(kUnknownScreen);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", 0), IDOK);
    EXPECT_EQ(shown, "");
}

// With no dialog program on the PATH, the table's own dialog answers, and it is given the
// record's request and the check of its flags; a table without one makes the dialog fail.
TEST_F(WindowSystemTable, TheBuiltInFileDialogAnswersWithoutADialogProgram) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", "/nonexistent", 1);

    std::vector<char> buffer(512, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = DWORD(buffer.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = "Save it";
    dialog.lpstrDefExt = "bmp";
    dialog.Flags = OFN_PATHMUSTEXIST;

    selectWindowSystem(kSmall);
    checkedFault = "unchecked";
    EXPECT_TRUE(GetSaveFileNameA(&dialog));
    EXPECT_EQ(asked.title, "Save it");
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(checkedFault, "");
    EXPECT_EQ(std::string(buffer.data()), folder + "/chosen.bmp");

    selectWindowSystem(kUnknownScreen);
    EXPECT_FALSE(GetSaveFileNameA(&dialog));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_DIALOGFAILURE);

    ::setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
