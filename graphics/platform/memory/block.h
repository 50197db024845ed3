// What streams need from the blocks behind HGLOBAL: a reference that keeps a block's bytes alive
// after its handle is freed, and reads under the blocks' own lock. Internal to the memory folder.
#pragma once

#include <cstddef>
#include <span>

#include "memory.h"

namespace platform {

class GlobalBlock;

// A reference to the live block behind `handle`, or null when it is not one.
GlobalBlock* retainBlock(HGLOBAL handle);
void releaseBlock(GlobalBlock* block);
// Copies up to `count` bytes starting at `offset`; returns how many there were.
SIZE_T readBlock(GlobalBlock& block, SIZE_T offset, void* out, SIZE_T count);
// The block's bytes in place, locked as GlobalLock locks them (it cannot move or grow) until
// unpinBlock.
std::span<const std::byte> pinBlock(GlobalBlock& block);
void unpinBlock(GlobalBlock& block);

}  // namespace platform
