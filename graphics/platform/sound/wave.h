// WAV files: the RIFF container with a "fmt " chunk and a "data" chunk, read from a file or from
// a whole file's image in memory. Accepted: integer PCM of 8, 16, 24 or 32 bits and 32-bit
// float, plain or in the extensible header, 1 to 8 channels, 1 to 384000 frames a second. The
// reader trusts no size in the file: chunks are walked within the bytes that are there, a data
// chunk longer than the file is cut to the frames present, and everything else that does not fit
// (a truncated header, an unknown format) is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "samples.h"

namespace platform {

// Where a WAV image's samples are: `size` bytes (whole frames) from `offset`.
struct WaveLayout {
    SampleLayout samples;
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The layout of the WAV image in bytes[0, size); none when it is not one this reader plays.
std::optional<WaveLayout> parseWave(const std::uint8_t* bytes, std::size_t size);

// A WAV file's bytes with the layout found in them.
struct WaveSound {
    std::vector<std::uint8_t> bytes;
    WaveLayout layout;
};

// The largest WAV file or image taken, so that a stray name cannot make the reader take all
// memory.
constexpr std::size_t kLargestWave = std::size_t(1) << 30;

// Reads and parses a WAV file; none when it cannot be read whole or is refused.
std::optional<WaveSound> readWaveFile(const char* path);
// Parses a WAV image in memory, whose length its RIFF header gives (the image must hold that
// many bytes); the bytes are copied. None when refused.
std::optional<WaveSound> readWaveImage(const void* image);

}  // namespace platform
