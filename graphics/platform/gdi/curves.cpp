// Ellipse rows, wedge rows and ellipse flattening. Work is done in half pixels so that the box's
// centre and the pixel centres are integers: pixel x has centre 2x + 1 and the box centre is
// left + right. Row extents come from one square root each; wedge limits are exact, from
// half-plane tests solved for x in 128-bit arithmetic.
#include "curves.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace platform::raster {

bool EllipseRows::span(i64 y, i64& lo, i64& hi) const {
    const i64 rise = std::llabs(2 * y + 1 - centreY2_);
    if (width_ <= 0 || rise >= height_) return false;
    // Inside: |2x + 1 - centreX2| < reach, the half-chord at this row in half pixels.
    const double reach = double(width_) *
                         std::sqrt(double(height_ - rise) * double(height_ + rise)) /
                         double(height_);
    const double centre = double(centreX2_ - 1);
    lo = i64(std::floor((centre - reach) / 2)) + 1;
    hi = i64(std::ceil((centre + reach) / 2)) - 1;
    return lo <= hi;
}

void paintEllipse(const Canvas& canvas, const Box& box, const Paint* interior,
                  const Paint* border) {
    const ClipBox& clip = canvas.clip();
    const i64 first = std::max<i64>(box.top, clip.top);
    const i64 end = std::min<i64>(box.bottom, clip.bottom);
    if (first >= end) return;
    const EllipseRows rows(box);
    struct Row {
        i64 lo = 1;
        i64 hi = 0;  // empty
    } above, here, below;
    rows.span(first - 1, above.lo, above.hi);
    rows.span(first, here.lo, here.hi);
    for (i64 y = first; y < end; ++y, above = here, here = below) {
        below = Row{};
        rows.span(y + 1, below.lo, below.hi);
        if (here.lo > here.hi) continue;
        // Interior: pixels whose four neighbours are inside too.
        const i64 innerLo = std::max({here.lo + 1, above.lo, below.lo});
        const i64 innerHi = std::min({here.hi - 1, above.hi, below.hi});
        const Paint* edge = border ? border : interior;
        if (innerLo > innerHi) {
            if (edge) canvas.fill(int(y), here.lo, here.hi + 1, *edge);
            continue;
        }
        if (interior) canvas.fill(int(y), innerLo, innerHi + 1, *interior);
        if (edge) {
            canvas.fill(int(y), here.lo, innerLo, *edge);
            canvas.fill(int(y), innerHi + 1, here.hi + 1, *edge);
        }
    }
}

namespace {

// The x whose pixel centres p = 2x + 1 - sumX satisfy coefficient * p >= bound.
SpanSet halfLine(i128 coefficient, i128 bound, i64 sumX) {
    const i128 limit = SpanSet::unbounded;
    if (coefficient == 0) return bound <= 0 ? SpanSet::everything() : SpanSet{};
    if (coefficient > 0) {
        const i128 p = ceilDiv(bound, coefficient);
        const i128 x = ceilDiv(p + sumX - 1, 2);
        return x > limit ? SpanSet{} : SpanSet::of(i64(std::max(x, -limit)), SpanSet::unbounded);
    }
    const i128 p = floorDiv(-bound, -coefficient);
    const i128 x = floorDiv(p + sumX - 1, 2);
    return x < -limit ? SpanSet{} : SpanSet::of(-SpanSet::unbounded, i64(std::min(x, limit)));
}

// Screen-counter-clockwise turn from a to b: positive when b lies less than half a turn
// counter-clockwise of a (y grows downwards).
i128 turn(i128 ax, i128 ay, i128 bx, i128 by) {
    return ay * bx - ax * by;
}

}  // namespace

Wedge::Wedge(const Box& box, i64 startX, i64 startY, i64 endX, i64 endY)
    : box_(box),
      startX_(2 * startX - (box.left + box.right)),
      startY_(2 * startY - (box.top + box.bottom)),
      endX_(2 * endX - (box.left + box.right)),
      endY_(2 * endY - (box.top + box.bottom)) {
    // A radial point at the centre gives no direction; it counts as pointing right.
    if (startX_ == 0 && startY_ == 0) startX_ = 1;
    if (endX_ == 0 && endY_ == 0) endX_ = 1;
    const i128 sweep = turn(startX_, startY_, endX_, endY_);
    const i128 dot = i128(startX_) * endX_ + i128(startY_) * endY_;
    full_ = sweep == 0 && dot > 0;
    convex_ = sweep > 0 || (sweep == 0 && dot < 0);

    // The ray through (dx, dy) meets the centre line x = a cos t, y = -b sin t where
    // tan t = (-dy / b) / (dx / a); the half axes enter only through their ratio.
    const double a = double(box.width() - 1);
    const double b = double(box.height() - 1);
    startT_ = std::atan2(-double(startY_) * a, double(startX_) * b);
    endT_ = std::atan2(-double(endY_) * a, double(endX_) * b);
    constexpr double turnAngle = 2 * std::numbers::pi;
    if (full_) {
        endT_ = startT_ + turnAngle;
    } else {
        while (endT_ <= startT_) endT_ += turnAngle;
        while (endT_ > startT_ + turnAngle) endT_ -= turnAngle;
    }
}

SpanSet Wedge::operator()(i64 y) const {
    if (full_) return SpanSet::everything();
    const i128 py = 2 * y + 1 - (box_.top + box_.bottom);
    const i64 sumX = box_.left + box_.right;
    // turn(start, p) >= 0  <=>  startY * px >= startX * py
    const SpanSet afterStart = halfLine(startY_, i128(startX_) * py, sumX);
    // turn(p, end) >= 0  <=>  -endY * px >= -endX * py
    const SpanSet beforeEnd = halfLine(-i128(endY_), -i128(endX_) * py, sumX);
    return convex_ ? intersect(afterStart, beforeEnd) : unite(afterStart, beforeEnd);
}

void flattenEllipse(const Box& box, double t0, double t1, double reach, std::vector<PointD>& out) {
    out.clear();
    const PointD centre = boxCentre(box);
    const double a = (box.width() - 1) / 2.0;
    const double b = (box.height() - 1) / 2.0;
    // Chords of angle step d stray r (1 - cos(d / 2)) from a circle of radius r.
    constexpr double tolerance = 0.2;
    const double radius = std::max(a, b) + reach;
    const double step =
        radius > tolerance ? 2 * std::acos(1 - tolerance / radius) : std::numbers::pi / 2;
    constexpr double maxChords = 1 << 18;
    const double chords = std::clamp(std::ceil((t1 - t0) / step), 4.0, maxChords);
    const int count = int(chords);
    out.reserve(std::size_t(count) + 1);
    // Step by rotation, taking the exact sine and cosine again every so often so that rounding
    // cannot build up over the quarter million chords of a giant ellipse.
    const double delta = (t1 - t0) / count;
    const double cosDelta = std::cos(delta), sinDelta = std::sin(delta);
    double c = 0, s = 0;
    for (int i = 0; i <= count; ++i) {
        if (i % 256 == 0 || i == count) {
            const double t = i == count ? t1 : t0 + delta * i;
            c = std::cos(t);
            s = std::sin(t);
        }
        out.push_back({centre.x + a * c, centre.y - b * s});
        const double next = c * cosDelta - s * sinDelta;
        s = s * cosDelta + c * sinDelta;
        c = next;
    }
}

}  // namespace platform::raster
