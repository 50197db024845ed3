// Sine tones, generated a buffer at a time as the stream asks for them.
#include "tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

// Gives a peak of about 9830 out of 32767.
constexpr double kLoudness = 0.3 * 32767;  // well below full scale, as a system beep is
// 48000 / 500 = 96 frames.
constexpr double kRampFrames = ToneSource::kRate / 500.0;  // 2 ms

}  // namespace

ToneSource::ToneSource(unsigned frequency, std::optional<std::chrono::milliseconds> length)
    : length_(length) {
    // For example, 250 ms gives 250 * 48000 / 1000 = 12000 frames.
    if (length) frames_ = std::uint64_t(length->count()) * kRate / 1000;
    setFrequency(frequency);
}

void ToneSource::setFrequency(unsigned frequency) {
    // A frequency of 0, or of 24000 and above, gives step 0 and amplitude 0, so the output is
    // silence while the phase stays where it was.
    const bool playable = frequency > 0 && frequency < kRate / 2;
    step_ = playable ? double(frequency) / kRate : 0;
    amplitude_ = playable ? kLoudness : 0;
}

double ToneSource::gainAt(std::uint64_t frame) const {
    // The gain rises from 1/96 at frame 0 to 1 at frame 95. With a set length it falls again to
    // 1/96 at the last frame.
    double gain = std::min(1.0, double(frame + 1) / kRampFrames);
    if (frames_) gain = std::min(gain, double(*frames_ - frame) / kRampFrames);
    return gain;
}

std::size_t ToneSource::read(std::uint8_t* into, std::size_t bytes) {
    // Each mono 16-bit frame takes 2 bytes. For a set length, the count is capped at the frames
    // left, so a short or zero return ends the source.
    std::uint64_t count = bytes / 2;
    if (frames_) count = std::min(count, *frames_ - played_);
    for (std::uint64_t i = 0; i < count; ++i, ++played_) {
        const double value = amplitude_ * gainAt(played_) * std::sin(2 * std::numbers::pi * phase_);
        const auto sample = std::int16_t(std::lround(value));
        into[2 * i] = std::uint8_t(sample & 0xFF);
        into[2 * i + 1] = std::uint8_t((sample >> 8) & 0xFF);
        phase_ += step_;
        // Wrapping the phase keeps it within [0, 1), which holds its precision over an endless
        // tone.
        phase_ -= std::floor(phase_);
    }
    return std::size_t(count * 2);
}

}  // namespace platform
