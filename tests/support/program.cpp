/*
 * Starts a test program under fork, either with pipes for standard output and error or on a
 * pseudo-terminal that carries both. waitFor, ready and readOutput read the output into output_ as
 * it arrives; consumed_ marks how far earlier waits have matched. end drains both streams, reaps
 * the child and reports what came after consumed_. The destructor kills and reaps a program that
 * end never reaped.
 */
#include "program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {

// Negative once the deadline has passed.
int millisecondsUntil(Clock::time_point deadline) {
    return int(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// The child's side after the fork: its environment and program.
[[noreturn]] void execute(const std::string& path, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment) {
    // Entries apply in order, so a later entry for the same name wins.
    for (const std::string& entry : environment) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos)
            unsetenv(entry.c_str());
        else
            setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // 127 tells the parent that the program could not be run.
    _exit(127);
}

}  // namespace

Program::Program(const std::string& path, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, Input input)
    : terminal_(input == Input::Terminal), readyAt_(Clock::now()) {
    if (terminal_) {
        // The terminal's controlling side becomes out_ and carries output and error together; err_
        // stays -1.
        pid_ = forkpty(&out_, nullptr, nullptr, nullptr);
        if (pid_ == 0) execute(path, arguments, environment);
        return;
    }
    int out[2], err[2];
    if (pipe(out) != 0) return;
    // If the second pipe fails, the first is closed and pid_ stays -1.
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        execute(path, arguments, environment);
    }
    // Closing the parent's write ends lets reads see end-of-file once the child's copies close.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

Program::~Program() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

// Appends what the program wrote to its output; false at its end or the deadline.
bool Program::readOutput(Clock::time_point deadline) {
    const int left = millisecondsUntil(deadline);
    pollfd p{out_, POLLIN, 0};
    // False on timeout, poll failure, end-of-file, or once end() has closed out_.
    if (out_ < 0 || left <= 0 || poll(&p, 1, left) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, std::size_t(n));
    return true;
}

bool Program::waitFor(const std::string& text, std::string* before,
                      std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::size_t found;
    // The search starts at consumed_, so text matched before is not found again. With output
    // "ready\nA B\n" and consumed_ at 6, waitFor("B") gives "A " and sets consumed_ to 9.
    while ((found = output_.find(text, consumed_)) == std::string::npos) {
        if (!readOutput(deadline)) return false;
    }
    if (before) *before = output_.substr(consumed_, found - consumed_);
    consumed_ = found + text.size();
    return true;
}

bool Program::ready(std::chrono::milliseconds limit) {
    // A terminal turns the line's end into a carriage return and a newline.
    if (!waitFor(terminal_ ? "ready\r\n" : "ready\n", nullptr, limit)) return false;
    readyAt_ = Clock::now();
    return true;
}

void Program::type(const std::string& keys) {
    // Does nothing without a terminal; the write's result is discarded.
    if (terminal_) (void)!write(out_, keys.data(), keys.size());
}

bool Program::waitForSingleKeyMode(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    termios mode{};
    // Checks every 2 ms whether the program has switched its terminal out of canonical (line)
    // mode.
    while (terminal_ && tcgetattr(out_, &mode) == 0 && (mode.c_lflag & ICANON)) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return terminal_ && !(mode.c_lflag & ICANON);
}

Ending Program::end(std::chrono::milliseconds limit) {
    Ending ending;
    const auto deadline = Clock::now() + limit;
    // Both streams are read until the program closes them, so that a program writing much to
    // either never blocks on a full pipe. A terminal's end reads as an error (EIO).
    while (out_ >= 0 || err_ >= 0) {
        const int left = millisecondsUntil(deadline);
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        // Stops on timeout or a poll failure; poll ignores descriptors already set to -1.
        if (left <= 0 || poll(fds, 2, left) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            // A read of 0 or an error means that stream has ended, and it is closed.
            int& fd = i == 0 ? out_ : err_;
            if (n > 0) {
                (i == 0 ? output_ : ending.errorOutput).append(buffer, std::size_t(n));
            } else {
                close(fd);
                fd = -1;
            }
        }
    }
    // The program is killed only when the time ran out; waitpid then reaps it either way.
    if (Clock::now() >= deadline) kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the child reaped, so the destructor does not kill it again.
    reaped_ = true;
    ending.took = Clock::now() - readyAt_;
    ending.output = output_.substr(consumed_);
    // A program ended by a signal keeps exited false and status -1.
    if (WIFEXITED(status)) {
        ending.exited = true;
        ending.status = WEXITSTATUS(status);
    }
    return ending;
}

bool reportsAFault(const std::string& errorOutput) {
    // Any one of these substrings counts as a fault.
    for (const char* mark : {"Sanitizer", "runtime error", "terminate called", "Segmentation"})
        if (errorOutput.find(mark) != std::string::npos) return true;
    return false;
}
