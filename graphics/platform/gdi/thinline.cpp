// One-pixel lines. Pixel i of a segment with major extent A and minor extent B sits at major
// offset i and minor offset floor((2iB + A) / 2A): the classic Bresenham choice, halves rounded
// away from the start. That closed form lets the clip box be solved for the range of i before
// the walk, in 128-bit arithmetic since the products of 33-bit extents reach 68 bits.
#include "thinline.h"

#include <cstdlib>

namespace platform::raster {

DashRuns DashRuns::of(const Pen& pen) {
    DashRuns result;
    if ((pen.style & PS_STYLE_MASK) != PS_USERSTYLE || pen.dashes.empty() || pen.gapless)
        return result;

    // An odd array repeats with dash and gap swapped; doubling it gives the true period.
    i64 lengths[2 * MAX_DASHES];
    std::size_t size = std::min<std::size_t>(pen.dashes.size(), MAX_DASHES);
    for (std::size_t j = 0; j < size; ++j) lengths[j] = pen.dashes[j];
    if (size % 2) {
        for (std::size_t j = 0; j < size; ++j) lengths[size + j] = lengths[j];
        size *= 2;
    }
    i64 period = 0;
    for (std::size_t j = 0; j < size; ++j) period += lengths[j];
    if (period == 0) return result;

    // Covered pixels of each dash, [start, end), clipped to the period and merged in order. A
    // dash starting at the period's end is the first one again and adds nothing.
    i64 start = 0;
    i64 coveredEnd = 0;  // end of the on run being built
    for (std::size_t j = 0; j < size; start += lengths[j] + lengths[j + 1], j += 2) {
        const i64 end = std::min(start + lengths[j] + 1, period);
        if (end <= start) continue;
        if (result.count_ == 0) {
            result.runs_[result.count_++] = end;  // the first dash starts the period
        } else if (start <= coveredEnd) {
            result.runs_[result.count_ - 1] += std::max<i64>(0, end - coveredEnd);
        } else {
            result.runs_[result.count_++] = start - coveredEnd;
            result.runs_[result.count_++] = end - start;
        }
        coveredEnd = std::max(coveredEnd, end);
    }
    if (coveredEnd >= period) {
        // One run over the whole period: solid. The same object is returned on every path, so
        // that it is built in the caller's place rather than copied out, runs and all.
        if (result.count_ == 1) {
            result.count_ = 0;
            return result;
        }
    } else {
        result.runs_[result.count_++] = period - coveredEnd;
    }
    result.period_ = period;
    return result;
}

bool DashRuns::onAt(i64 phase) const {
    if (solid()) return true;
    i64 into = phase % period_;
    int index = 0;
    while (into >= runs_[index]) into -= runs_[index++];
    return index % 2 == 0;
}

namespace {

// The walk's state: an offset into the bitmap's pixels and the Bresenham remainder.
struct Walk {
    std::uint32_t* base;
    std::ptrdiff_t offset;
    std::ptrdiff_t majorStep;
    std::ptrdiff_t minorStep;
    i64 remainder;
    i64 rise;  // 2B
    i64 run;   // 2A
};

// Writes one pixel, or none when the walk is in a dash's gap.
template <Mix mix, bool draw>
[[gnu::always_inline]] inline void put(std::uint32_t* at, std::uint32_t pixel) {
    if constexpr (!draw) return;
    if constexpr (mix == Mix::Copy) {
        *at = pixel;
    } else {
        *at ^= pixel;
    }
}

// Whether `count` steps can be skipped at once: the remainders summed over them fit 64 bits.
bool skippable(const Walk& walk, i64 count) {
    constexpr i64 below = i64(1) << 31;
    return count < below && walk.rise < below;
}

// The Bresenham state `count` steps on, the carries over those steps taken in one division.
Walk skipped(const Walk& walk, i64 count) {
    const i64 sum = walk.remainder + count * walk.rise;
    const i64 carries = sum / walk.run;
    Walk ahead = walk;
    ahead.remainder = sum - carries * walk.run;
    ahead.offset += count * walk.majorStep + carries * walk.minorStep;
    return ahead;
}

// Walks long enough to split: two halves walked side by side each wait half as long on the
// chain of remainders, which the division that starts the second half repays.
constexpr i64 splitWalk = 48;

template <Mix mix, bool draw>
void step(Walk& walk, i64 count, std::uint32_t pixel) {
    if (!draw && skippable(walk, count)) {
        walk = skipped(walk, count);
        return;
    }
    // The remainder is kept as remainder - run, so that a carry is its sign: the step's choice
    // is then a select on one addition, without a branch, where the minor steps fall in no
    // pattern the predictor can learn.
    const i64 rise = walk.rise, riseLessRun = walk.rise - walk.run;
    const std::ptrdiff_t plain = walk.majorStep, diagonal = walk.majorStep + walk.minorStep;
    std::uint32_t* const base = walk.base;
    const auto advance = [&](std::ptrdiff_t& offset, i64& excess) {
        const i64 carried = excess + riseLessRun;
#if defined(__x86_64__)
        // The compiler turns the selects below into a branch; conditional moves keep the chain
        // of remainders at two instructions a pixel.
        std::ptrdiff_t move = plain;
        asm("add %[rise], %[excess]\n\t"
            "cmovns %[carried], %[excess]\n\t"
            "cmovns %[diagonal], %[move]"
            : [excess] "+r"(excess), [move] "+r"(move)
            : [rise] "r"(rise), [carried] "r"(carried), [diagonal] "r"(diagonal)
            : "cc");
        offset += move;
#else
        const i64 kept = excess + rise;
        excess = kept >= 0 ? carried : kept;
        offset += kept >= 0 ? diagonal : plain;
#endif
    };
    std::ptrdiff_t offset = walk.offset;
    i64 excess = walk.remainder - walk.run;
    if (draw && count >= splitWalk && skippable(walk, count)) {
        const i64 half = count / 2;
        const Walk second = skipped(walk, half);
        std::ptrdiff_t secondOffset = second.offset;
        i64 secondExcess = second.remainder - walk.run;
        for (i64 i = 0; i < half; ++i) {
            put<mix, draw>(base + offset, pixel);
            put<mix, draw>(base + secondOffset, pixel);
            advance(offset, excess);
            advance(secondOffset, secondExcess);
        }
        offset = secondOffset;
        excess = secondExcess;
        count -= 2 * half;
    }
    for (i64 i = 0; i < count; ++i) {
        put<mix, draw>(base + offset, pixel);
        advance(offset, excess);
    }
    walk.offset = offset;
    walk.remainder = excess + walk.run;
}

template <Mix mix>
void walkDashed(Walk& walk, i64 count, std::uint32_t pixel, const DashRuns& dashes, i64 phase) {
    if (dashes.solid()) {
        step<mix, true>(walk, count, pixel);
        return;
    }
    i64 into = phase % dashes.period();
    int index = 0;
    while (into >= dashes.run(index)) into -= dashes.run(index++);
    i64 left = dashes.run(index) - into;
    while (count > 0) {
        const i64 chunk = std::min(left, count);
        if (index % 2 == 0) {
            step<mix, true>(walk, chunk, pixel);
        } else {
            step<mix, false>(walk, chunk, pixel);
        }
        count -= chunk;
        left -= chunk;
        if (left == 0) {
            index = (index + 1) % dashes.count();
            left = dashes.run(index);
        }
    }
}

}  // namespace

i64 thinSegment(const Canvas& canvas, i64 x0, i64 y0, i64 x1, i64 y1, bool withEnd,
                const Paint& pen, const DashRuns& dashes, i64 phase) {
    const i64 dx = x1 - x0;
    const i64 dy = y1 - y0;
    const i64 steps = std::max(std::llabs(dx), std::llabs(dy));
    const i64 nextPhase = dashes.solid() ? 0 : (phase + steps) % dashes.period();
    const ClipBox& clip = canvas.clip();
    if (clip.empty() || (steps == 0 && !withEnd)) return nextPhase;
    if (steps == 0) {
        if (x0 >= clip.left && x0 < clip.right && y0 >= clip.top && y0 < clip.bottom &&
            dashes.onAt(phase))
            pen.span(canvas.row(int(y0)), int(y0), int(x0), int(x0) + 1);
        return nextPhase;
    }
    // Segments wholly beyond one edge of the box, as most of a flattened giant curve is.
    if ((x0 < clip.left && x1 < clip.left) || (x0 >= clip.right && x1 >= clip.right) ||
        (y0 < clip.top && y1 < clip.top) || (y0 >= clip.bottom && y1 >= clip.bottom))
        return nextPhase;

    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const i64 major = xMajor ? std::llabs(dx) : std::llabs(dy);
    const i64 minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const i64 majorStart = xMajor ? x0 : y0;
    const i64 minorStart = xMajor ? y0 : x0;
    const i64 majorLow = xMajor ? clip.left : clip.top;
    const i64 majorHigh = (xMajor ? clip.right : clip.bottom) - 1;
    const i64 minorLow = xMajor ? clip.top : clip.left;
    const i64 minorHigh = (xMajor ? clip.bottom : clip.right) - 1;

    i128 first = 0;
    i128 last = withEnd ? steps : steps - 1;
    // A segment with both ends inside the box, as nearly every one is, needs no clipping.
    const bool inside = x0 >= clip.left && x0 < clip.right && x1 >= clip.left && x1 < clip.right &&
                        y0 >= clip.top && y0 < clip.bottom && y1 >= clip.top && y1 < clip.bottom;
    if (!inside) {
        // Steps whose major coordinate lies inside the box...
        if (majorSign > 0) {
            first = std::max<i128>(first, majorLow - majorStart);
            last = std::min<i128>(last, majorHigh - majorStart);
        } else {
            first = std::max<i128>(first, majorStart - majorHigh);
            last = std::min<i128>(last, majorStart - majorLow);
        }
        // ... and whose minor offset q(i) lies within [low, high].
        const i128 low = minorSign > 0 ? minorLow - minorStart : minorStart - minorHigh;
        const i128 high = minorSign > 0 ? minorHigh - minorStart : minorStart - minorLow;
        if (minor == 0) {
            if (low > 0 || high < 0) return nextPhase;
        } else {
            first = std::max(first, ceilDiv(2 * i128(major) * low - major, 2 * i128(minor)));
            last =
                std::min(last, ceilDiv(2 * i128(major) * (high + 1) - major, 2 * i128(minor)) - 1);
        }
    }
    if (first > last) return nextPhase;

    const i128 numerator = 2 * first * minor + major;
    const i64 minorOffset = i64(quotient(numerator, 2 * i128(major)));
    const i64 majorAt = majorStart + majorSign * i64(first);
    const i64 minorAt = minorStart + minorSign * minorOffset;
    const i64 x = xMajor ? majorAt : minorAt;
    const i64 y = xMajor ? minorAt : majorAt;
    const std::ptrdiff_t stride = canvas.stride();
    Walk walk{canvas.row(0),
              std::ptrdiff_t(y) * stride + std::ptrdiff_t(x),
              xMajor ? majorSign : majorSign * stride,
              xMajor ? minorSign * stride : minorSign,
              i64(remainder(numerator, 2 * i128(major))),
              2 * minor,
              2 * major};
    const i64 count = i64(last - first) + 1;
    const i64 startPhase = dashes.solid() ? 0 : (phase + i64(first)) % dashes.period();

    if (minor == 0 && xMajor && dashes.solid()) {
        const int left = int(majorSign > 0 ? x : x - count + 1);
        pen.span(canvas.row(int(y)), int(y), left, left + int(count));
    } else if (pen.mix() == Mix::Copy) {
        walkDashed<Mix::Copy>(walk, count, pen.pixel(), dashes, startPhase);
    } else {
        walkDashed<Mix::Xor>(walk, count, pen.pixel(), dashes, startPhase);
    }
    return nextPhase;
}

}  // namespace platform::raster
