// Windows that come and go without a display: what they held is given back, a window that cannot
// get a thread fails with the system's reason, and closing a window from another thread while
// the program waits for a key or draws touches nothing freed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "child.h"
#include "headless_windows.h"
#include "lifetime_counts.h"
#include "program.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kNoWindow =
    "Drawing operation was attempted when there was no current window.";

// Opens a window, draws shapes and text, writes the picture to a file and reads it back, and
// closes the window.
void openDrawAndClose(const std::string& picture) {
    ASSERT_GE(initwindow(320, 240, "soak"), 0);
    drawWriteAndReadBack(picture);
    closegraph();
}

}  // namespace

// Descriptors, threads and memory return to what they were once a window had closed;
// what stays is a few bytes per window number. Resident memory may grow by at most kMemoryBound
// over the whole run; each window that kept its pages or screen would add some 1.5 MB.
TEST(WindowLifetime, WindowsThatComeAndGoLeaveNothingBehind) {
    constexpr int kWindows = 300;
    constexpr long kMemoryBoundKb = 4096;
    const std::string picture =
        (std::filesystem::temp_directory_path() / "korvex_soak_unit.bmp").string();
    openDrawAndClose(picture);
    // What one window holds, so that the counts are seen to count it. A sanitizer's runtime may
    // start a thread of its own with the first window, so the counts are taken from here on.
    ASSERT_GE(initwindow(320, 240, "Korvex soak"), 0);
    const ProcessCounts open = countProcess();
    closegraph();
    // A window thread has signalled its end a moment before the system lets it go.
    ASSERT_TRUE(eventually([&] { return countProcess().threads < open.threads; }));
    const ProcessCounts first = countProcess();

    for (int window = 0; window < kWindows && !HasFatalFailure(); ++window)
        openDrawAndClose(picture);
    // A window thread has signalled its end a moment before the system lets it go.
    eventually([&] { return countProcess().threads == first.threads; });
    const ProcessCounts last = countProcess();
    std::filesystem::remove(picture);
    expectGivenBack(open, first, last, kWindows, kMemoryBoundKb);
}

// A window thread that cannot be started fails initwindow with the system's reason, at once. The
// child limits its address space and starts idle threads until no other fits.
TEST(WindowLifetime, AWindowWithoutAThreadFailsWithTheSystemsReason) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve address space, so RLIMIT_AS cannot work";
    const ChildResult child = runInChild([] {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (64 << 20);
        setrlimit(RLIMIT_AS, &limit);
        try {
            for (;;) std::thread([] { pause(); }).detach();
        } catch (const std::system_error&) {
        }
        std::exit(initwindow(80, 60, "no thread") == -1 ? 3 : 4);
    });
    EXPECT_TRUE(child.exited) << child.errorOutput;
    EXPECT_EQ(child.status, 3) << child.errorOutput;
    EXPECT_NE(child.errorOutput.find(std::strerror(EAGAIN)), std::string::npos)
        << child.errorOutput;
}

// closegraph on a second thread while the program's thread waits in getch or kbhit for a scripted
// key, or draws in a loop: the program's thread reports that there is no current window (status 1)
// and nothing freed is touched, which the sanitizer builds would report. Several delays, so that
// the close lands at different points of the drawing calls.
TEST(WindowLifetime, ClosingFromAnotherThreadEndsTheWaitOrTheDrawingCleanly) {
    struct Case {
        const char* name;
        std::function<void()> programThread;
    };
    const Case cases[] = {
        {"waiting in getch", [] { getch(); }},
        {"drawing in a loop",
         [] {
             for (int i = 0;; ++i) {
                 setcolor(i % 16);
                 line(0, i % 60, 79, 59 - i % 60);
                 bar(i % 70, 0, i % 70 + 10, 10);
                 outtextxy(0, 30, "x");
                 putpixel(i % 80, i % 60, getpixel(1, 1));
                 swapbuffers();
             }
         }},
    };
    for (const Case& c : cases) {
        for (int delayMs : {0, 1, 5, 20}) {
            SCOPED_TRACE(std::string(c.name) + ", closed after " + std::to_string(delayMs) + " ms");
            const ChildResult child = runInChild([&] {
                const int window = initwindow(80, 60, "closed elsewhere");
                std::thread closer([window, delayMs] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                    closegraph(window);
                });
                closer.detach();
                c.programThread();
            });
            EXPECT_TRUE(child.exited) << child.errorOutput;
            EXPECT_EQ(child.status, 1) << child.errorOutput;
            EXPECT_NE(child.errorOutput.find(kNoWindow), std::string::npos) << child.errorOutput;
            EXPECT_FALSE(reportsAFault(child.errorOutput)) << child.errorOutput;
        }
    }
}
