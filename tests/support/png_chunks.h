// Makes every PNG inside some bytes (a fuzz input, a test's patched file) pass libpng's checks
// of its chunk framing: each chunk after a PNG signature gets a length that fits in what is left
// and the CRC of its type and data, so changed chunks reach the decoder.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

inline std::uint32_t pngCrc(const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline void putBigEndian(std::uint8_t* out, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) out[k] = std::uint8_t(value >> (24 - 8 * k));
}

// Repairs the chunks from `at` (just past a signature) to the end of the bytes or the IEND chunk.
inline void repairChunksFrom(std::vector<std::uint8_t>& bytes, std::size_t at) {
    while (at + 12 <= bytes.size()) {
        std::uint8_t* chunk = bytes.data() + at;
        std::uint32_t length = std::uint32_t(chunk[0]) << 24 | std::uint32_t(chunk[1]) << 16 |
                               std::uint32_t(chunk[2]) << 8 | chunk[3];
        if (length > bytes.size() - at - 12) {
            length = std::uint32_t(bytes.size() - at - 12);
            putBigEndian(chunk, length);
        }
        putBigEndian(chunk + 8 + length, pngCrc(chunk + 4, 4 + std::size_t(length)));
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) return;
        at += 12 + std::size_t(length);
    }
}

inline void repairPngChunks(std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (std::size_t at = 0; at + sizeof signature <= bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, signature, sizeof signature) == 0)
            repairChunksFrom(bytes, at + sizeof signature);
    }
}
