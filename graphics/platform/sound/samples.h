// The vocabulary of the sound layer: how samples are laid out (the PCM formats WAV files hold)
// and the interface of anything that produces them for a stream, a file's samples or a tone.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// Integer samples are signed except 8-bit ones, which are unsigned (128 is silence); every
// format is little-endian, as WAV files store it.
enum class SampleFormat { U8, S16, S24, S32, Float32 };

struct SampleLayout {
    SampleFormat format = SampleFormat::S16;
    unsigned channels = 1;
    unsigned rate = 44100;  // frames a second

    unsigned bytesPerSample() const {
        switch (format) {
            case SampleFormat::U8:
                return 1;
            case SampleFormat::S16:
                return 2;
            case SampleFormat::S24:
                return 3;
            default:
                return 4;
        }
    }
    unsigned frameBytes() const { return bytesPerSample() * channels; }
    friend bool operator==(const SampleLayout&, const SampleLayout&) = default;
};

// Samples handed to a stream in the order they play. A source is used by one thread at a time
// (the sound server's thread, under its lock).
class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual SampleLayout layout() const = 0;
    // Writes up to `bytes` bytes of whole frames into `into` and returns how many it wrote; fewer
    // than asked (0 included) means the source has ended.
    virtual std::size_t read(std::uint8_t* into, std::size_t bytes) = 0;
    // How long the whole source plays; none for one that never ends.
    virtual std::optional<std::chrono::milliseconds> length() const = 0;
};

}  // namespace platform
