// The built-in dialogs on a real X server, answered through XTest: the message box, and the Save
// and Print dialogs that a machine without zenity or kdialog shows.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it
// clang-format on

#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "platform/dialogs/dialogs.h"
#include "platform/print/print.h"
#include "platform/user/user.h"
#include "x11probe.h"

using namespace std::chrono_literals;

namespace {

// Types into the window with this title once it has the keyboard.
void typeInto(const std::string& title, const std::vector<unsigned long>& keysyms) {
    // ASSERT leaves only this helper. The caller then finds its future unready after 3 s and fails
    // there.
    X11Probe probe;
    const auto window = probe.findWindow(title);
    ASSERT_NE(window, 0u) << title;
    ASSERT_TRUE(probe.waitForFocus(window)) << title;
    probe.tapAll(keysyms);
}

bool desktopDialogInstalled() {
    // Only these two fixed paths are checked.
    for (const char* program : {"/usr/bin/zenity", "/usr/bin/kdialog"})
        if (std::filesystem::exists(program)) return true;
    return false;
}

}  // namespace

TEST(X11Dialogs, TheMessageBoxClosesOnEnter) {
    // MessageBoxA blocks until it is answered, so it runs on another thread while this one types
    // Enter.
    auto box = std::async(std::launch::async, [] {
        return platform::MessageBoxA(nullptr, "Something to read.", "Korvex box probe",
                                     platform::MB_OK);
    });
    typeInto("Korvex box probe", {XK_Return});
    ASSERT_EQ(box.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(box.get(), platform::IDOK);
}

TEST(X11Dialogs, TheBuiltInSaveDialogReturnsTheTypedPathOrCancels) {
    // The test is skipped when either desktop program exists, since that program would be asked
    // instead of the built-in dialog.
    if (desktopDialogInstalled()) GTEST_SKIP() << "the desktop's own dialog would show instead";
    const std::string folder = std::filesystem::temp_directory_path().string();
    auto ask = [&](const char* title) {
        // title is captured by value and folder by reference; folder outlives both futures, since
        // each is awaited within the test.
        return std::async(std::launch::async, [&, title] {
            char name[4096] = "";
            platform::OPENFILENAMEA dialog{};
            dialog.lStructSize = sizeof dialog;
            // The filter holds a description and a pattern, each NUL-ended; the literal's own
            // terminator ends the list.
            dialog.lpstrFilter = "Bitmap files\0*.BMP\0";
            dialog.lpstrFile = name;
            dialog.nMaxFile = sizeof name;
            dialog.lpstrInitialDir = folder.c_str();
            dialog.lpstrTitle = title;
            // The default extension is added to the typed name, so "kvx" becomes kvx.BMP in the
            // initial folder, as the check after the Enter expects.
            dialog.lpstrDefExt = "BMP";
            const bool chosen = platform::GetSaveFileNameA(&dialog);
            return chosen ? std::string(name) : std::string("<cancelled>");
        });
    };

    auto saved = ask("Korvex save probe");
    typeInto("Korvex save probe", {XK_k, XK_v, XK_x, XK_Return});
    ASSERT_EQ(saved.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(saved.get(), (std::filesystem::path(folder) / "kvx.BMP").string());

    auto cancelled = ask("Korvex cancel probe");
    // Escape makes GetSaveFileNameA return false, which the lambda reports as "<cancelled>".
    typeInto("Korvex cancel probe", {XK_Escape});
    ASSERT_EQ(cancelled.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(cancelled.get(), "<cancelled>");
}

// The built-in Print dialog opens on the server's default queue, listed before "PDF file": Down
// then Enter takes "PDF file" (whose Save dialog is scripted here), Escape cancels.
TEST(X11Dialogs, TheBuiltInPrintDialogChoosesADestinationOrCancels) {
    if (desktopDialogInstalled()) GTEST_SKIP() << "the desktop's own dialog would show instead";
    ASSERT_TRUE(std::getenv("CUPS_SERVER")) << "needs the private CUPS server of ./run test";
    const std::string pdf = std::filesystem::temp_directory_path() / "korvex-print-probe.pdf";
    auto ask = [] {
        return std::async(std::launch::async, [] {
            platform::PRINTDLGA dialog{};
            dialog.lStructSize = sizeof dialog;
            // When chosen, the destination comes back through the hDevNames block.
            const bool chosen = platform::PrintDlgA(&dialog);
            std::string device = "<cancelled>";
            // wDeviceOffset counts characters from the start of the DEVNAMES block to the device
            // name. If the lock gives null, device stays "<cancelled>".
            if (auto* names = static_cast<const char*>(platform::GlobalLock(dialog.hDevNames))) {
                device = names + reinterpret_cast<const platform::DEVNAMES*>(names)->wDeviceOffset;
                platform::GlobalUnlock(dialog.hDevNames);
            }
            // Both handles are freed whether or not a destination was chosen.
            platform::GlobalFree(dialog.hDevNames);
            platform::GlobalFree(dialog.hDevMode);
            return chosen ? device : std::string("<cancelled>");
        });
    };

    // This gives the answer for the Save dialog that "PDF file" opens, so only the Print window
    // needs typing into.
    platform::dialogs::scriptAnswer(pdf);
    auto chosen = ask();
    // Both asks use the title "Print"; the first is waited on before the second opens, so
    // findWindow meets one window at a time.
    typeInto("Print", {XK_Down, XK_Return});
    ASSERT_EQ(chosen.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(chosen.get(), "PDF file");

    auto cancelled = ask();
    typeInto("Print", {XK_Escape});
    ASSERT_EQ(cancelled.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(cancelled.get(), "<cancelled>");
}
