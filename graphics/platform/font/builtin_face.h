// The face built into the library: the font file's bytes, for FreeType to open from memory.
#pragma once

#include <span>

namespace platform {

std::span<const unsigned char> builtinFace();

}  // namespace platform
