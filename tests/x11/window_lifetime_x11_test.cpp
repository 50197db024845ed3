// Windows that come and go on a real X server: descriptors, threads, X connections, shared-memory
// segments and memory are given back; a window that finds no descriptor left fails with the
// system's reason; and a program can close its only window and open another on a server that
// resets when its last client leaves.
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it

#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "child.h"
#include "headless_windows.h"
#include "lifetime_counts.h"
#include "platform/user/user.h"
#include "private_x_server.h"
#include "program.h"
#include "x11probe.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kBoxCaption = "Korvex soak box";

// Opens a window, draws shapes and text, writes the picture to a file and reads it back, and
// closes the window; with `box`, a message box is opened and closed while the window is up.
void openDrawAndClose(X11Probe& probe, const std::string& picture, bool box) {
    ASSERT_GE(initwindow(320, 240, "Korvex soak"), 0);
    drawWriteAndReadBack(picture);
    if (box) {
        auto shown = std::async(std::launch::async, [] {
            return platform::MessageBoxA(nullptr, "Between windows.", kBoxCaption, platform::MB_OK);
        });
        const unsigned long window = probe.findWindow(kBoxCaption);
        EXPECT_NE(window, 0u);
        if (window) probe.requestClose(window);
        EXPECT_EQ(shown.wait_for(5s), std::future_status::ready);
    }
    closegraph();
}

}  // namespace

// Descriptors, threads, X connections (the process's sockets) and shared-memory segments return
// to what they were once a window had closed, which includes the one connection the
// library keeps for the process's life. Resident memory may grow by at most kMemoryBound over
// the whole run; each window that kept its pages would add some 1.5 MB.
TEST(X11WindowLifetime, WindowsThatComeAndGoLeaveNothingBehind) {
    constexpr int kWindows = 200;
    constexpr int kBoxEvery = 20;
    constexpr long kMemoryBoundKb = 8192;
    X11Probe probe;
    const std::string picture =
        (std::filesystem::temp_directory_path() / "korvex_soak_x11.bmp").string();
    openDrawAndClose(probe, picture, true);
    // What one window holds, so that the counts are seen to count it. A sanitizer's runtime may
    // start a thread of its own with the first window, so the counts are taken from here on.
    ASSERT_GE(initwindow(320, 240, "Korvex soak"), 0);
    const ProcessCounts open = countProcess();
    closegraph();
    // A window thread has signalled its end a moment before the system lets it go.
    ASSERT_TRUE(eventually([&] { return countProcess().threads < open.threads; }));
    const ProcessCounts first = countProcess();
    EXPECT_GT(open.sockets, first.sockets);

    for (int window = 0; window < kWindows && !HasFatalFailure(); ++window)
        openDrawAndClose(probe, picture, window % kBoxEvery == 0);
    // A window thread has signalled its end a moment before the system lets it go.
    eventually([&] { return countProcess().threads == first.threads; });
    const ProcessCounts last = countProcess();
    std::filesystem::remove(picture);
    expectGivenBack(open, first, last, kWindows, kMemoryBoundKb);
}

// With the descriptors used up but a few, initwindow fails with the system's reason, or opens the
// window when a connection and its wake-up descriptor fit. In a child, whose descriptor limit is
// lowered and then filled. The error box may find a descriptor again once the failed window's
// connection has closed; the test closes it as a user would.
TEST(X11WindowLifetime, AWindowWithoutDescriptorsFailsWithTheSystemsReason) {
    if (kSanitized)
        GTEST_SKIP()
            << "the sanitizers' runtimes need descriptors of their own to check and report";
    initwindow(40, 30, "Korvex before the limit");  // the connection kept for the process is open
    closegraph();
    const struct {
        int spare;  // descriptors left free
        bool opens;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("descriptors left: " + std::to_string(c.spare));
        std::atomic<bool> ended{false};
        // The probe connects before the child is forked: a fork while another thread is inside
        // XOpenDisplay copies Xlib's connection lock held, and the child's own connect waits on
        // it for ever.
        X11Probe probe;
        auto boxCloser = std::async(std::launch::async, [&] {
            while (!ended.load()) {
                if (const unsigned long box = probe.findWindow("Error", 100)) {
                    probe.requestClose(box);
                    return true;
                }
            }
            return false;
        });
        const ChildResult child = runInChild([&] {
            const int open = countProcess().descriptors;
            const rlimit limit{rlim_t(open + 16), rlim_t(open + 16)};
            setrlimit(RLIMIT_NOFILE, &limit);
            int last = -1;
            for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) last = fd;
            for (int k = 0; k < c.spare; ++k) close(last - k);
            const int number = initwindow(80, 60, "Korvex few descriptors");
            std::exit(number >= 0 ? 3 : 4);
        });
        ended = true;
        boxCloser.wait();
        EXPECT_TRUE(child.exited) << child.errorOutput;
        EXPECT_EQ(child.status, c.opens ? 3 : 4) << child.errorOutput;
        if (!c.opens) {
            EXPECT_NE(child.errorOutput.find("Too many open files"), std::string::npos)
                << child.errorOutput;
        }
    }
}

// A program that closes its only window and opens another shows the second one's picture, and
// ends at a key, on servers that act when their last client leaves: Xvfb without -noreset resets
// as a bare X session does, and with -terminate it ends.
TEST(X11WindowLifetime, ClosingTheOnlyWindowAndOpeningAnotherWorksOnAServerThatResetsOrEnds) {
    for (const char* option : {"", "-terminate"}) {
        SCOPED_TRACE(std::string("Xvfb ") + option);
        PrivateXServer server(*option ? std::vector<std::string>{option}
                                      : std::vector<std::string>{});
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        // The program waits a moment between the windows, as a server's reset takes one.
        Program program(LIFETIME_REOPEN_PATH, {"100"}, {"DISPLAY=" + server.display()});
        ASSERT_TRUE(program.ready()) << program.end().errorOutput;

        const std::string shared = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        setenv("DISPLAY", server.display().c_str(), 1);
        {
            X11Probe probe;
            const unsigned long window = probe.findWindow("Korvex reopened window");
            EXPECT_NE(window, 0u);
            EXPECT_TRUE(window && probe.waitForPixel(window, 100, 75, 0x800000));
            EXPECT_TRUE(window && probe.waitForPixel(window, 5, 5, 0x000000));
            EXPECT_TRUE(window && probe.waitForFocus(window));
            probe.tap(XK_space);
        }
        setenv("DISPLAY", shared.c_str(), 1);

        const Ending ending = program.end();
        EXPECT_TRUE(ending.exited) << ending.errorOutput;
        EXPECT_EQ(ending.status, 0) << ending.errorOutput;
        EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
    }
}
