// Reading WAV files. Every offset is checked against the bytes present before it is read, in
// 64-bit arithmetic so that no 32-bit size from the file can wrap it.
#include "wave.h"

#include <algorithm>
#include <cstring>

#include "../kernel/kernel.h"
#include "../memory/little_endian.h"

namespace platform {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The extensible header names its format by a GUID whose first two bytes are the plain format
// tag and whose other fourteen are always these.
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr unsigned kMostChannels = 8;
constexpr unsigned kHighestRate = 384000;

std::uint32_t field(const std::uint8_t* at, int bytes) {
    return readLittleEndian(at, bytes);
}

// Compared a byte at a time, stopping at the first difference: an image in memory of unknown
// length is read no further than it matches.
bool isTag(const std::uint8_t* at, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i)
        if (at[i] != std::uint8_t(tag[i])) return false;
    return true;
}

std::optional<SampleFormat> sampleFormat(unsigned tag, unsigned bits) {
    if (tag == kFormatFloat)
        return bits == 32 ? std::optional(SampleFormat::Float32) : std::nullopt;
    if (tag != kFormatPcm) return std::nullopt;
    switch (bits) {
        case 8:
            return SampleFormat::U8;
        case 16:
            return SampleFormat::S16;
        case 24:
            return SampleFormat::S24;
        case 32:
            return SampleFormat::S32;
        default:
            return std::nullopt;
    }
}

// The "fmt " chunk's body, `size` bytes.
std::optional<SampleLayout> parseFormat(const std::uint8_t* body, std::uint64_t size) {
    if (size < 16) return std::nullopt;
    unsigned tag = field(body, 2);
    const unsigned channels = field(body + 2, 2);
    const std::uint32_t rate = field(body + 4, 4);
    const unsigned blockAlign = field(body + 12, 2);
    const unsigned bits = field(body + 14, 2);
    if (tag == kFormatExtensible) {
        // cbSize (22 here), valid bits, channel mask, then the sub-format GUID at 24.
        if (size < 40 || field(body + 16, 2) < 22 ||
            std::memcmp(body + 26, kSubFormatTail, sizeof kSubFormatTail) != 0)
            return std::nullopt;
        tag = field(body + 24, 2);
    }
    const std::optional<SampleFormat> format = sampleFormat(tag, bits);
    if (!format || channels < 1 || channels > kMostChannels || rate < 1 || rate > kHighestRate)
        return std::nullopt;
    const SampleLayout layout{*format, channels, rate};
    if (blockAlign != layout.frameBytes()) return std::nullopt;
    return layout;
}

}  // namespace

std::optional<WaveLayout> parseWave(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes || size < 12 || !isTag(bytes, "RIFF") || !isTag(bytes + 8, "WAVE"))
        return std::nullopt;
    // The RIFF size bounds the chunks when the file holds that much; writers that stream leave it
    // 0 or too large, and then the file's end does.
    const std::uint64_t riffEnd = 8 + std::uint64_t(field(bytes + 4, 4));
    const std::uint64_t end = riffEnd >= 12 && riffEnd < size ? riffEnd : size;

    std::optional<SampleLayout> samples;
    std::optional<WaveLayout> data;
    for (std::uint64_t at = 12; at + 8 <= end && !(samples && data);) {
        const std::uint8_t* header = bytes + at;
        const std::uint64_t bodySize = field(header + 4, 4);
        const std::uint64_t body = at + 8;
        const std::uint64_t present = std::min(bodySize, end - body);
        if (isTag(header, "fmt ") && !samples) {
            if (present < bodySize) return std::nullopt;
            samples = parseFormat(bytes + body, bodySize);
            if (!samples) return std::nullopt;
        } else if (isTag(header, "data") && !data) {
            // A recording cut short keeps the frames it holds.
            data = WaveLayout{{}, std::size_t(body), std::size_t(present)};
        }
        at = body + bodySize + (bodySize & 1);  // chunks are padded to even lengths
    }
    if (!samples || !data) return std::nullopt;
    data->samples = *samples;
    data->size -= data->size % samples->frameBytes();
    return data;
}

std::optional<WaveSound> readWaveFile(const char* path) {
    if (!path) return std::nullopt;
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const DWORD size = GetFileSize(file, nullptr);
    std::optional<WaveSound> sound;
    if (size != INVALID_FILE_SIZE && size >= 12 && size <= kLargestWave) {
        sound.emplace();
        sound->bytes.resize(size);
        DWORD arrived = 0;
        if (!ReadFile(file, sound->bytes.data(), size, &arrived, nullptr) || arrived != size)
            sound.reset();
    }
    CloseHandle(file);
    if (!sound) return std::nullopt;
    const std::optional<WaveLayout> layout = parseWave(sound->bytes.data(), sound->bytes.size());
    if (!layout) return std::nullopt;
    sound->layout = *layout;
    return sound;
}

std::optional<WaveSound> readWaveImage(const void* image) {
    if (!image) return std::nullopt;
    const auto* header = static_cast<const std::uint8_t*>(image);
    if (!isTag(header, "RIFF") || !isTag(header + 8, "WAVE")) return std::nullopt;
    const std::uint64_t size = 8 + std::uint64_t(field(header + 4, 4));
    if (size < 12 || size > kLargestWave) return std::nullopt;
    WaveSound sound;
    sound.bytes.assign(header, header + size);
    const std::optional<WaveLayout> layout = parseWave(sound.bytes.data(), sound.bytes.size());
    if (!layout) return std::nullopt;
    sound.layout = *layout;
    return sound;
}

}  // namespace platform
