// Little-endian fields in byte buffers, as the image headers and file formats lay them out.
#pragma once

#include <cstdint>

namespace platform {

// The `bytes`-byte (at most 4) little-endian number at `at`.
inline std::uint32_t readLittleEndian(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

// Stores the low `bytes` bytes (at most 4) of `value` at `at`, least significant first.
inline void writeLittleEndian(unsigned char* at, int bytes, std::uint32_t value) {
    for (int i = 0; i < bytes; ++i) at[i] = std::uint8_t(value >> (8 * i));
}

}  // namespace platform
