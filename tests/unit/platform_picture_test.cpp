// The picture loader: every format decodes a reference picture made here (PNG, JPEG and GIF
// through their libraries' encoders, BMP and icon files laid out by hand), Render stretches it
// upright into a rectangle, transparency lands on black, the pixel limit holds for every
// format, and broken files (cut at every length, every byte flipped) are refused or decoded in
// part without reading outside their bytes.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/picture/picture.h"
#include "raster_page.h"

// After the layer's headers: jpeglib.h defines TRUE and FALSE as macros.
#include <jpeglib.h>

using namespace platform;

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kWidth = 4, kHeight = 3;
constexpr std::uint32_t kReference[kHeight][kWidth] = {
    {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00},
    {0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x808080},
    {0x800000, 0x008000, 0x000080, 0x000000},
};

void putLittle(Bytes& out, std::uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) out.push_back(BYTE(value >> (8 * b)));
}

// --- Fixtures -------------------------------------------------------------------------------

// `scale` × `scale` blocks per reference pixel; the top byte of each pixel is its opacity.
Bytes encodePng(const std::vector<std::uint32_t>& argb, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), 0, nullptr);
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, argb.data(), 0, nullptr));
    out.resize(size);
    return out;
}

std::vector<std::uint32_t> opaqueReference() {
    std::vector<std::uint32_t> pixels;
    for (const auto& row : kReference)
        for (std::uint32_t p : row) pixels.push_back(0xFF000000u | p);
    return pixels;
}

enum class JpegKind { Colour, Progressive, Grey, Cmyk };

// Each reference pixel as a 16 × 16 block, without chroma subsampling, so the block centres
// keep their colours.
Bytes encodeJpeg(JpegKind kind) {
    constexpr int kBlock = 16;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth * kBlock;
    info.image_height = kHeight * kBlock;
    info.input_components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Cmyk ? 4 : 3;
    info.in_color_space = kind == JpegKind::Grey   ? JCS_GRAYSCALE
                          : kind == JpegKind::Cmyk ? JCS_CMYK
                                                   : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(info.image_width) * std::size_t(info.input_components));
    for (int y = 0; y < int(info.image_height); ++y) {
        for (int x = 0; x < int(info.image_width); ++x) {
            const std::uint32_t p = kReference[y / kBlock][x / kBlock];
            const JSAMPLE r = JSAMPLE(p >> 16), g = JSAMPLE(p >> 8), b = JSAMPLE(p);
            JSAMPLE* out = &row[std::size_t(x) * std::size_t(info.input_components)];
            if (kind == JpegKind::Grey) {
                out[0] = g;
            } else if (kind == JpegKind::Cmyk) {
                // Adobe's inverted CMYK with full black: the colour lies in C, M and Y.
                out[0] = r;
                out[1] = g;
                out[2] = b;
                out[3] = 255;
            } else {
                out[0] = r;
                out[1] = g;
                out[2] = b;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

int appendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

struct GifFrame {
    int left = 0, top = 0, width = kWidth, height = kHeight;
    bool interlaced = false;
    int transparent = -1;
    std::vector<GifPixelType> indices;  // rows top-down
};

// A 16-colour palette: the reference colours, then black.
Bytes encodeGif(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames) {
    GifColorType colours[16] = {};
    for (int k = 0; k < kWidth * kHeight; ++k) {
        const std::uint32_t p = kReference[k / kWidth][k % kWidth];
        colours[k] = {GifByteType(p >> 16), GifByteType(p >> 8), GifByteType(p)};
    }
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(16, colours);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
    GifFreeMapObject(map);
    for (const GifFrame& frame : frames) {
        if (frame.transparent >= 0) {
            GraphicsControlBlock control{};
            control.TransparentColor = frame.transparent;
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
        }
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                         nullptr);
        std::vector<int> order;
        if (frame.interlaced) {
            constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < frame.height; y += steps[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            std::vector<GifPixelType> line(frame.indices.begin() + y * frame.width,
                                           frame.indices.begin() + (y + 1) * frame.width);
            EGifPutLine(gif, line.data(), frame.width);
        }
    }
    EGifCloseFile(gif, &error);
    return out;
}

std::vector<GifPixelType> referenceIndices() {
    std::vector<GifPixelType> indices;
    for (int k = 0; k < kWidth * kHeight; ++k) indices.push_back(GifPixelType(k));
    return indices;
}

Bytes referenceGif(bool interlaced = false) {
    GifFrame frame;
    frame.interlaced = interlaced;
    frame.indices = referenceIndices();
    return encodeGif(kWidth, kHeight, {frame});
}

// A DIB (header, table, bits) and the BMP file around it.
Bytes infoHeader(int bits, DWORD compression, LONG width, LONG height, DWORD imageSize,
                 DWORD used) {
    Bytes out;
    putLittle(out, 40, 4);
    putLittle(out, std::uint32_t(width), 4);
    putLittle(out, std::uint32_t(height), 4);
    putLittle(out, 1, 2);
    putLittle(out, std::uint32_t(bits), 2);
    putLittle(out, compression, 4);
    putLittle(out, imageSize, 4);
    putLittle(out, 0, 4);  // pixels per metre, across
    putLittle(out, 0, 4);  // and down
    putLittle(out, used, 4);
    putLittle(out, 0, 4);
    return out;
}

Bytes bmpFile(const Bytes& dib, std::size_t bitsAt, bool offsetGiven = true) {
    Bytes out = {'B', 'M'};
    putLittle(out, std::uint32_t(14 + dib.size()), 4);
    putLittle(out, 0, 4);
    putLittle(out, offsetGiven ? std::uint32_t(14 + bitsAt) : 0, 4);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

Bytes referenceBmp24() {
    Bytes dib = infoHeader(24, BI_RGB, kWidth, kHeight, 0, 0);
    for (int y = kHeight - 1; y >= 0; --y) {  // bottom-up
        for (int x = 0; x < kWidth; ++x) putLittle(dib, kReference[y][x], 3);
    }
    return bmpFile(dib, 40);
}

// 8-bit run lengths: each row one literal stretch of its four pixels.
Bytes referenceBmpRle8() {
    Bytes data;
    for (int y = kHeight - 1; y >= 0; --y) {
        data.insert(data.end(), {0, 4});
        for (int x = 0; x < kWidth; ++x) data.push_back(BYTE(y * kWidth + x));
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    Bytes dib = infoHeader(8, BI_RLE8, kWidth, kHeight, DWORD(data.size()), 12);
    for (const auto& row : kReference)
        for (std::uint32_t p : row) putLittle(dib, p, 4);
    const std::size_t bitsAt = dib.size();
    dib.insert(dib.end(), data.begin(), data.end());
    return bmpFile(dib, bitsAt);
}

// 32-bit masked pixels, top-down, with the masks after the header.
Bytes referenceBmpFields() {
    Bytes dib = infoHeader(32, BI_BITFIELDS, kWidth, -kHeight, 0, 0);
    putLittle(dib, 0x00FF0000, 4);
    putLittle(dib, 0x0000FF00, 4);
    putLittle(dib, 0x000000FF, 4);
    for (const auto& row : kReference)
        for (std::uint32_t p : row) putLittle(dib, p, 4);
    return bmpFile(dib, 52, false);  // no offset given: the bits follow the masks
}

struct IconFrame {
    int width, height, bitCount;
    Bytes data;
};

Bytes iconFile(const std::vector<IconFrame>& frames) {
    Bytes out;
    putLittle(out, 0, 2);
    putLittle(out, 1, 2);
    putLittle(out, std::uint32_t(frames.size()), 2);
    std::size_t offset = 6 + 16 * frames.size();
    for (const IconFrame& frame : frames) {
        out.push_back(BYTE(frame.width));
        out.push_back(BYTE(frame.height));
        putLittle(out, 0, 2);
        putLittle(out, 1, 2);
        putLittle(out, std::uint32_t(frame.bitCount), 2);
        putLittle(out, std::uint32_t(frame.data.size()), 4);
        putLittle(out, std::uint32_t(offset), 4);
        offset += frame.data.size();
    }
    for (const IconFrame& frame : frames)
        out.insert(out.end(), frame.data.begin(), frame.data.end());
    return out;
}

// A 2 × 2 icon frame of 32 bits: opacity from its fourth bytes when any is set, else from the
// mask, whose rows are 4 bytes each.
Bytes iconDib(const std::uint32_t (&argb)[2][2], BYTE maskTop, BYTE maskBottom) {
    Bytes dib = infoHeader(32, BI_RGB, 2, 4, 0, 0);
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 2; ++x) putLittle(dib, argb[y][x], 4);
    dib.insert(dib.end(), {maskBottom, 0, 0, 0, maskTop, 0, 0, 0});
    return dib;
}

// --- Loading and reading back ---------------------------------------------------------------

HRESULT load(const Bytes& bytes, IPicture** picture, LONG size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    const HRESULT result =
        OleLoadPicture(stream, size, FALSE, IID_IPicture, reinterpret_cast<void**>(picture));
    stream->Release();
    return result;
}

HRESULT load(const Bytes& bytes, IPicture** picture) {
    return load(bytes, picture, LONG(bytes.size()));
}

using Page = raster_test::RasterPage;

// Renders the whole picture upright into (x, y, width, height) of the page.
void renderUpright(IPicture* picture, Page& page, int x, int y, int width, int height) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    EXPECT_EQ(picture->Render(page.dc, x, y, width, height, 0, h, w, -h, nullptr), S_OK);
}

int channelDistance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return most;
}

// The picture, at `scale` pixels a reference pixel, matches the reference at block centres.
void expectReference(IPicture* picture, int scale, int tolerance) {
    Page page(kWidth * scale, kHeight * scale);
    renderUpright(picture, page, 0, 0, kWidth * scale, kHeight * scale);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t got = page.at(x * scale + scale / 2, y * scale + scale / 2);
            EXPECT_LE(channelDistance(got, kReference[y][x]), tolerance)
                << x << ", " << y << ": " << std::hex << got;
        }
}

struct Fixture {
    const char* name;
    Bytes bytes;
    int scale;
    int tolerance;
    std::uint64_t pixels = 0;  // the smallest picture in the file; 0: the reference's
};

std::vector<Fixture> fixtures() {
    const IconFrame small{2, 2, 32,
                          iconDib({{0xFF000000, 0xFF000000}, {0xFF000000, 0xFF000000}}, 0, 0)};
    return {
        {"BMP, 24 bits", referenceBmp24(), 1, 0},
        {"BMP, 8-bit run lengths", referenceBmpRle8(), 1, 0},
        {"BMP, 32-bit masks, top-down", referenceBmpFields(), 1, 0},
        {"GIF", referenceGif(), 1, 0},
        {"GIF, interlaced", referenceGif(true), 1, 0},
        {"PNG", encodePng(opaqueReference(), kWidth, kHeight), 1, 0},
        {"JPEG", encodeJpeg(JpegKind::Colour), 16, 12},
        {"JPEG, progressive", encodeJpeg(JpegKind::Progressive), 16, 12},
        {"JPEG, CMYK", encodeJpeg(JpegKind::Cmyk), 16, 12},
        {"icon: the PNG frame is the largest",
         iconFile({small, {kWidth, kHeight, 32, encodePng(opaqueReference(), kWidth, kHeight)}}), 1,
         0, 4},
    };
}

// --- Tests ----------------------------------------------------------------------------------

TEST(PlatformPicture, EveryFormatDecodesTheReferencePicture) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        IPicture* picture = nullptr;
        ASSERT_EQ(load(fixture.bytes, &picture), S_OK);
        ASSERT_NE(picture, nullptr);
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        EXPECT_EQ(picture->get_Width(&width), S_OK);
        EXPECT_EQ(picture->get_Height(&height), S_OK);
        // 96 pixels to the inch: n pixels are n × 2540 / 96 hundredths of a millimetre, rounded.
        EXPECT_EQ(width, (kWidth * fixture.scale * 2540 + 48) / 96);
        EXPECT_EQ(height, (kHeight * fixture.scale * 2540 + 48) / 96);
        expectReference(picture, fixture.scale, fixture.tolerance);
        EXPECT_EQ(picture->Release(), 0u);
    }
}

// The (0, 0, 99, 49) rectangle of an image file's reader: 100 × 50 pixels, stretched, upright.
TEST(PlatformPicture, RenderStretchesIntoTheRectangle) {
    IPicture* picture = nullptr;
    ASSERT_EQ(load(encodePng(opaqueReference(), kWidth, kHeight), &picture), S_OK);
    Page page(120, 60);
    renderUpright(picture, page, 0, 0, 100, 50);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(page.at(25 * x + 12, 50 * y / 3 + 8), kReference[y][x]) << x << ", " << y;
    EXPECT_EQ(page.at(99, 49), kReference[2][3]);
    EXPECT_EQ(page.at(100, 49), 0u);  // nothing past the rectangle
    EXPECT_EQ(page.at(99, 50), 0u);

    // Measured up from the bottom edge with a positive height, the source comes out upside down.
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    Page flipped(kWidth, kHeight);
    EXPECT_EQ(picture->Render(flipped.dc, 0, 0, kWidth, kHeight, 0, 0, w, h, nullptr), S_OK);
    EXPECT_EQ(flipped.at(0, 0), kReference[2][0]);
    EXPECT_EQ(flipped.at(3, 2), kReference[0][3]);

    // Logical coordinates: the viewport origin moves the picture.
    Page moved(8, 6);
    SetViewportOrgEx(moved.dc, 3, 2, nullptr);
    renderUpright(picture, moved, 0, 0, kWidth, kHeight);
    EXPECT_EQ(moved.at(3, 2), kReference[0][0]);
    EXPECT_EQ(moved.at(2, 2), 0u);
    EXPECT_EQ(picture->Render(nullptr, 0, 0, 1, 1, 0, h, w, -h, nullptr), E_INVALIDARG);
    picture->Release();
}

TEST(PlatformPicture, TransparencyIsCompositedOnBlack) {
    // PNG: clear, half-covered white, opaque red.
    IPicture* picture = nullptr;
    ASSERT_EQ(load(encodePng({0x00FFFFFF, 0x80FFFFFF, 0xFFFF0000}, 3, 1), &picture), S_OK);
    Page page(3, 1);
    renderUpright(picture, page, 0, 0, 3, 1);
    EXPECT_EQ(page.at(0, 0), 0x000000u);
    EXPECT_EQ(page.at(1, 0), 0x808080u);
    EXPECT_EQ(page.at(2, 0), 0xFF0000u);
    picture->Release();

    // GIF: the transparent index, and the screen the frame does not cover.
    GifFrame frame;
    frame.left = 1;
    frame.top = 1;
    frame.width = 2;
    frame.height = 2;
    frame.transparent = 1;
    frame.indices = {0, 1, 2, 3};
    ASSERT_EQ(load(encodeGif(4, 3, {frame}), &picture), S_OK);
    Page gif(4, 3);
    renderUpright(picture, gif, 0, 0, 4, 3);
    EXPECT_EQ(gif.at(0, 0), 0u);
    EXPECT_EQ(gif.at(1, 1), kReference[0][0]);
    EXPECT_EQ(gif.at(2, 1), 0u);  // index 1: transparent
    EXPECT_EQ(gif.at(2, 2), kReference[0][3]);
    picture->Release();

    // Icon frames: the mask where the frame carries no opacity, its own opacity where it does.
    const Bytes masked = iconFile(
        {{2, 2, 32, iconDib({{0x00FF0000, 0x00FF0000}, {0x0000FF00, 0x0000FF00}}, 0x80, 0x40)}});
    ASSERT_EQ(load(masked, &picture), S_OK);
    Page icon(2, 2);
    renderUpright(picture, icon, 0, 0, 2, 2);
    EXPECT_EQ(icon.at(0, 0), 0u);  // masked
    EXPECT_EQ(icon.at(1, 0), 0xFF0000u);
    EXPECT_EQ(icon.at(0, 1), 0x00FF00u);
    EXPECT_EQ(icon.at(1, 1), 0u);  // masked
    picture->Release();

    const Bytes alpha = iconFile(
        {{2, 2, 32, iconDib({{0xFFFF0000, 0x00FF0000}, {0x8000FF00, 0xFF0000FF}}, 0xC0, 0xC0)}});
    ASSERT_EQ(load(alpha, &picture), S_OK);
    renderUpright(picture, icon, 0, 0, 2, 2);
    EXPECT_EQ(icon.at(0, 0), 0xFF0000u);  // the mask is ignored
    EXPECT_EQ(icon.at(1, 0), 0u);
    EXPECT_EQ(icon.at(0, 1), 0x008000u);
    EXPECT_EQ(icon.at(1, 1), 0x0000FFu);
    picture->Release();
}

TEST(PlatformPicture, OnlyTheFirstGifFrameShows) {
    GifFrame first, second;
    first.indices = referenceIndices();
    second.indices.assign(kWidth * kHeight, 6);  // all white
    IPicture* picture = nullptr;
    ASSERT_EQ(load(encodeGif(kWidth, kHeight, {first, second}), &picture), S_OK);
    expectReference(picture, 1, 0);
    picture->Release();
}

TEST(PlatformPicture, AJpegInGreys) {
    IPicture* picture = nullptr;
    ASSERT_EQ(load(encodeJpeg(JpegKind::Grey), &picture), S_OK);
    Page page(64, 48);
    renderUpright(picture, page, 0, 0, 64, 48);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t green = kReference[y][x] >> 8 & 0xFF;
            EXPECT_LE(channelDistance(page.at(16 * x + 8, 16 * y + 8), green * 0x010101), 8);
        }
    picture->Release();
}

// A file cut short keeps what arrived where the format allows: the rows before the cut.
TEST(PlatformPicture, CutFilesKeepTheRowsBeforeTheCut) {
    IPicture* picture = nullptr;
    // A bottom-up BMP without its last 12 bytes has lost its top row.
    const Bytes bmp = referenceBmp24();
    ASSERT_EQ(load(Bytes(bmp.begin(), bmp.end() - 12), &picture), S_OK);
    Page page(kWidth, kHeight);
    renderUpright(picture, page, 0, 0, kWidth, kHeight);
    EXPECT_EQ(page.at(0, 0), 0u);
    EXPECT_EQ(page.at(3, 1), kReference[1][3]);
    EXPECT_EQ(page.at(3, 2), kReference[2][3]);
    picture->Release();

    // A GIF whose data runs over many sub-blocks (noise compresses badly), cut in the middle:
    // giflib reads whole sub-blocks, so the rows in the ones that arrived are kept.
    constexpr int kSize = 64;
    GifFrame frame;
    frame.width = frame.height = kSize;
    std::uint32_t noise = 1;
    for (int k = 0; k < kSize * kSize; ++k) {
        noise = noise * 1103515245u + 12345u;
        frame.indices.push_back(GifPixelType((noise >> 16) % 12));
    }
    const Bytes gif = encodeGif(kSize, kSize, {frame});
    ASSERT_GT(gif.size(), 4 * 255u);
    ASSERT_EQ(load(Bytes(gif.begin(), gif.begin() + std::ptrdiff_t(gif.size() / 2)), &picture),
              S_OK);
    Page big(kSize, kSize);
    renderUpright(picture, big, 0, 0, kSize, kSize);
    auto colour = [](int k) { return kReference[k / kWidth][k % kWidth]; };
    for (int x = 0; x < kSize; ++x)
        EXPECT_EQ(big.at(x, 0), colour(frame.indices[std::size_t(x)])) << x;
    EXPECT_EQ(big.at(kSize - 1, kSize - 1), 0u);
    picture->Release();

    // A baseline JPEG cut halfway through its scan still has its first row of blocks.
    const Bytes jpeg = encodeJpeg(JpegKind::Colour);
    std::size_t scan = 0;
    while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) ++scan;
    const std::size_t cut = scan + (jpeg.size() - scan) / 2;
    ASSERT_EQ(load(Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(cut)), &picture), S_OK);
    Page blocks(64, 48);
    renderUpright(picture, blocks, 0, 0, 64, 48);
    for (int x = 0; x < kWidth; ++x)
        EXPECT_LE(channelDistance(blocks.at(16 * x + 8, 8), kReference[0][x]), 12) << x;
    EXPECT_GT(channelDistance(blocks.at(8, 40), kReference[2][0]), 12);
    picture->Release();
}

TEST(PlatformPicture, AnIconWhoseLargestFrameIsBrokenShowsTheNext) {
    Bytes broken = encodePng(opaqueReference(), kWidth, kHeight);
    broken.resize(40);
    const IconFrame small{2, 2, 32,
                          iconDib({{0xFFFF0000, 0xFFFF0000}, {0xFFFF0000, 0xFFFF0000}}, 0, 0)};
    IPicture* picture = nullptr;
    ASSERT_EQ(load(iconFile({{16, 16, 32, broken}, small}), &picture), S_OK);
    OLE_XSIZE_HIMETRIC width = 0;
    picture->get_Width(&width);
    EXPECT_EQ(width, (2 * 2540 + 48) / 96);
    picture->Release();
}

TEST(PlatformPicture, RefusesWhatItCannotDecode) {
    const Bytes png = encodePng(opaqueReference(), kWidth, kHeight);
    Bytes emf(80, 0);
    emf[0] = 1;  // an enhanced metafile's header record
    std::memcpy(&emf[40], " EMF", 4);
    const Bytes wmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes wideBmp = referenceBmp24();
    wideBmp[18] = 0xFF;  // 0x7FFF00FF pixels wide
    wideBmp[19] = 0x00;
    wideBmp[20] = 0xFF;
    wideBmp[21] = 0x7F;
    // Within the pixel limit, but wider than a LONG can measure in HIMETRIC (81.2 million).
    Bytes longBmp = referenceBmpRle8();
    const BYTE longSize[8] = {0x80, 0x0A, 0xD7, 0x04, 1, 0, 0, 0};
    std::memcpy(&longBmp[18], longSize, 8);
    Bytes coreBmp = referenceBmp24();
    coreBmp[14] = 12;  // read as a core header, the width's high half becomes a height of 0
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"a cut PNG", Bytes(png.begin(), png.end() - 20)},
        {"an enhanced metafile", emf},
        {"a placeable metafile", wmf},
        {"a bitmap too wide", wideBmp},
        {"a bitmap too long to measure", longBmp},
        {"a bitmap of no height", coreBmp},
        {"an icon without frames", {0, 0, 1, 0, 0, 0}},
        {"a signature only", {'G', 'I', 'F', '8', '9', 'a'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IPicture* picture = reinterpret_cast<IPicture*>(1);
        EXPECT_EQ(load(c.bytes, &picture), CTL_E_INVALIDPICTURE);
        EXPECT_EQ(picture, nullptr);
    }

    IPicture* picture = reinterpret_cast<IPicture*>(1);
    const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, png.size());
    std::memcpy(GlobalLock(block), png.data(), png.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(block, TRUE, &stream);
    EXPECT_EQ(OleLoadPicture(stream, 0, FALSE, other, reinterpret_cast<void**>(&picture)),
              E_NOINTERFACE);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(OleLoadPicture(nullptr, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture)),
              E_POINTER);
    // A size of 0 reads the whole stream.
    EXPECT_EQ(OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture)),
              S_OK);
    picture->Release();
    stream->Release();

    // A size short of the file reads only that much.
    EXPECT_EQ(load(png, &picture, LONG(png.size() / 2)), CTL_E_INVALIDPICTURE);
}

TEST(PlatformPicture, ThePixelLimitHoldsForEveryFormat) {
    const std::vector<Fixture> all = fixtures();
    for (const Fixture& fixture : all) {
        SCOPED_TRACE(fixture.name);
        const std::uint64_t pixels = fixture.pixels ? fixture.pixels
                                                    : std::uint64_t(kWidth * fixture.scale) *
                                                          std::uint64_t(kHeight * fixture.scale);
        const std::uint64_t previous = picture::setPixelLimit(pixels - 1);
        IPicture* picture = nullptr;
        EXPECT_EQ(load(fixture.bytes, &picture), CTL_E_INVALIDPICTURE);
        picture::setPixelLimit(pixels);
        EXPECT_EQ(load(fixture.bytes, &picture), S_OK);
        if (picture) picture->Release();
        picture::setPixelLimit(previous);
    }
}

// Every prefix of every fixture, and every fixture with any one byte flipped, either decodes or
// is refused; AddressSanitizer watches that nothing outside the bytes is touched.
TEST(PlatformPicture, BrokenFilesNeverReachOutsideTheirBytes) {
    Page page(8, 8);
    auto attempt = [&](const Bytes& bytes) {
        IPicture* picture = nullptr;
        const HRESULT result = load(bytes, &picture);
        ASSERT_TRUE(result == S_OK || result == CTL_E_INVALIDPICTURE) << std::hex << result;
        if (picture) {
            renderUpright(picture, page, 0, 0, 8, 8);
            picture->Release();
        }
    };
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        for (std::size_t n = 0; n < fixture.bytes.size(); ++n)
            attempt(Bytes(fixture.bytes.begin(), fixture.bytes.begin() + std::ptrdiff_t(n)));
        for (std::size_t k = 0; k < fixture.bytes.size(); ++k) {
            Bytes flipped = fixture.bytes;
            flipped[k] ^= 0xFF;
            attempt(flipped);
        }
    }
}

}  // namespace
