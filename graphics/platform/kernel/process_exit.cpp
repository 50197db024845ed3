// Ending the process from any thread. ExitProcess first holds every other thread still, then runs
// the normal exit (stream flushing, atexit handlers, static destructors). Without the hold, a
// window thread ending the process would destroy the program's globals while the program's own
// thread is still drawing with them. A watchdog ends the process outright should the clean-up
// wait on a lock that a held thread owns.
#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "kernel.h"

namespace platform {
namespace {

// Set once the process has begun to end, by ExitProcess or by a return from main.
std::atomic<bool> ending{false};
// How many threads the hold signal has stopped.
std::atomic<int> held{0};

[[noreturn]] void waitToBeEnded() {
    for (;;) pause();
}

void holdThisThread(int) {
    held.fetch_add(1);
    waitToBeEnded();
}

int holdSignal() {
    return SIGRTMIN + 6;  // one of the real-time signals no library here uses
}

pid_t threadNumber() {
    return pid_t(syscall(SYS_gettid));
}

// Sends the hold signal to each thread of the process but this one and `spared`; the set of
// threads asked so far is kept, as threads may start while the first pass runs.
int holdThreads(pid_t spared, std::set<pid_t>& asked) {
    int sent = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    const pid_t self = threadNumber();
    while (const dirent* entry = readdir(tasks)) {
        const pid_t tid = pid_t(std::atoi(entry->d_name));
        if (tid <= 0 || tid == self || tid == spared || asked.count(tid)) continue;
        asked.insert(tid);
        if (syscall(SYS_tgkill, getpid(), tid, holdSignal()) == 0) ++sent;
    }
    closedir(tasks);
    return sent;
}

// Starts the watchdog and returns its thread number (0 when it could not start; the clean-up is
// then skipped rather than risk waiting forever).
pid_t startWatchdog(int code) {
    static std::atomic<pid_t> watchdog{0};
    try {
        std::thread([code] {
            watchdog.store(threadNumber());
            watchdog.notify_one();
            std::this_thread::sleep_for(std::chrono::seconds(5));
            _exit(code);
        }).detach();
    } catch (const std::system_error&) {
        std::fflush(nullptr);
        _exit(code);
    }
    watchdog.wait(0);
    return watchdog.load();
}

}  // namespace

void watchForProcessExit() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit([] { ending.store(true); }); });
}

void acceptProcessExitHold() {
    sigset_t hold;
    sigemptyset(&hold);
    sigaddset(&hold, holdSignal());
    pthread_sigmask(SIG_UNBLOCK, &hold, nullptr);
}

void ExitProcess(UINT exitCode) {
    // A second thread ending the process, or one that tries while main's return is already
    // ending it, waits for that exit: two exits at once would run the clean-up twice.
    if (ending.exchange(true)) waitToBeEnded();
    const int code = int(exitCode);
    const pid_t watchdog = startWatchdog(code);

    struct sigaction action {};
    action.sa_handler = holdThisThread;
    sigfillset(&action.sa_mask);
    sigaction(holdSignal(), &action, nullptr);
    std::set<pid_t> asked;
    int sent = 0;
    for (int pass = 0; pass < 3; ++pass) sent += holdThreads(watchdog, asked);
    // A thread that has the signal blocked never answers; wait for the others, briefly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (held.load() < sent && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::exit(code);
}

}  // namespace platform
