// Tones: a sine of a given frequency, for Beep (a set length) and for the PC speaker's sound
// (endless, its frequency changed while it plays). 16-bit mono samples at 48000 frames a
// second; the first and last 2 ms rise from and fall to silence so that the tone starts and ends
// without a click. A frequency at or above half the rate cannot be played and is silent.
#pragma once

#include "samples.h"

namespace platform {

class ToneSource : public SampleSource {
public:
    static constexpr unsigned kRate = 48000;

    // Endless when no length is given.
    ToneSource(unsigned frequency, std::optional<std::chrono::milliseconds> length);

    // Takes effect from the next frame on, continuing the wave where it is (no jump).
    void setFrequency(unsigned frequency);

    SampleLayout layout() const override { return {SampleFormat::S16, 1, kRate}; }
    std::size_t read(std::uint8_t* into, std::size_t bytes) override;
    std::optional<std::chrono::milliseconds> length() const override { return length_; }

private:
    double gainAt(std::uint64_t frame) const;

    std::optional<std::chrono::milliseconds> length_;
    std::optional<std::uint64_t> frames_;  // of the whole tone
    std::uint64_t played_ = 0;             // frames so far
    double phase_ = 0;                     // in turns, 0 <= phase < 1
    double step_ = 0;                      // turns per frame
    double amplitude_ = 0;
};

}  // namespace platform
