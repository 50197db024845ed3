// A read-only stream over a movable memory block, the way a picture loader takes its input. The
// stream keeps the block's bytes alive for as long as it lives; made with delete-on-release, it
// also frees the block's handle when its last reference goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "memory.h"

namespace platform {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr bool SUCCEEDED(HRESULT result) {
    return result >= 0;
}
constexpr bool FAILED(HRESULT result) {
    return result < 0;
}

class GlobalBlock;

class IStream {
public:
    ULONG AddRef();
    // The stream is gone once this returns 0.
    ULONG Release();
    // Copies up to `count` bytes from the current position onward: S_OK when all of them came,
    // S_FALSE when the block ended first. *read (optional) receives how many came.
    HRESULT Read(void* buffer, ULONG count, ULONG* read);

private:
    friend HRESULT CreateStreamOnHGlobal(HGLOBAL, BOOL, IStream**);
    friend class StreamBytes;
    IStream(HGLOBAL handle, GlobalBlock* block, bool deleteOnRelease)
        : handle_(handle), block_(block), deleteOnRelease_(deleteOnRelease) {}
    ~IStream();
    IStream(const IStream&) = delete;
    IStream& operator=(const IStream&) = delete;

    HGLOBAL handle_;
    GlobalBlock* block_;
    bool deleteOnRelease_;
    SIZE_T position_ = 0;
    std::atomic<ULONG> references_{1};
};

// The stream's next `count` bytes (all that are left when count is 0) seen in place, for a
// reader that would otherwise copy them whole; the stream's position moves past them. The block
// cannot move or grow while this lives, and the stream must outlive it.
class StreamBytes {
public:
    StreamBytes(IStream& stream, SIZE_T count);
    ~StreamBytes();
    StreamBytes(const StreamBytes&) = delete;
    StreamBytes& operator=(const StreamBytes&) = delete;
    std::span<const BYTE> bytes() const { return bytes_; }

private:
    GlobalBlock* block_;
    std::span<const BYTE> bytes_;
};

// A stream over the whole of an existing block, positioned at its start, with one reference.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream);

}  // namespace platform
