// Recording the private server's null sink through libpulse's simple interface, on a thread of
// its own that reads 10 ms at a time.
#include "recording.h"

#include <pulse/error.h>

#include <chrono>
#include <cstdlib>

namespace sound_test {
namespace {

constexpr std::size_t kPieceFrames = kRate / 100;

const char* monitorName() {
    return std::getenv("KORVEX_SOUND_MONITOR");
}

}  // namespace

std::string whyNoServer() {
    if (!std::getenv("PULSE_SERVER") || !monitorName())
        return "these tests need the private sound server that ./run test starts "
               "(tests/sound/private_pulse.sh): PULSE_SERVER and KORVEX_SOUND_MONITOR are not set";
    return {};
}

Recorder::Recorder() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
    pa_buffer_attr buffer{};
    buffer.maxlength = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(kPieceFrames * 4);
    int error = 0;
    stream_ = pa_simple_new(nullptr, "korvex sound tests", PA_STREAM_RECORD, monitorName(),
                            "recording", &spec, nullptr, &buffer, &error);
    if (!stream_) {
        error_ = std::string("cannot record from the sound server: ") + pa_strerror(error);
        return;
    }
    thread_ = std::thread([this] { run(); });
    while (!started_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Recorder::~Recorder() {
    if (thread_.joinable()) stop(0);
}

void Recorder::run() {
    std::vector<std::int16_t> piece(kPieceFrames * 2);
    while (!stopping_.load()) {
        int error = 0;
        if (pa_simple_read(stream_, piece.data(), piece.size() * 2, &error) < 0) break;
        {
            const std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), piece.begin(), piece.end());
        }
        started_.store(true);
    }
    started_.store(true);
}

Recording Recorder::stop(int milliseconds) {
    Recording recording;
    if (!stream_) return recording;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    stopping_.store(true);
    thread_.join();
    pa_simple_free(stream_);
    stream_ = nullptr;
    const std::lock_guard lock(mutex_);
    recording.samples = std::move(samples_);
    return recording;
}

std::vector<Span> soundingSpans(const Recording& recording) {
    constexpr std::size_t kGap = kRate / 100;
    std::vector<Span> spans;
    bool inSpan = false;
    Span span;
    for (std::size_t frame = 0; frame < recording.frames(); ++frame) {
        if (recording.silent(frame)) {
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
    for (std::size_t frame = span.begin + 1; frame < span.end; ++frame)
        if ((recording.left(frame - 1) < 0) != (recording.left(frame) < 0)) ++crossings;
    return span.frames() ? crossings / 2.0 / (span.frames() / double(kRate)) : 0;
}

}  // namespace sound_test
