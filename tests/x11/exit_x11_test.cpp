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
#include <cstdlib>
#include <string>
#include <thread>

#include "x11probe.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Ending {
    bool exited = false;  // through exit, not a signal or our time limit
    int status = -1;
    std::string errorOutput;
    Clock::duration took{};  // from the program saying it was ready to its end
};

// The exit-paths program run with one scenario, its standard output and error read through pipes.
class Program {
public:
    explicit Program(const std::string& scenario, const std::string& display = "") {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
            execl(EXIT_PATHS_PATH, EXIT_PATHS_PATH, scenario.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Program() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }

    // Waits for the program's "ready" line, which it prints once its windows are open.
    bool ready(std::chrono::seconds limit = 20s) {
        std::string seen;
        const auto deadline = Clock::now() + limit;
        while (seen.find("ready\n") == std::string::npos) {
            if (!readSome(out_, seen, deadline)) return false;
        }
        readyAt_ = Clock::now();
        return true;
    }

    // Waits for the program to end, killing it after `limit`.
    Ending end(std::chrono::seconds limit = 20s) {
        Ending ending;
        const auto deadline = Clock::now() + limit;
        while (readSome(err_, ending.errorOutput, deadline)) {
        }
        if (Clock::now() >= deadline) kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        ending.took = Clock::now() - readyAt_;
        if (WIFEXITED(status)) {
            ending.exited = true;
            ending.status = WEXITSTATUS(status);
        }
        return ending;
    }

private:
    // Appends what the pipe has; false at its end or the deadline.
    static bool readSome(int fd, std::string& into, Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        into.append(buffer, std::size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool reaped_ = false;
    Clock::time_point readyAt_ = Clock::now();
};

// What a sanitizer or a crash in the clean-up would have written.
bool reportsAFault(const std::string& errorOutput) {
    for (const char* mark : {"Sanitizer", "runtime error", "terminate called", "Segmentation"})
        if (errorOutput.find(mark) != std::string::npos) return true;
    return false;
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
            Program program(c.scenario);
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
            Program program(scenario);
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

TEST(ExitPaths, LosingTheXServerEndsTheProgramWithStatusZeroAndSaysWhy) {
    PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Program program("drawing", server.display());
    ASSERT_TRUE(program.ready());
    std::this_thread::sleep_for(200ms);
    server.kill();
    const Ending ending = program.end();
    EXPECT_TRUE(ending.exited) << ending.errorOutput;
    EXPECT_EQ(ending.status, 0) << ending.errorOutput;
    EXPECT_NE(ending.errorOutput.find("the X server connection was lost"), std::string::npos)
        << ending.errorOutput;
    EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
}

}  // namespace
