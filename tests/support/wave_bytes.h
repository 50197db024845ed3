// WAV files made in memory for the sound tests: a format chunk for a given layout and a data
// chunk, or any chunks laid out by hand, each claiming whatever size a test wants it to.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace wave_test {

using Bytes = std::vector<std::uint8_t>;

inline void putLittleEndian(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

inline Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The first `count` bytes, or those from `from` on.
inline Bytes head(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(count));
}
inline Bytes tail(const Bytes& bytes, std::size_t from) {
    return Bytes(bytes.begin() + std::ptrdiff_t(from), bytes.end());
}

inline Bytes text(const std::string& characters) {
    return Bytes(characters.begin(), characters.end());
}

// A chunk: its id, the size its header claims (the body's own unless given), the body, and a
// pad byte after an odd body.
inline Bytes chunk(const char* id, const Bytes& body, std::optional<std::uint32_t> claimed = {}) {
    Bytes out = text(std::string(id, 4));
    putLittleEndian(out, claimed.value_or(std::uint32_t(body.size())), 4);
    out = out + body;
    if (body.size() % 2) out.push_back(0);
    return out;
}

// "RIFF", the size it claims (what follows it unless given), "WAVE" and the chunks.
inline Bytes riff(const Bytes& chunks, std::optional<std::uint32_t> claimed = {}) {
    Bytes out = text("RIFF");
    putLittleEndian(out, claimed.value_or(std::uint32_t(4 + chunks.size())), 4);
    return out + text("WAVE") + chunks;
}

struct Format {
    std::uint16_t tag = 1;  // 1 integer PCM, 3 float
    std::uint16_t channels = 2;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    bool extensible = false;  // the tag goes into the extensible header's sub-format GUID
    std::optional<std::uint16_t> blockAlign = std::nullopt;  // channels * bits / 8 unless given
};

inline Bytes formatBody(const Format& format) {
    const std::uint16_t align = format.blockAlign.value_or(format.channels * format.bits / 8);
    Bytes out;
    putLittleEndian(out, format.extensible ? 0xFFFE : format.tag, 2);
    putLittleEndian(out, format.channels, 2);
    putLittleEndian(out, format.rate, 4);
    putLittleEndian(out, std::uint64_t(format.rate) * align, 4);
    putLittleEndian(out, align, 2);
    putLittleEndian(out, format.bits, 2);
    if (format.extensible) {
        putLittleEndian(out, 22, 2);           // the extension's size
        putLittleEndian(out, format.bits, 2);  // valid bits
        putLittleEndian(out, 0, 4);            // channel mask
        putLittleEndian(out, format.tag, 2);   // the sub-format GUID: the tag, then
        out = out + Bytes{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,  // the standard tail
                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    }
    return out;
}

// A whole WAV file: the format chunk and the data chunk.
inline Bytes waveFile(const Format& format, const Bytes& data) {
    return riff(chunk("fmt ", formatBody(format)) + chunk("data", data));
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace wave_test
