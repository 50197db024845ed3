// Pixel rows copied at memory speed, shared by the bitmap-bits and block-transfer calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../types.h"

namespace platform {

// `count` pixels from bytes anywhere in memory, each stored with its unused top byte cleared.
void copyPixelsMasked(std::uint32_t* to, const BYTE* from, std::size_t count);

}  // namespace platform
