// What the picture decoders' fuzz targets share: the bytes go through the loader the way
// readimagefile hands a file to it (a movable block, a stream over it, OleLoadPicture), and a
// picture that comes out is rendered into a small page upright, mirrored and shifted past the
// page's edges. An input that does not open with the format's signature gets it put in front,
// so the fuzzer spends its time inside that one decoder. Every PNG in the bytes (a PNG file, or
// an icon's PNG frame) has its chunk lengths and CRCs repaired first, or nearly every mutation
// would stop at libpng's checksum test. Pictures are limited to 4 million pixels here, so that
// no single input takes long; the size arithmetic is the same.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "../support/png_chunks.h"
#include "platform/gdi/objects.h"
#include "platform/picture/picture.h"

inline void fuzzPicture(const std::uint8_t* data, std::size_t size,
                        std::initializer_list<std::uint8_t> signature) {
    using namespace platform;
    static const bool limited = [] {
        picture::setPixelLimit(std::uint64_t(1) << 22);
        return true;
    }();
    (void)limited;

    std::vector<std::uint8_t> bytes;
    if (size < signature.size() || std::memcmp(data, signature.begin(), signature.size()) != 0)
        bytes.assign(signature.begin(), signature.end());
    bytes.insert(bytes.end(), data, data + size);
    repairPngChunks(bytes);

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return;
    }
    IPicture* picture = nullptr;
    OleLoadPicture(stream, LONG(bytes.size()), FALSE, IID_IPicture,
                   reinterpret_cast<void**>(&picture));
    stream->Release();
    if (!picture) return;

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP page = CreateCompatibleBitmap(dc, 37, 23);
    HGDIOBJ previous = SelectObject(dc, page);
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    picture->Render(dc, 0, 0, 37, 23, 0, height, width, -height, nullptr);
    picture->Render(dc, 40, -5, -50, 30, width / 3, 0, -width, height, nullptr);
    SelectObject(dc, previous);
    DeleteObject(page);
    DeleteDC(dc);
    picture->Release();
}
