// Streams over movable memory blocks: sequential reads from a position that only moves forward.
#include "stream.h"

#include <algorithm>
#include <new>

#include "block.h"

namespace platform {

HRESULT CreateStreamOnHGlobal(HGLOBAL handle, BOOL deleteOnRelease, IStream** stream) {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    GlobalBlock* block = retainBlock(handle);
    if (!block) return E_INVALIDARG;
    *stream = new (std::nothrow) IStream(handle, block, deleteOnRelease != FALSE);
    if (!*stream) {
        releaseBlock(block);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

IStream::~IStream() {
    // The handle may have been freed already; GlobalFree then refuses it harmlessly, and the
    // reference held here keeps its value from being reused until then.
    if (deleteOnRelease_) GlobalFree(handle_);
    releaseBlock(block_);
}

ULONG IStream::AddRef() {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG IStream::Release() {
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT IStream::Read(void* buffer, ULONG count, ULONG* read) {
    if (read) *read = 0;
    if (!buffer && count > 0) return E_POINTER;
    const SIZE_T n = readBlock(*block_, position_, buffer, count);
    position_ += n;
    if (read) *read = ULONG(n);
    return n == count ? S_OK : S_FALSE;
}

StreamBytes::StreamBytes(IStream& stream, SIZE_T count) : block_(stream.block_) {
    const std::span<const std::byte> all = pinBlock(*block_);
    const SIZE_T at = std::min(stream.position_, all.size());
    const SIZE_T n = count > 0 ? std::min(count, all.size() - at) : all.size() - at;
    bytes_ = {reinterpret_cast<const BYTE*>(all.data()) + at, n};
    stream.position_ = at + n;
}

StreamBytes::~StreamBytes() {
    unpinBlock(*block_);
}

}  // namespace platform
