// Pictures decoded from image files, drawn stretched into device contexts. OleLoadPicture reads a
// BMP, GIF (its first frame), JPEG, PNG or icon file from a stream; any other format, metafiles
// included, is refused. Transparent pixels are composited on black when the picture is decoded,
// so a picture always draws as an opaque rectangle. Sizes are in HIMETRIC units (0.01 mm) at
// 96 pixels to the inch. A picture is used by one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "../gdi/gdi.h"
#include "../memory/stream.h"

namespace platform {

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using REFIID = const IID&;

inline constexpr IID IID_IPicture = {
    0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

// The bytes do not hold a picture this layer decodes.
constexpr HRESULT CTL_E_INVALIDPICTURE = HRESULT(0x800A01E1u);

class IPicture {
public:
    ULONG AddRef();
    // The picture is gone once this returns 0.
    ULONG Release();
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* width);
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* height);
    // Draws the source rectangle (HIMETRIC, measured up from the picture's bottom edge: y at the
    // height and a negative source height draw it upright) onto the destination rectangle
    // (logical units of the context), stretched to fill it; opposite signs mirror. `bounds`
    // is for metafiles and unused.
    HRESULT Render(HDC dc, LONG x, LONG y, LONG width, LONG height, OLE_XPOS_HIMETRIC sourceX,
                   OLE_YPOS_HIMETRIC sourceY, OLE_XSIZE_HIMETRIC sourceWidth,
                   OLE_YSIZE_HIMETRIC sourceHeight, const RECT* bounds);

private:
    friend HRESULT OleLoadPicture(IStream*, LONG, BOOL, REFIID, void**);
    explicit IPicture(std::unique_ptr<Bitmap> pixels);
    ~IPicture();
    IPicture(const IPicture&) = delete;
    IPicture& operator=(const IPicture&) = delete;

    std::unique_ptr<Bitmap> pixels_;
    // The rows [first, end) its decoder touched; the others are black and take no memory.
    std::vector<std::pair<int, int>> touchedRows_;
    std::atomic<ULONG> references_{1};
};

// Reads `size` bytes from the stream (the rest of it when size is 0 or less) and decodes them.
// *picture receives an IPicture with one reference, or null: E_NOINTERFACE for an interface
// other than IID_IPicture, CTL_E_INVALIDPICTURE for bytes it cannot decode.
HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL runMode, REFIID iid, void** picture);

namespace picture {
// The largest picture decoded, in pixels (2^27 unless changed); larger ones are refused.
// Returns the previous limit.
std::uint64_t setPixelLimit(std::uint64_t pixels);

// The largest file that may hold a picture within the pixel limit: 9 bytes a pixel (a 16-bit
// RGBA PNG stored without compression takes 8, plus its framing) and 16 MiB for everything else
// a file carries. A larger file is no picture worth reading.
std::uint64_t largestFile();

// How many first bytes of a file tell whether it may be a picture.
constexpr std::size_t kSignatureBytes = 8;
// Whether the file's first bytes (kSignatureBytes of them, fewer for a shorter file) open like
// one of the formats OleLoadPicture decodes; a file that does not is no picture, whatever follows.
bool opensLikePicture(std::span<const BYTE> firstBytes);
}  // namespace picture

}  // namespace platform
