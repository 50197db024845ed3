// The connection to the desktop's sound server (PulseAudio, or PipeWire's PulseAudio server)
// through libpulse. libpulse's threaded main loop runs every stream on a thread of its own, so
// sound never waits for the program's threads, nor they for it, except where a caller asks to
// wait. The connection is made on first use and made again once the server has gone; a server
// is never started (autospawn is off). An attempt that fails, or gets no answer within
// kAnswerLimit, is not repeated for kRetryPause, so without a server every call fails at once.
//
// The connection and its streams are only touched under the loop's lock: a program thread holds
// a SoundServer::Lock, and libpulse runs the callbacks with it held.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>

namespace platform {

class SoundServer {
public:
    static constexpr std::chrono::milliseconds kAnswerLimit{500};
    static constexpr std::chrono::milliseconds kRetryPause{1000};
    using Clock = std::chrono::steady_clock;

    // Starts the loop's thread; no connection yet. A server whose thread could not start is
    // never connected.
    SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    class Lock {
    public:
        explicit Lock(SoundServer& server);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    // With the lock held: whether the connection is up, and making it when it is not (waiting
    // at most kAnswerLimit for the server's answer).
    bool connected() const;
    bool connect();
    pa_context* context() const { return context_; }

    // With the lock held: waits until `done` holds or the deadline passes, letting go of the
    // lock meanwhile, and returns `done`'s last answer. Callbacks call wake() whenever what a
    // waiter may be waiting for has changed.
    template <class Done>
    bool waitUntil(Done done, Clock::time_point deadline);
    void wake();

private:
    class Timer;
    void disconnect();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    Clock::time_point retryAt_{};
};

// A time event on the loop that wakes the waiters at the deadline.
class SoundServer::Timer {
public:
    Timer(SoundServer& server, Clock::time_point deadline);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    bool expired() const { return expired_; }

private:
    SoundServer& server_;
    pa_time_event* event_ = nullptr;
    bool expired_ = false;
};

template <class Done>
bool SoundServer::waitUntil(Done done, Clock::time_point deadline) {
    if (done()) return true;
    Timer timer(*this, deadline);
    while (!done() && !timer.expired()) pa_threaded_mainloop_wait(loop_);
    return done();
}

}  // namespace platform
