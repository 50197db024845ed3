// How a program ends while its windows are busy: returning from main, the user closing a window
// that ends the program, and the X server going away. Each case runs tests/programs/exit_paths.cpp
// as a process of its own, so its real exit and static clean-up run, watched by the build's
// sanitizers, and its status and standard error are what a user would see.
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "private_x_server.h"
#include "program.h"
#include "x11probe.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The exit-paths program with one scenario, on the test's display or the one given.
Program exitPaths(const std::string& scenario, const std::string& display = "") {
    std::vector<std::string> environment;
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    return Program(EXIT_PATHS_PATH, {scenario}, environment);
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

TEST(ExitPaths, ReturningFromMainWithBusyWindowsEndsAtOnceWithItsOwnStatus) {
    const struct {
        const char* scenario;
        int status;
    } cases[] = {{"return-while-painting", 7}, {"return-while-waiting", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        for (int round = 0; round < 3; ++round) {  // the race with the window threads varies
            Program program(exitPaths(c.scenario));
            ASSERT_TRUE(program.ready());
            const Ending ending = program.end();
            EXPECT_TRUE(ending.exited) << ending.errorOutput;
            EXPECT_EQ(ending.status, c.status) << ending.errorOutput;
            EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
            // The program draws or sleeps for a fraction of a second; the rest is its exit.
            EXPECT_LT(seconds(ending.took), 3.0);
        }
    }
}

TEST(ExitPaths, ClosingTheWindowEndsTheProgramWithStatusZeroWhateverItIsDoing) {
    for (const char* scenario : {"drawing", "waiting"}) {
        SCOPED_TRACE(scenario);
        for (int round = 0; round < 3; ++round) {
            Program program(exitPaths(scenario));
            ASSERT_TRUE(program.ready());
            X11Probe probe;
            const unsigned long window = probe.findWindow(std::string("Korvex exit ") + scenario);
            ASSERT_NE(window, 0u);
            std::this_thread::sleep_for(100ms * round);
            probe.requestClose(window);
            const Ending ending = program.end();
            EXPECT_TRUE(ending.exited) << ending.errorOutput;
            EXPECT_EQ(ending.status, 0) << ending.errorOutput;
            EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
        }
    }
}

// A display number that no server uses and none is starting on (neither its socket nor its lock
// file is there), well above the numbers -displayfd hands out.
int unusedDisplayNumber() {
    for (int number = 400 + getpid() % 400;; ++number) {
        const std::string n = std::to_string(number);
        if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0)
            return number;
    }
}

constexpr const char* kNoWindow =
    "Drawing operation was attempted when there was no current window.";

// Losing the server is an error: status 1, as for every error that ends a program.
TEST(ExitPaths, LosingTheXServerEndsTheProgramWithStatusOneAndSaysWhy) {
    PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Program program(exitPaths("drawing", server.display()));
    ASSERT_TRUE(program.ready());
    std::this_thread::sleep_for(200ms);
    server.kill();
    const Ending ending = program.end();
    EXPECT_TRUE(ending.exited) << ending.errorOutput;
    EXPECT_EQ(ending.status, 1) << ending.errorOutput;
    EXPECT_NE(ending.errorOutput.find("the X server connection was lost"), std::string::npos)
        << ending.errorOutput;
    EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
}

// A window that cannot be opened fails initwindow with the reason on standard error, and the
// program's next drawing call ends it with status 1. Without a DISPLAY that is told at once; a
// display where no server listens is named with the system's reason, after about a second of
// trying again.
TEST(ExitPaths, AWindowThatCannotBeOpenedSaysWhyAndTheProgramEndsWithStatusOne) {
    const std::string nowhere = ":" + std::to_string(unusedDisplayNumber());
    const struct {
        const char* what;
        std::string display;
        std::string reason;
        // Seconds from the start to the end of the program. Trying again takes 0.9 s by itself,
        // so a case told at once stays under that even in a sanitizer build's slow start.
        double longest;
    } cases[] = {
        {"no DISPLAY", "DISPLAY", "Cannot open the X display: DISPLAY is not set.", 0.85},
        {"an empty DISPLAY", "DISPLAY=", "Cannot open the X display: DISPLAY is not set.", 0.85},
        {"no server at the display", "DISPLAY=" + nowhere,
         "Cannot open the X display " + nowhere + ": Connection refused.", 1.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Program program(EXIT_PATHS_PATH, {"open"}, {c.display, "KORVEX_HEADLESS"});
        const Ending ending = program.end();
        EXPECT_TRUE(ending.exited) << ending.errorOutput;
        EXPECT_EQ(ending.status, 1) << ending.errorOutput;
        EXPECT_NE(ending.errorOutput.find(c.reason), std::string::npos) << ending.errorOutput;
        EXPECT_NE(ending.errorOutput.find(kNoWindow), std::string::npos) << ending.errorOutput;
        EXPECT_EQ(ending.output, "opening\n");
        EXPECT_LT(seconds(ending.took), c.longest);
        EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
    }
}

// A server that is not yet there when the program starts to open its window, but comes up a
// few hundred milliseconds later (as a loaded server refuses a connection for a moment), is
// reached: the program tries again for about a second. Xvfb takes some 300 ms from its start
// to serve, so the program's first attempts find nothing.
TEST(ExitPaths, AServerThatComesUpWhileTheWindowOpensIsReached) {
    const int number = unusedDisplayNumber();
    Program program(EXIT_PATHS_PATH, {"open"},
                    {"DISPLAY=:" + std::to_string(number), "KORVEX_HEADLESS"});
    ASSERT_TRUE(program.waitFor("opening\n"));
    PrivateXServer server(number);
    EXPECT_TRUE(program.ready(5s));
    const Ending ending = program.end();
    EXPECT_TRUE(ending.exited) << ending.errorOutput;
    EXPECT_EQ(ending.status, 0) << ending.errorOutput;
    EXPECT_EQ(ending.errorOutput.find("Cannot open"), std::string::npos) << ending.errorOutput;
}

}  // namespace
