// What the private sound server's null sink plays, recorded from its monitor source
// (KORVEX_SOUND_MONITOR) as 16-bit stereo at 44100 frames a second, the sink's own format, so
// that a 16-bit stereo sound at that rate arrives bit for bit. The recording is made by parec, a
// process of its own, so that the tests' process holds no libpulse connection but the library's.
// And what the tests measure in a recording: where the sound is and its pitch.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sound_test {

constexpr unsigned kRate = 44100;

// Interleaved stereo frames.
struct Recording {
    std::vector<std::int16_t> samples;
    std::size_t frames() const { return samples.size() / 2; }
    std::int16_t left(std::size_t frame) const { return samples[2 * frame]; }
    std::int16_t right(std::size_t frame) const { return samples[2 * frame + 1]; }
    bool silent(std::size_t frame) const { return left(frame) == 0 && right(frame) == 0; }
};

// Why the tests cannot record, or empty when the private server is there to record from.
std::string whyNoServer();

// Records from construction (once the first samples have come) until stop().
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool recording() const { return error_.empty(); }
    std::string error() const { return error_; }
    // Records `milliseconds` more, then stops and returns everything recorded.
    Recording stop(int milliseconds = 150);

private:
    void run();

    pid_t recorder_ = -1;
    int output_ = -1;  // parec's standard output
    std::string error_;
    std::thread thread_;
    std::atomic<bool> started_{false};  // the first samples came, or parec ended
    std::atomic<bool> ended_{false};
    std::mutex mutex_;
    std::vector<std::int16_t> samples_;
};

// A stretch of frames, [begin, end).
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t frames() const { return end - begin; }
    double milliseconds() const { return frames() * 1000.0 / kRate; }
};

// The stretches of sound, apart from silences of 10 ms or longer.
std::vector<Span> soundingSpans(const Recording& recording);
// The first frame that is not silent.
std::optional<std::size_t> firstSound(const Recording& recording);
// The left channel's frequency over the span, from its zero crossings.
double frequency(const Recording& recording, Span span);

}  // namespace sound_test
