// Wide segments row by row. On each row the band is an interval worked out from the band's two
// long sides; how far along the segment that interval reaches tells which dashes it meets, and
// each dash cuts it to the interval between its two caps. A row thus costs a few products and
// the dashes it meets, and the whole stroke one loop over its rows.
#include "wideline.h"

#include <algorithm>
#include <cmath>

namespace platform::raster {

WideDashes::WideDashes(const Pen& pen) {
    if ((pen.style & PS_STYLE_MASK) != PS_USERSTYLE || pen.dashes.empty()) return;
    const std::size_t size = std::min<std::size_t>(pen.dashes.size(), MAX_DASHES);
    for (std::size_t j = 0; j < size; ++j) lengths[j] = pen.dashes[j];
    count = size;
    // An odd array repeats with dash and gap swapped; doubling it gives the true period.
    if (count % 2) {
        for (std::size_t j = 0; j < size; ++j) lengths[size + j] = lengths[j];
        count *= 2;
    }
    for (std::size_t j = 0; j < count; ++j) {
        period += lengths[j];
        if (j % 2 && lengths[j] > pen.width) solid = false;
    }
    if (period == 0) solid = true;
}

namespace {

struct Span {
    i64 from;
    i64 to;  // empty when from >= to
};

// One row of the band and how the segment's length maps onto it.
struct Row {
    double down;     // the row's distance below a
    double bandLo;   // the band's crossings, pinned
    double bandHi;
    double base;     // where s = 0 crosses the row, and how x moves per unit of s
    double step;
    double uy;
    bool upright;    // s is the same all along the row

    // The pixels of the band where sigma0 <= s <= sigma1.
    Span slab(double sigma0, double sigma1) const {
        if (upright) {
            const double lowY = std::min(sigma0 * uy, sigma1 * uy);
            const double highY = std::max(sigma0 * uy, sigma1 * uy);
            if (!(down >= lowY && down < highY)) return {0, 0};
            return {ceilToInt(bandLo), ceilToInt(bandHi)};
        }
        const double x0 = base + sigma0 * step, x1 = base + sigma1 * step;
        const double lo = std::max(bandLo, std::min(x0, x1));
        const double hi = std::min(bandHi, std::max(x0, x1));
        return lo < hi ? Span{ceilToInt(lo), ceilToInt(hi)} : Span{0, 0};
    }
};

}  // namespace

void strokeWideSegment(const SpanPainter& painterIn, const ClipBox& clip, PointD a, PointD b,
                       double halfWidth, const WideDashes& dashes) {
    const SpanPainter painter = painterIn;  // a local copy keeps its fields in registers
    const double h = halfWidth;
    // The direction and normal as the stroker's pieces take them.
    const PointD d{b.x - a.x, b.y - a.y};
    const double length = std::hypot(d.x, d.y);
    const double scale = 1 / length;
    const PointD u{d.x * scale, d.y * scale};
    const PointD n{-u.y, u.x};

    // The rows of the whole stroke, caps included.
    const double corners[4] = {a.y - u.y * h + n.y * h, a.y - u.y * h - n.y * h,
                               b.y + u.y * h + n.y * h, b.y + u.y * h - n.y * h};
    const double top = *std::min_element(corners, corners + 4);
    const double bottom = *std::max_element(corners, corners + 4);
    const int firstRow = int(std::max<double>(ceilOf(top), clip.top));
    const int endRow = int(std::min<double>(ceilOf(bottom), clip.bottom));

    // Along the normal, t = (x - a.x) n.x + (y - a.y) n.y, the band is |t| <= h: on a row it
    // reaches bandReach either side of a centre moving bandSlope a row, or, when the segment
    // is level, it holds whole rows.
    const bool levelBand = n.x == 0;
    const double bandSlope = levelBand ? 0 : -n.y / n.x;
    const double bandReach = levelBand ? 0 : h / std::abs(n.x);
    // Along the segment, s = (x - a.x) u.x + (y - a.y) u.y; on a row, s = sigma at x =
    // a.x + (y - a.y) slabShift + sigma slabStep, or, when the segment is upright, everywhere
    // on the row or nowhere.
    const bool uprightSlabs = u.x == 0;
    const double slabStep = uprightSlabs ? 0 : 1 / u.x;
    const double slabShift = uprightSlabs ? 0 : -u.y / u.x;
    // A product in place of a division on every row; the period entered early absorbs its
    // rounding.
    const double perPeriod = dashes.solid ? 0 : 1 / dashes.period;
    // Crossings far outside the box are pinned just outside it, as the filler pins them.
    const double pinLeft = clip.left - 1.0;
    const double pinRight = clip.right + 1.0;

    for (int y = firstRow; y < endRow; ++y) {
        const double down = y - a.y;
        double bandLo = pinLeft, bandHi = pinRight;
        if (levelBand) {
            if (!(down >= -h && down < h)) continue;
        } else {
            const double centre = a.x + down * bandSlope;
            bandLo = std::max(centre - bandReach, pinLeft);
            bandHi = std::min(centre + bandReach, pinRight);
            if (!(bandLo < bandHi)) continue;
        }
        const Row row{down, bandLo, bandHi, a.x + down * slabShift, slabStep, u.y, uprightSlabs};
        if (dashes.solid) {
            const Span span = row.slab(-h, length + h);
            painter(y, span.from, span.to);
            continue;
        }
        // The dashes whose caps reach the part of the segment this row of the band covers,
        // from the period before the first that can: a dash is no longer than its period.
        // Their spans come in order along the row (the segment crosses the row one way), so
        // each is joined with the one before when they overlap or touch, and an exclusive-or
        // pen paints no pixel twice.
        const double sA = (bandLo - a.x) * u.x + down * u.y;
        const double sB = (bandHi - a.x) * u.x + down * u.y;
        const double sLo = std::min(sA, sB), sHi = std::max(sA, sB);
        double base = std::max(0.0, (floorOf((sLo - h) * perPeriod) - 1) * dashes.period);
        Span pending{0, 0};
        for (bool more = true; more; base += dashes.period) {
            if (base + dashes.period == base) break;  // beyond the precision of the path
            double start = base;
            for (std::size_t j = 0; j < dashes.count; j += 2) {
                if (start - h > sHi || start > length) {
                    more = false;
                    break;
                }
                const double end = start + dashes.lengths[j];
                const Span span = end + h >= sLo
                                      ? row.slab(start - h, std::min(end, length) + h)
                                      : Span{0, 0};
                if (span.from < span.to) {
                    if (pending.from < pending.to && span.from <= pending.to &&
                        span.to >= pending.from) {
                        pending = {std::min(pending.from, span.from), std::max(pending.to, span.to)};
                    } else {
                        painter(y, pending.from, pending.to);
                        pending = span;
                    }
                }
                start = end + dashes.lengths[j + 1];
            }
        }
        painter(y, pending.from, pending.to);
    }
}

}  // namespace platform::raster
