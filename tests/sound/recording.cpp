// Recording the private server's null sink with parec, whose output a thread of the tests
// reads as it comes.
#include "recording.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace sound_test {
namespace {

const char* monitorName() {
    return std::getenv("KORVEX_SOUND_MONITOR");
}

}  // namespace

std::string whyNoServer() {
    // Only the two variables' presence is checked; nothing tries to reach the server here.
    if (!std::getenv("PULSE_SERVER") || !monitorName())
        return "these tests need the private sound server that ./run test starts "
               "(tests/sound/private_pulse.sh): PULSE_SERVER and KORVEX_SOUND_MONITOR are not set";
    return {};
}

Recorder::Recorder() {
    int pipeFds[2];
    // On this failure recorder_ stays -1, so stop() returns an empty recording and the destructor
    // kills nothing.
    if (!monitorName() || pipe(pipeFds) != 0) {
        error_ = "no monitor to record from, or no pipe";
        return;
    }
    const std::string device = std::string("--device=") + monitorName();
    recorder_ = fork();
    // In the child, parec's standard output becomes the pipe's write end, and both original ends
    // are closed so that standard output is the only writer; if exec fails, _exit(127) ends it
    // without running the parent's destructors.
    if (recorder_ == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execlp("parec", "parec", device.c_str(), "--raw", "--format=s16le", "--rate=44100",
               "--channels=2", "--latency-msec=10", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its write end, or read() in run() would never see end of file once
    // parec ends.
    close(pipeFds[1]);
    output_ = pipeFds[0];
    if (recorder_ < 0) {
        error_ = "cannot start parec";
        return;
    }
    thread_ = std::thread([this] { run(); });
    while (!started_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (ended_.load()) error_ = "parec recorded nothing: is the monitor there?";
}

Recorder::~Recorder() {
    if (recorder_ > 0) stop(0);
    if (output_ >= 0) close(output_);
}

// Reads until parec ends; a sample split between two reads is kept whole.
void Recorder::run() {
    std::vector<char> buffer(4096);
    std::string pending;
    for (;;) {
        const ssize_t got = read(output_, buffer.data(), buffer.size());
        if (got <= 0) break;
        pending.append(buffer.data(), std::size_t(got));
        // Only whole stereo frames of 4 bytes are converted: a 4095-byte read gives 4092, and the
        // remaining 3 bytes wait for the next read.
        const std::size_t whole = pending.size() / 4 * 4;
        {
            const std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < whole; i += 2)
                samples_.push_back(
                    std::int16_t(std::uint8_t(pending[i]) | std::uint8_t(pending[i + 1]) << 8));
        }
        pending.erase(0, whole);
        started_.store(true);
    }
    // ended_ is stored before started_, so the constructor, on seeing started_, also sees ended_
    // when parec ended.
    ended_.store(true);
    started_.store(true);
}

Recording Recorder::stop(int milliseconds) {
    Recording recording;
    if (recorder_ <= 0) return recording;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    // Once parec ends, its output closes, the reader thread's read() returns 0, and the join can
    // finish.
    kill(recorder_, SIGTERM);
    waitpid(recorder_, nullptr, 0);
    recorder_ = -1;
    thread_.join();
    const std::lock_guard lock(mutex_);
    recording.samples = std::move(samples_);
    return recording;
}

std::vector<Span> soundingSpans(const Recording& recording) {
    // kGap is 441 frames, 10 ms at 44100 Hz.
    constexpr std::size_t kGap = kRate / 100;
    std::vector<Span> spans;
    bool inSpan = false;
    Span span;
    for (std::size_t frame = 0; frame < recording.frames(); ++frame) {
        if (recording.silent(frame)) {
            // frame - span.end counts the silent frames since the last sound: if the last sound
            // ends at frame 1000, the span closes at frame 1441. Shorter silences stay inside the
            // span when sound resumes.
            if (inSpan && frame - span.end >= kGap) {
                spans.push_back(span);
                inSpan = false;
            }
            continue;
        }
        if (!inSpan) span.begin = frame;
        inSpan = true;
        span.end = frame + 1;
    }
    if (inSpan) spans.push_back(span);
    return spans;
}

std::optional<std::size_t> firstSound(const Recording& recording) {
    for (std::size_t frame = 0; frame < recording.frames(); ++frame)
        if (!recording.silent(frame)) return frame;
    return std::nullopt;
}

double frequency(const Recording& recording, Span span) {
    int crossings = 0;
    // Each period crosses zero twice: 4410 frames (0.1 s) of a 440 Hz tone give about 88 sign
    // changes, and 88 / 2 / 0.1 = 440 Hz. A zero sample counts as non-negative.
    for (std::size_t frame = span.begin + 1; frame < span.end; ++frame)
        if ((recording.left(frame - 1) < 0) != (recording.left(frame) < 0)) ++crossings;
    // An empty span gives 0 instead of dividing by zero.
    return span.frames() ? crossings / 2.0 / (span.frames() / double(kRate)) : 0;
}

}  // namespace sound_test
