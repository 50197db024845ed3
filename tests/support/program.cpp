#include "program.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

using Clock = std::chrono::steady_clock;

namespace {

// Appends what the pipe has; false at its end or the deadline.
bool readSome(int fd, std::string& into, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, std::size_t(n));
    return true;
}

}  // namespace

Program::Program(const std::string& path, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment)
    : readyAt_(Clock::now()) {
    int out[2], err[2];
    if (pipe(out) != 0) return;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (const std::string& entry : environment) {
            const std::size_t equals = entry.find('=');
            if (equals == std::string::npos)
                unsetenv(entry.c_str());
            else
                setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
        }
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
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

bool Program::ready(std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const std::size_t line = output_.find("ready\n");
        if (line != std::string::npos) {
            output_.erase(0, line + 6);
            break;
        }
        if (!readSome(out_, output_, deadline)) return false;
    }
    readyAt_ = Clock::now();
    return true;
}

Ending Program::end(std::chrono::seconds limit) {
    Ending ending;
    const auto deadline = Clock::now() + limit;
    // Both pipes are read until the program closes them, so that a program writing much to
    // either never blocks on a full pipe.
    while (out_ >= 0 || err_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (left.count() <= 0 || poll(fds, 2, int(left.count())) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            int& fd = i == 0 ? out_ : err_;
            if (n > 0) {
                (i == 0 ? output_ : ending.errorOutput).append(buffer, std::size_t(n));
            } else {
                close(fd);
                fd = -1;
            }
        }
    }
    if (Clock::now() >= deadline) kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    ending.took = Clock::now() - readyAt_;
    ending.output = output_;
    if (WIFEXITED(status)) {
        ending.exited = true;
        ending.status = WEXITSTATUS(status);
    }
    return ending;
}

bool reportsAFault(const std::string& errorOutput) {
    for (const char* mark : {"Sanitizer", "runtime error", "terminate called", "Segmentation"})
        if (errorOutput.find(mark) != std::string::npos) return true;
    return false;
}
