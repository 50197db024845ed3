// Cell filling and coverage blending for text, trimmed to the clip box and then walked row by row.
// Cells are filled through the raster engine's block and span fills. Opaque text spends nearly
// all its time blending: glyph rows are a dozen pixels long, so the loops are arranged to do
// little per row besides the pixels themselves, and pixels over the freshly filled cell are
// computed from their coverage without reading the page.
#include "text_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Four pixels or eight coverage words at a time, in the compiler's portable vector types (SSE2
// on x86-64, NEON on ARM).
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
// std::bit_cast, which the browser build's C++ library lacks.
template <typename To, typename From>
To bitCast(const From& from) {
    return __builtin_bit_cast(To, from);
}

// Bytes to words: the low (0) or high (1) eight bytes. Interleaving with zero bytes is what
// the vector units do in one instruction; other shuffles compile to slow byte moves.
inline Words8 widen(Bytes16 bytes, int half) {
    const Bytes16 zero{};
    const Bytes16 words = half == 0 ? __builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3,
                                                              19, 4, 20, 5, 21, 6, 22, 7, 23)
                                    : __builtin_shufflevector(bytes, zero, 8, 24, 9, 25, 10, 26, 11,
                                                              27, 12, 28, 13, 29, 14, 30, 15, 31);
    return bitCast<Words8>(words);
}

// Every mix here is m = a * alpha + b * (255 - alpha) for bytes a and b, divided by 255 and
// rounded to the nearest. Given t = m + 128 (the half that makes it round), that is
// (t + t / 256) / 256, or equally the high half of t * 257: exact for every such m.
inline std::uint32_t dividedBy255(std::uint32_t t) {
    return (t + (t >> 8)) >> 8;
}
inline Words8 dividedBy255(Words8 t) {
#if defined(__SSE2__)
    return bitCast<Words8>(_mm_mulhi_epu16(bitCast<__m128i>(t), _mm_set1_epi16(257)));
#else
    return (t + (t >> 8)) >> 8;
#endif
}

// The mix of two pixels on each channel; red and blue go through together, 16 bits apart.
inline std::uint32_t blendPixel(std::uint32_t destination, std::uint32_t source,
                                std::uint32_t alpha) {
    const std::uint32_t inverse = 255 - alpha;
    const std::uint32_t redBlue =
        (source & 0xFF00FF) * alpha + (destination & 0xFF00FF) * inverse + 0x800080;
    const std::uint32_t green =
        ((source >> 8) & 0xFF) * alpha + ((destination >> 8) & 0xFF) * inverse + 0x80;
    return (((redBlue + ((redBlue >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF) | (dividedBy255(green) << 8);
}

// The same mix for four pixels, with their four coverage bytes.
inline void blendFour(std::uint32_t* out, std::uint32_t alphas, Words8 source) {
    // Each coverage byte repeated over its pixel's four channels, by interleaving twice.
    const Pixels4 loaded = {alphas, 0, 0, 0};
    Bytes16 spread = bitCast<Bytes16>(loaded);
    spread = __builtin_shufflevector(spread, spread, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6,
                                     22, 7, 23);
    const Words8 pairs = bitCast<Words8>(spread);
    const Words8 quads = __builtin_shufflevector(pairs, pairs, 0, 8, 1, 9, 2, 10, 3, 11);
    spread = bitCast<Bytes16>(quads);
    const Bytes16 destination = loadUnaligned<Bytes16>(out);
    Bytes8 mixed[2];
    for (int half = 0; half < 2; ++half) {
        const Words8 alpha = widen(spread, half);
        const Words8 mix = source * alpha + widen(destination, half) * (255 - alpha);
        mixed[half] = __builtin_convertvector(dividedBy255(mix + 128), Bytes8);
    }
    storeUnaligned(out, mixed);
}

void blendRow(std::uint32_t* out, const std::uint8_t* coverage, int count, std::uint32_t pixel) {
    const Pixels4 solid = {pixel, pixel, pixel, pixel};
    const Words8 source = widen(bitCast<Bytes16>(solid), 0);
    int i = 0;
    // Runs of four empty or four solid pixels, common inside and between strokes, skip the mix.
    for (; i + 4 <= count; i += 4) {
        const std::uint32_t alphas = loadUnaligned<std::uint32_t>(coverage + i);
        if (alphas == 0) continue;
        if (alphas == 0xFFFFFFFFu) {
            storeUnaligned(out + i, solid);
            continue;
        }
        blendFour(out + i, alphas, source);
    }
    for (; i < count; ++i)
        if (coverage[i] != 0) out[i] = blendPixel(out[i], pixel, coverage[i]);
}

void thresholdRow(std::uint32_t* out, const std::uint8_t* coverage, int count,
                  std::uint32_t pixel) {
    for (int i = 0; i < count; ++i)
        if (coverage[i] >= 128) out[i] = pixel;
}

// One channel of the ink over the known background (see MaskBlender::ChannelMix), for eight
// coverage words at once.
struct ChannelMix8 {
    Words8 low;
    Words8 offset;
    Words8 slope;

    explicit ChannelMix8(const MaskBlender::ChannelMix& mix)
        : low(Words8{} + mix.low), offset(Words8{} + mix.offset), slope(Words8{} + mix.slope) {}
    Words8 operator()(Words8 alpha) const { return low + dividedBy255(offset + slope * alpha); }
};

struct BackgroundMix {
    ChannelMix8 first;
    ChannelMix8 second;
    ChannelMix8 third;

    explicit BackgroundMix(const MaskBlender::ChannelMix (&channels)[3])
        : first(channels[0]), second(channels[1]), third(channels[2]) {}
};

// Four pixels from each of two places over the background, from their coverage: no page read,
// no branch. The eight coverage words make each channel one vector, and the channels are then
// interleaved into pixels: the two low bytes as one word, the third beside it.
inline void mixFourAndFour(std::uint32_t* outA, const std::uint8_t* coverageA, std::uint32_t* outB,
                           const std::uint8_t* coverageB, const BackgroundMix& mix) {
    const Pixels4 loaded = {loadUnaligned<std::uint32_t>(coverageA),
                            loadUnaligned<std::uint32_t>(coverageB), 0, 0};
    const Words8 alpha = widen(bitCast<Bytes16>(loaded), 0);
    const Words8 lowTwo = mix.first(alpha) | (mix.second(alpha) << 8);
    const Words8 third = mix.third(alpha);
    storeUnaligned(outA, __builtin_shufflevector(lowTwo, third, 0, 8, 1, 9, 2, 10, 3, 11));
    storeUnaligned(outB, __builtin_shufflevector(lowTwo, third, 4, 12, 5, 13, 6, 14, 7, 15));
}

// `count` (at least four) pixels of each of `rows` rows over the background. Two rows share
// each vector of work, four columns from each; a row left over pairs its columns with its own.
// A pixel's value depends on its coverage alone, so the last four columns of a row may overlap
// the ones before them instead of leaving a tail.
void mixOverBackground(std::uint32_t* out, std::ptrdiff_t stride, const std::uint8_t* coverage,
                       int coverageStride, int rows, int count, const BackgroundMix& mix) {
    const int last = count - 4;
    int row = 0;
    for (; row + 2 <= rows; row += 2) {
        std::uint32_t* const upper = out + row * stride;
        const std::uint8_t* const upperCoverage = coverage + row * coverageStride;
        std::uint32_t* const lower = upper + stride;
        const std::uint8_t* const lowerCoverage = upperCoverage + coverageStride;
        for (int i = 0; i < last; i += 4)
            mixFourAndFour(upper + i, upperCoverage + i, lower + i, lowerCoverage + i, mix);
        mixFourAndFour(upper + last, upperCoverage + last, lower + last, lowerCoverage + last, mix);
    }
    if (row == rows) return;
    std::uint32_t* const only = out + row * stride;
    const std::uint8_t* const onlyCoverage = coverage + row * coverageStride;
    for (int i = 0; i < count; i += 8) {
        const int first = std::min(i, last);
        const int second = std::min(i + 4, last);
        mixFourAndFour(only + first, onlyCoverage + first, only + second, onlyCoverage + second,
                       mix);
    }
}

// The mask's width less its trailing columns that are empty on every row, looking at the last
// four columns only (when all four are empty, the ones before them are taken as inked). A glyph's
// rows are padded to a multiple of four, so the next glyph's box often overlaps these columns
// without meeting any ink.
int inkedWidth(const std::uint8_t* mask, int width, int height) {
    if (width < 4) return width;
    std::uint32_t inked = 0;
    for (int row = 0; row < height; ++row)
        inked |= loadUnaligned<std::uint32_t>(mask + std::ptrdiff_t(row) * width + width - 4);
    std::uint8_t lastFour[4];
    std::memcpy(lastFour, &inked, sizeof lastFour);
    int end = 4;
    while (end > 0 && lastFour[end - 1] == 0) --end;
    return width - 4 + end;
}

// The first pixel whose centre is at or after `edge`, kept within [low, high]. Clamping in
// floating point first keeps coordinates far off the page from overflowing.
int firstCentreFrom(double edge, int low, int high) {
    return int(std::clamp(std::ceil(edge - 0.5), double(low), double(high)));
}

}  // namespace

raster::ClipBox fillQuad(const raster::Canvas& canvas, const PointF (&corners)[4],
                         std::uint32_t pixel) {
    if (canvas.empty()) return {};
    const raster::ClipBox& clip = canvas.clip();
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const PointF& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    const int firstRow = firstCentreFrom(minY, clip.top, clip.bottom);
    const int endRow = firstCentreFrom(maxY, clip.top, clip.bottom);
    const raster::Paint paint = raster::Paint::solid(pixel, raster::Mix::Copy);
    // Text at a right angle has an upright rectangle for a cell: the same span on every row.
    const bool upright = (corners[0].y == corners[1].y && corners[0].x == corners[3].x) ||
                         (corners[0].x == corners[1].x && corners[0].y == corners[3].y);
    if (upright) {
        const raster::ClipBox box{firstCentreFrom(minX, clip.left, clip.right), firstRow,
                                  firstCentreFrom(maxX, clip.left, clip.right), endRow};
        canvas.fillBlock(box.top, box.bottom, box.left, box.right, paint);
        return box;
    }
    for (int y = firstRow; y < endRow; ++y) {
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
        canvas.fill(y, firstCentreFrom(left, clip.left, clip.right),
                    firstCentreFrom(right, clip.left, clip.right), paint);
    }
    return {};
}

MaskBlender::MaskBlender(const raster::Canvas& canvas, bool monochrome, std::uint32_t ink)
    : canvas_(canvas), monochrome_(monochrome), ink_(ink) {}

void MaskBlender::overBackground(const raster::ClipBox& box, std::uint32_t background) {
    // Thresholding reads nothing anyway.
    if (monochrome_) return;
    backdrop_ = box;
    untouchedFrom_ = box.left;
    // The mix, m = ink * coverage + background * (255 - coverage), equals 255 * low plus
    // |ink - background| * weight, with low the smaller colour and the weight the coverage when
    // the ink is the larger, 255 - coverage otherwise. Modulo 2^16 both cases make
    // m - 255 * low + 128 one multiply-add with slope ink - background.
    for (int c = 0; c < 3; ++c) {
        const int ink = int(ink_ >> (8 * c) & 0xFF);
        const int back = int(background >> (8 * c) & 0xFF);
        channels_[c] = {std::uint16_t(std::min(ink, back)),
                        std::uint16_t(128 + (ink < back ? (back - ink) * 255 : 0)),
                        std::uint16_t(ink - back)};
    }
}

void MaskBlender::blend(long long x, long long y, int width, int height, const std::uint8_t* mask) {
    const raster::ClipBox& clip = canvas_.clip();
    const long long x0 = std::max<long long>(x, clip.left);
    const long long y0 = std::max<long long>(y, clip.top);
    const long long x1 = std::min<long long>(x + width, clip.right);
    const long long y1 = std::min<long long>(y + height, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    const int columns = int(x1 - x0);
    const int rows = int(y1 - y0);
    const std::ptrdiff_t stride = canvas_.stride();
    std::uint32_t* const out = canvas_.row(int(y0)) + x0;
    const std::uint8_t* const coverage = mask + (y0 - y) * width + (x0 - x);
    const auto outRow = [&](int row) { return out + row * stride; };
    const auto coverageRow = [&](int row) { return coverage + std::ptrdiff_t(row) * width; };
    if (monochrome_) {
        for (int row = 0; row < rows; ++row)
            thresholdRow(outRow(row), coverageRow(row), columns, ink_);
        return;
    }

    // The part over background that no earlier mask has reached, relative to (x0, y0): columns
    // [freshLeft, freshRight) of rows [freshTop, freshBottom), taken when four columns or wider.
    const long long untouched = std::max<long long>(untouchedFrom_, backdrop_.left);
    const int freshLeft = int(std::clamp(untouched, x0, x1) - x0);
    const int freshRight = int(std::clamp<long long>(backdrop_.right, x0 + freshLeft, x1) - x0);
    int freshTop = int(std::clamp<long long>(backdrop_.top, y0, y1) - y0);
    int freshBottom = int(std::clamp<long long>(backdrop_.bottom, y0 + freshTop, y1) - y0);
    if (freshRight - freshLeft < 4) freshTop = freshBottom = rows;
    untouchedFrom_ = std::max(untouchedFrom_, x + inkedWidth(mask, width, height));

    // Everything else mixes with what the page holds: rows above and below the background box,
    // and on the rows within it, columns an earlier glyph's ink reached (where neighbours
    // overlap) and columns right of the box.
    for (int row = 0; row < freshTop; ++row) blendRow(outRow(row), coverageRow(row), columns, ink_);
    for (int row = freshBottom; row < rows; ++row)
        blendRow(outRow(row), coverageRow(row), columns, ink_);
    if (freshTop == freshBottom) return;
    if (freshLeft > 0 || freshRight < columns) {
        for (int row = freshTop; row < freshBottom; ++row) {
            blendRow(outRow(row), coverageRow(row), freshLeft, ink_);
            blendRow(outRow(row) + freshRight, coverageRow(row) + freshRight, columns - freshRight,
                     ink_);
        }
    }
    mixOverBackground(outRow(freshTop) + freshLeft, stride, coverageRow(freshTop) + freshLeft,
                      width, freshBottom - freshTop, freshRight - freshLeft,
                      BackgroundMix(channels_));
}

}  // namespace platform
