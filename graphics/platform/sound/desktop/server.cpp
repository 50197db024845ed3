// The connection to the sound server, on libpulse's asynchronous interface and threaded loop.
#include "server.h"

#include <errno.h>

#include <algorithm>

namespace platform {
namespace {

// A deadline already past gives 0 rather than a negative count, which would wrap in the unsigned
// pa_usec_t; for example, 3 ms ago becomes 0, so the timer fires at once.
pa_usec_t microsecondsUntil(SoundServer::Clock::time_point deadline) {
    const auto left = deadline - SoundServer::Clock::now();
    return pa_usec_t(std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::microseconds>(left).count()));
}

// The name the server shows for this program, as mixers list it.
const char* programName() {
    // Falls back to a fixed name when the short invocation name is null or empty.
    return program_invocation_short_name && *program_invocation_short_name
               ? program_invocation_short_name
               : "Korvex program";
}

}  // namespace

// On any failure loop_ stays null, so each Lock takes no lock and connect() fails.
SoundServer::SoundServer() {
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop) return;
    if (pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        return;
    }
    loop_ = loop;
}

SoundServer::Lock::Lock(SoundServer& server) : loop_(server.loop_) {
    if (loop_) pa_threaded_mainloop_lock(loop_);
}

SoundServer::Lock::~Lock() {
    if (loop_) pa_threaded_mainloop_unlock(loop_);
}

bool SoundServer::connected() const {
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

// Calling disconnect() first drops a context that has failed or is still connecting. retryAt_ is
// set before the attempt, so a failure at any step below holds off the next try for kRetryPause.
bool SoundServer::connect() {
    if (connected()) return true;
    disconnect();
    const Clock::time_point now = Clock::now();
    if (!loop_ || now < retryAt_) return false;
    retryAt_ = now + kRetryPause;

    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), programName());
    if (!context_) return false;
    // Each change of the context's state wakes the waiter below, so it sees READY or a failure
    // without waiting out the deadline.
    pa_context_set_state_callback(
        context_, [](pa_context*, void* server) { static_cast<SoundServer*>(server)->wake(); },
        this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        disconnect();
        return false;
    }
    waitUntil(
        [this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        now + kAnswerLimit);
    if (!connected()) {
        disconnect();
        return false;
    }
    // Cleared so that, if this connection later goes, the next connect() tries again at once.
    retryAt_ = {};
    return true;
}

void SoundServer::disconnect() {
    if (!context_) return;
    // The callback is removed first, so the disconnect below cannot run it.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void SoundServer::wake() {
    // The 0 means the loop thread signals without waiting for the waiter to take the signal.
    pa_threaded_mainloop_signal(loop_, 0);
}

// A time event needs a context. The deadline is turned into libpulse's clock by adding the
// microseconds left to pa_rtclock_now().
SoundServer::Timer::Timer(SoundServer& server, Clock::time_point deadline) : server_(server) {
    if (server.context_)
        event_ = pa_context_rttime_new(
            server.context_, pa_rtclock_now() + microsecondsUntil(deadline),
            [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* timer) {
                // This runs on the loop's thread with the lock held: it marks the timer expired,
                // then wakes waitUntil's loop.
                auto* self = static_cast<Timer*>(timer);
                self->expired_ = true;
                self->server_.wake();
            },
            this);
    // Without a timer nothing would end the wait: it ends at once.
    expired_ = event_ == nullptr;
}

SoundServer::Timer::~Timer() {
    // Freeing the event means its callback can no longer reach this Timer once it is gone.
    if (event_) pa_threaded_mainloop_get_api(server_.loop_)->time_free(event_);
}

}  // namespace platform
