// Fuzzes the WAV reader: the input is a file's bytes, parsed as PlaySound parses a file, and
// read as an image in memory as SND_MEMORY reads one. A layout that comes back must lie inside
// the input and hold whole frames of a format the player takes; every byte of the samples is
// read, so that a layout reaching past the input shows up as a read outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/sound/wave.h"

namespace {

// How long an image's RIFF header says it is.
std::uint64_t claimedLength(const std::uint8_t* bytes) {
    std::uint64_t size = 0;
    for (int i = 7; i >= 4; --i) size = size << 8 | bytes[i];
    return 8 + size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so that the address checker sees any read past it.
    const auto bytes = std::make_unique<std::uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);

    // An image in memory is read as far as its header says, which its owner must make sure it
    // holds: only inputs that do are tried.
    if (size >= 12 && claimedLength(bytes.get()) <= size) platform::readWaveImage(bytes.get());

    const auto wave = platform::parseWave(bytes.get(), size);
    if (!wave) return 0;
    const platform::SampleLayout& samples = wave->samples;
    if (samples.channels < 1 || samples.channels > 8 || samples.rate < 1 || samples.rate > 384000 ||
        wave->size % samples.frameBytes() != 0 || wave->offset > size ||
        wave->size > size - wave->offset)
        std::abort();
    volatile std::uint8_t touched = 0;
    for (std::size_t i = 0; i < wave->size; ++i) touched = bytes[wave->offset + i];
    return 0;
}
