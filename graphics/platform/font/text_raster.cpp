// Cell filling and coverage blending for text, trimmed to the clip box and then walked row by row.
#include "text_raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Four pixels or four coverage bytes at a time, in the compiler's portable vector types (SSE2 on
// x86-64, NEON on ARM): text spends its time in these loops.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words8 = std::uint16_t __attribute__((vector_size(16)));

template <typename T>
T loadUnaligned(const void* from) {
    T value;
    std::memcpy(&value, from, sizeof value);
    return value;
}
template <typename T>
void storeUnaligned(void* to, const T& value) {
    std::memcpy(to, &value, sizeof value);
}

// Bytes to words: the low (0) or high (1) eight bytes. Interleaving with zero bytes is what
// the vector units do in one instruction; other shuffles compile to slow byte moves.
inline Words8 widen(Bytes16 bytes, int half) {
    const Bytes16 zero{};
    const Bytes16 words = half == 0 ? __builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3,
                                                              19, 4, 20, 5, 21, 6, 22, 7, 23)
                                    : __builtin_shufflevector(bytes, zero, 8, 24, 9, 25, 10, 26, 11,
                                                              27, 12, 28, 13, 29, 14, 30, 15, 31);
    return std::bit_cast<Words8>(words);
}

// (source * alpha + destination * (255 - alpha)) / 255, rounded, on each channel.
inline std::uint32_t blend(std::uint32_t destination, std::uint32_t source, std::uint32_t alpha) {
    const std::uint32_t inverse = 255 - alpha;
    std::uint32_t redBlue = (source & 0xFF00FF) * alpha + (destination & 0xFF00FF) * inverse;
    redBlue = ((redBlue + 0x800080 + ((redBlue >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t green = ((source >> 8) & 0xFF) * alpha + ((destination >> 8) & 0xFF) * inverse;
    green = ((green + 0x80 + (green >> 8)) >> 8) & 0xFF;
    return redBlue | (green << 8);
}

// The same mix for four pixels, with their four coverage bytes.
inline void blendFour(std::uint32_t* out, std::uint32_t alphas, Words8 source) {
    // Each coverage byte repeated over its pixel's four channels, by interleaving twice.
    const Pixels4 loaded = {alphas, 0, 0, 0};
    Bytes16 spread = std::bit_cast<Bytes16>(loaded);
    spread = __builtin_shufflevector(spread, spread, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6,
                                     22, 7, 23);
    const Words8 pairs = std::bit_cast<Words8>(spread);
    const Words8 quads = __builtin_shufflevector(pairs, pairs, 0, 8, 1, 9, 2, 10, 3, 11);
    spread = std::bit_cast<Bytes16>(quads);
    const Bytes16 destination = loadUnaligned<Bytes16>(out);
    Bytes8 mixed[2];
    for (int half = 0; half < 2; ++half) {
        const Words8 alpha = widen(spread, half);
        Words8 mix = source * alpha + widen(destination, half) * (255 - alpha);
        mixed[half] = __builtin_convertvector((mix + 128 + ((mix + 128) >> 8)) >> 8, Bytes8);
    }
    storeUnaligned(out, mixed);
}

void fillRow(std::uint32_t* out, int count, std::uint32_t pixel) {
    const Pixels4 four = {pixel, pixel, pixel, pixel};
    int i = 0;
    for (; i + 4 <= count; i += 4) storeUnaligned(out + i, four);
    for (; i < count; ++i) out[i] = pixel;
}

void blendRow(std::uint32_t* out, const std::uint8_t* coverage, int count, std::uint32_t pixel) {
    const std::uint32_t pair[2] = {pixel, pixel};
    const Words8 source = __builtin_convertvector(loadUnaligned<Bytes8>(pair), Words8);
    int i = 0;
    // Runs of four empty or four solid pixels, common inside and between strokes, skip the mix.
    for (; i + 4 <= count; i += 4) {
        const std::uint32_t alphas = loadUnaligned<std::uint32_t>(coverage + i);
        if (alphas == 0) continue;
        if (alphas == 0xFFFFFFFFu) {
            fillRow(out + i, 4, pixel);
            continue;
        }
        blendFour(out + i, alphas, source);
    }
    for (; i < count; ++i)
        if (coverage[i] != 0) out[i] = blend(out[i], pixel, coverage[i]);
}

// The first pixel whose centre is at or after `edge`, kept within [low, high]. Clamping in
// floating point first keeps coordinates far off the page from overflowing.
int firstCentreFrom(double edge, int low, int high) {
    return int(std::clamp(std::ceil(edge - 0.5), double(low), double(high)));
}

}  // namespace

void fillQuad(const raster::Canvas& canvas, const PointF (&corners)[4], std::uint32_t pixel) {
    if (canvas.empty()) return;
    const raster::ClipBox& clip = canvas.clip();
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const PointF& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    const int endRow = firstCentreFrom(maxY, clip.top, clip.bottom);
    // Text at a right angle has an upright rectangle for a cell: the same span on every row.
    const bool upright = (corners[0].y == corners[1].y && corners[0].x == corners[3].x) ||
                         (corners[0].x == corners[1].x && corners[0].y == corners[3].y);
    if (upright) {
        const int x0 = firstCentreFrom(minX, clip.left, clip.right);
        const int x1 = firstCentreFrom(maxX, clip.left, clip.right);
        for (int y = firstCentreFrom(minY, clip.top, clip.bottom); y < endRow; ++y)
            fillRow(canvas.row(y) + x0, x1 - x0, pixel);
        return;
    }
    for (int y = firstCentreFrom(minY, clip.top, clip.bottom); y < endRow; ++y) {
        const double centre = y + 0.5;
        double left = HUGE_VAL, right = -HUGE_VAL;
        for (int i = 0; i < 4; ++i) {
            const PointF& a = corners[i];
            const PointF& b = corners[(i + 1) % 4];
            if ((a.y <= centre && centre < b.y) || (b.y <= centre && centre < a.y)) {
                const double x = a.x + (centre - a.y) * (b.x - a.x) / (b.y - a.y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (!(left < right)) continue;
        const int x0 = firstCentreFrom(left, clip.left, clip.right);
        fillRow(canvas.row(y) + x0, firstCentreFrom(right, clip.left, clip.right) - x0, pixel);
    }
}

void blendMask(const raster::Canvas& canvas, bool monochrome, long long x, long long y, int width,
               int height, const std::uint8_t* mask, std::uint32_t pixel) {
    const raster::ClipBox& clip = canvas.clip();
    const long long x0 = std::max<long long>(x, clip.left);
    const long long y0 = std::max<long long>(y, clip.top);
    const long long x1 = std::min<long long>(x + width, clip.right);
    const long long y1 = std::min<long long>(y + height, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    const int columns = int(x1 - x0);
    for (long long row = y0; row < y1; ++row) {
        const std::uint8_t* coverage = mask + (row - y) * width + (x0 - x);
        std::uint32_t* out = canvas.row(int(row)) + x0;
        if (monochrome) {
            for (int i = 0; i < columns; ++i)
                if (coverage[i] >= 128) out[i] = pixel;
        } else {
            blendRow(out, coverage, columns, pixel);
        }
    }
}

}  // namespace platform
