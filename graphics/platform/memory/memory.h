// Movable global memory blocks and streams over them. A block is reached through a handle and
// its bytes through GlobalLock, which counts locks; GlobalUnlock undoes one. Blocks never move
// while locked: growing a locked block beyond the room it already has fails. Every byte a
// block gains, whether at allocation or when it grows, starts as zero. A freed handle is
// refused by every call (until a later block happens to receive the same handle value).
#pragma once

#include <cstddef>

#include "../kernel/kernel.h"

namespace platform {

using SIZE_T = std::size_t;
// Blocks are kernel objects, so a block travels wherever a plain HANDLE does.
using HGLOBAL = HANDLE;

constexpr UINT GMEM_FIXED = 0x0000;  // taken as movable: every block is reached by handle
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// The largest block: every size the layer's callers work out is a 32-bit quantity.
constexpr SIZE_T kLargestGlobalBlock = 0xFFFFFFFFu;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Null for a null, freed or empty block.
void* GlobalLock(HGLOBAL block);
// TRUE while the block stays locked; FALSE once it is unlocked (last error ERROR_SUCCESS) or
// when it was not locked (last error ERROR_INVALID_PARAMETER).
BOOL GlobalUnlock(HGLOBAL block);
// Resizes in place and returns the same handle, or null with the block unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// Null on success; the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);

}  // namespace platform
