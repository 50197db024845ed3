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

// A private X server for one test, started on a display number of its own choosing.
class PrivateXServer {
public:
    PrivateXServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~PrivateXServer() { kill(); }

    const std::string& display() const { return display_; }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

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

}  // namespace
