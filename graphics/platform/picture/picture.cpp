// The picture object and its loader: the stream's bytes are seen in place, the format is told
// by its first bytes, the matching decoder gives the pixels, and Render stretches them into a
// device context through StretchBlt, turning the HIMETRIC source rectangle into pixels.
#include "picture.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

#include "decoders.h"
#include "pixel_pages.h"

namespace platform {
namespace {

std::atomic<std::uint64_t> pixelLimit{std::uint64_t(1) << 27};

constexpr LONG kPixelsPerInch = 96;
constexpr LONG kHimetricPerInch = 2540;

std::int64_t himetric(std::int64_t pixels) {
    return (pixels * kHimetricPerInch + kPixelsPerInch / 2) / kPixelsPerInch;
}
// Only for sizes newPicture accepted, which fit.
LONG toHimetric(int pixels) {
    return LONG(himetric(pixels));
}

// A HIMETRIC coordinate of a picture `pixels` wide that is `himetric` wide, in pixels, rounded.
// The coordinate may be the sum of two LONGs; its product with the width needs more than 64
// bits when the pixel limit is raised far enough.
std::int64_t toPixels(std::int64_t value, int pixels, LONG himetric) {
    __extension__ using i128 = __int128;
    const i128 scaled = i128(value) * pixels;
    const i128 half = himetric / 2;
    return std::int64_t(scaled >= 0 ? (scaled + half) / himetric : -((-scaled + half) / himetric));
}

bool startsWith(std::span<const BYTE> bytes, std::span<const BYTE> prefix) {
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

using Decoder = std::unique_ptr<Bitmap> (*)(std::span<const BYTE>);

// The decoder whose format the bytes open with, or null.
Decoder decoderFor(std::span<const BYTE> bytes) {
    static constexpr BYTE bmp[] = {'B', 'M'};
    static constexpr BYTE gif[] = {'G', 'I', 'F', '8'};
    static constexpr BYTE jpeg[] = {0xFF, 0xD8};
    static constexpr BYTE icon[] = {0, 0, 1, 0};
    static constexpr BYTE cursor[] = {0, 0, 2, 0};
    if (startsWith(bytes, bmp)) return picture::decodeBmp;
    if (startsWith(bytes, gif)) return picture::decodeGif;
    if (startsWith(bytes, jpeg)) return picture::decodeJpeg;
    if (startsWith(bytes, picture::kPngSignature)) return picture::decodePng;
    if (startsWith(bytes, icon) || startsWith(bytes, cursor)) return picture::decodeIco;
    return nullptr;
}

}  // namespace

std::uint64_t picture::largestFile() {
    return 9 * pixelLimit.load() + (std::uint64_t(16) << 20);
}

bool picture::opensLikePicture(std::span<const BYTE> firstBytes) {
    return decoderFor(firstBytes) != nullptr;
}

std::uint64_t picture::setPixelLimit(std::uint64_t pixels) {
    return pixelLimit.exchange(pixels);
}

std::unique_ptr<Bitmap> picture::newPicture(std::int64_t width, std::int64_t height) {
    // Each side's size in HIMETRIC must fit a LONG: at most about 81 million pixels.
    if (width < 1 || height < 1 || himetric(width) > INT32_MAX || himetric(height) > INT32_MAX ||
        std::uint64_t(width) * std::uint64_t(height) > pixelLimit.load())
        return nullptr;
    return picture::mapPixels(int(width), int(height));
}

void picture::compositeOnBlack(Bitmap& pixels, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = pixels.row(y);
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint32_t p = row[x], alpha = p >> 24;
            const auto scale = [alpha](std::uint32_t channel) {
                return (channel * alpha + 127) / 255;
            };
            row[x] = scale(p >> 16 & 0xFF) << 16 | scale(p >> 8 & 0xFF) << 8 | scale(p & 0xFF);
        }
    }
}

IPicture::IPicture(std::unique_ptr<Bitmap> pixels)
    : pixels_(std::move(pixels)), touchedRows_(picture::touchedRows(*pixels_)) {}
IPicture::~IPicture() = default;

ULONG IPicture::AddRef() {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG IPicture::Release() {
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT IPicture::get_Width(OLE_XSIZE_HIMETRIC* width) {
    if (!width) return E_POINTER;
    *width = toHimetric(pixels_->width());
    return S_OK;
}

HRESULT IPicture::get_Height(OLE_YSIZE_HIMETRIC* height) {
    if (!height) return E_POINTER;
    *height = toHimetric(pixels_->height());
    return S_OK;
}

HRESULT IPicture::Render(HDC dc, LONG x, LONG y, LONG width, LONG height, OLE_XPOS_HIMETRIC sourceX,
                         OLE_YPOS_HIMETRIC sourceY, OLE_XSIZE_HIMETRIC sourceWidth,
                         OLE_YSIZE_HIMETRIC sourceHeight, const RECT*) {
    if (!dc) return E_INVALIDARG;
    const int w = pixels_->width(), h = pixels_->height();
    const LONG hmWidth = toHimetric(w), hmHeight = toHimetric(h);
    // HIMETRIC y runs up from the bottom edge; pixel rows run down from the top.
    const std::int64_t left = toPixels(sourceX, w, hmWidth);
    const std::int64_t right = toPixels(std::int64_t(sourceX) + sourceWidth, w, hmWidth);
    const std::int64_t top = h - toPixels(sourceY, h, hmHeight);
    const std::int64_t bottom = h - toPixels(std::int64_t(sourceY) + sourceHeight, h, hmHeight);

    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) return E_OUTOFMEMORY;
    const auto draw = [&](Bitmap& source, int firstRow) {
        HGDIOBJ previous = SelectObject(memory, &source);
        if (!previous) return false;
        const BOOL drawn =
            StretchBlt(dc, x, y, width, height, memory, int(left), int(top) - firstRow,
                       int(right - left), int(bottom - top), SRCCOPY);
        SelectObject(memory, previous);
        return drawn != FALSE;
    };
    bool drawn;
    if (touchedRows_.size() == 1 && touchedRows_[0] == std::pair(0, h)) {
        drawn = draw(*pixels_, 0);
    } else {
        // Rows the decoder never touched are black and have no memory; reading them would give
        // them some. The whole picture is drawn from one black row repeated (stride 0), which
        // blackens exactly the pixels it would cover, then each touched run is drawn over it
        // from a bitmap of just those rows, with the source moved up by as many rows: the
        // mapping is the same, and StretchBlt leaves the rows that fall outside the run alone.
        const std::unique_ptr<std::uint32_t, decltype(&std::free)> black(
            static_cast<std::uint32_t*>(std::calloc(std::size_t(w), 4)), &std::free);
        if (!black) {
            DeleteDC(memory);
            return E_OUTOFMEMORY;
        }
        Bitmap blank(w, h, black.get(), 0);
        drawn = draw(blank, 0);
        for (const auto& [first, end] : touchedRows_) {
            Bitmap run(w, end - first, pixels_->row(first), pixels_->stride());
            drawn = draw(run, first) && drawn;
        }
    }
    DeleteDC(memory);
    return drawn ? S_OK : E_FAIL;
}

HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL, REFIID iid, void** picture) {
    if (!picture) return E_POINTER;
    *picture = nullptr;
    if (!stream) return E_POINTER;
    if (!(iid == IID_IPicture)) return E_NOINTERFACE;
    try {
        const StreamBytes file(*stream, size > 0 ? SIZE_T(size) : 0);
        const Decoder decoder = decoderFor(file.bytes());
        std::unique_ptr<Bitmap> pixels = decoder ? decoder(file.bytes()) : nullptr;
        if (!pixels) return CTL_E_INVALIDPICTURE;
        *picture = new IPicture(std::move(pixels));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform
