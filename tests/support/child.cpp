#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {
bool inForkedChild = false;
}

// The leak check at a forked child's exit sees the threads the parent had at the fork as running
// but cannot stop or scan them, and reports what their thread-local storage holds as leaked. The
// check stays on in the test process itself, whose threads are all real.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() {
    return inForkedChild ? 1 : 0;
}

ChildResult runInChild(const std::function<void()>& body, int seconds) {
    ChildResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        inForkedChild = true;
        close(pipeFds[0]);
        dup2(pipeFds[1], STDERR_FILENO);
        body();
        std::exit(99);
    }
    close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, int(left.count())) <= 0) continue;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.errorOutput.append(buffer, std::size_t(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    }
    return result;
}
