// Movable global memory. Handles are checked against the set of live blocks before anything
// looks inside them, so a freed or foreign handle fails instead of reaching freed memory. One
// lock guards that set and every block's size, room and lock count; the calls are short.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "../kernel/objects.h"
#include "block.h"

namespace platform {
namespace {

struct Registry {
    std::mutex lock;
    std::unordered_set<const KernelObject*> live;
};

// Never destroyed: blocks may be freed by static clean-up that runs after ours would.
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

}  // namespace

class GlobalBlock final : public KernelObject {
public:
    // CloseHandle may end a block too; its handle must not stay live after that.
    ~GlobalBlock() override {
        {
            std::lock_guard guard(registry().lock);
            registry().live.erase(this);
        }
        std::free(data);
    }
    std::byte* data = nullptr;
    SIZE_T size = 0;
    SIZE_T room = 0;  // bytes allocated; size <= room
    unsigned locks = 0;
};

namespace {

// The live block behind a handle; the registry lock must be held.
GlobalBlock* liveBlock(HGLOBAL handle) {
    if (!handle || !registry().live.count(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<GlobalBlock*>(handle);
}

// Makes the block `bytes` long, moving it only when `mayMove`; new bytes are zero.
bool resize(GlobalBlock& block, SIZE_T bytes, bool mayMove) {
    if (!block.data && bytes > 0) {
        // A new block: calloc's fresh pages are zero untouched, so a block that a file is then
        // read into costs its size once, not twice.
        block.data = static_cast<std::byte*>(std::calloc(bytes, 1));
        if (!block.data) return false;
        block.room = block.size = bytes;
        return true;
    }
    if (bytes > block.room) {
        if (!mayMove) return false;
        void* grown = std::realloc(block.data, bytes);
        if (!grown) return false;
        block.data = static_cast<std::byte*>(grown);
        block.room = bytes;
    }
    if (bytes > block.size) std::memset(block.data + block.size, 0, bytes - block.size);
    block.size = bytes;
    return true;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
    auto* block = new GlobalBlock;
    if (bytes > kLargestGlobalBlock || !resize(*block, bytes, true)) {
        block->release();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard guard(registry().lock);
    registry().live.insert(block);
    return block;
}

void* GlobalLock(HGLOBAL handle) {
    std::lock_guard guard(registry().lock);
    GlobalBlock* block = liveBlock(handle);
    if (!block || block->size == 0) return nullptr;
    ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    std::lock_guard guard(registry().lock);
    GlobalBlock* block = liveBlock(handle);
    if (!block) return FALSE;
    if (block->locks == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (--block->locks > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT) {
    std::lock_guard guard(registry().lock);
    GlobalBlock* block = liveBlock(handle);
    if (!block) return nullptr;
    if (bytes > kLargestGlobalBlock || !resize(*block, bytes, block->locks == 0)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return handle;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    {
        std::lock_guard guard(registry().lock);
        if (!liveBlock(handle)) return handle;
        registry().live.erase(handle);
    }
    handle->release();
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
    std::lock_guard guard(registry().lock);
    GlobalBlock* block = liveBlock(handle);
    return block ? block->size : 0;
}

GlobalBlock* retainBlock(HGLOBAL handle) {
    std::lock_guard guard(registry().lock);
    GlobalBlock* block = liveBlock(handle);
    if (block) block->addRef();
    return block;
}

void releaseBlock(GlobalBlock* block) {
    block->release();
}

std::span<const std::byte> pinBlock(GlobalBlock& block) {
    std::lock_guard guard(registry().lock);
    ++block.locks;
    return {block.data, block.size};
}

void unpinBlock(GlobalBlock& block) {
    std::lock_guard guard(registry().lock);
    --block.locks;
}

SIZE_T readBlock(GlobalBlock& block, SIZE_T offset, void* out, SIZE_T count) {
    std::lock_guard guard(registry().lock);
    if (count == 0 || offset >= block.size) return 0;
    const SIZE_T n = count < block.size - offset ? count : block.size - offset;
    std::memcpy(out, block.data + offset, n);
    return n;
}

}  // namespace platform
