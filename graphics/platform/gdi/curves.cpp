// Ellipse rows, wedge rows and ellipse flattening. Work is done in half pixels so that the box's
// centre and the pixel centres are integers: pixel x has centre 2x + 1 and the box centre is
// left + right. Row extents come from one square root each; wedge limits are exact, from
// half-plane tests solved for x in 128-bit arithmetic.
#include "curves.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace platform::raster {

EllipseRows::EllipseRows(i64 centreX2, i64 centreY2, i64 width, i64 height)
    : centreX2_(centreX2),
      centreY2_(centreY2),
      width_(width),
      height_(height),
      exact_(width > 0 && height > 0 && width <= exactSize && height <= exactSize),
      middle_(i64(ceilDiv(centreX2 - 1, 2))) {
    if (exact_) {
        widthSquared_ = width * width;
        heightSquared_ = height * height;
    }
}

bool EllipseRows::span(i64 y, i64& lo, i64& hi) const {
    const i64 rise = std::llabs(2 * y + 1 - centreY2_);
    if (width_ <= 0 || rise >= height_) return false;
    if (exact_) {
        // Pixel x is inside when p^2 h^2 < w^2 (h^2 - rise^2), p = 2x + 1 - centreX2, that is
        // when the whole number p^2 is below that bound over h^2 rounded up. The widest |p| is
        // then the integer square root of the rounded bound less one, which stays under 2^30,
        // where a double's root never rounds across a whole number. No row waits on another.
        // A circle's bound, w^2 (w^2 - rise^2) over w^2, is whole: no division.
        const i64 bound = width_ == height_
                              ? heightSquared_ - rise * rise - 1
                              : (limitAt(rise) + heightSquared_ - 1) / heightSquared_ - 1;
        const i64 widest = i64(std::sqrt(double(bound)));
        hi = (widest + centreX2_ - 1) >> 1;  // floor of the half
        lo = centreX2_ - 1 - hi;
        return hi >= middle_;
    }
    // Inside: |2x + 1 - centreX2| < reach, the half-chord at this row in half pixels.
    const double reach = double(width_) *
                         std::sqrt(double(height_ - rise) * double(height_ + rise)) /
                         double(height_);
    const double centre = double(centreX2_ - 1);
    hi = i64(ceilOf((centre + reach) / 2)) - 1;
    lo = i64(floorOf((centre - reach) / 2)) + 1;
    return lo <= hi;
}

void paintEllipse(const Canvas& canvas, const Box& box, const Paint* interior,
                  const Paint* border) {
    const ClipBox& clip = canvas.clip();
    const i64 first = std::max<i64>(box.top, clip.top);
    const i64 end = std::min<i64>(box.bottom, clip.bottom);
    if (first >= end) return;
    const EllipseRows rows(box);
    const Paint* edge = border ? border : interior;

    // Row y and row mirror - y hold the same pixels, and so do their neighbours: each pair is
    // worked out once, from its upper row u, and painted on both rows that are visible.
    const i64 mirror = box.top + box.bottom - 1;
    const auto upper = [mirror](i64 y) { return std::min(y, mirror - y); };
    const i64 from = std::min(upper(first), upper(end - 1));
    const i64 to = upper(std::clamp(i64(floorDiv(mirror, 2)), first, end - 1));

    // The upper rows from - 1 .. to + 1, each on its own, before any pixel is painted.
    struct Row {
        i64 lo = 1;
        i64 hi = 0;  // empty
        bool empty() const { return lo > hi; }
    };
    thread_local std::vector<Row> upperRows;
    upperRows.resize(std::size_t(to - from + 3));
    for (std::size_t i = 0; i < upperRows.size(); ++i) {
        i64 lo = 1, hi = 0;
        upperRows[i] = rows.span(from - 1 + i64(i), lo, hi) ? Row{lo, hi} : Row{};
    }

    const Paint none;
    const SpanPainter paintInterior(canvas, interior ? *interior : none);
    const SpanPainter paintEdge(canvas, edge ? *edge : none);
    // A plain outline round a plain fill with the figure's columns inside the clip box, as
    // nearly every filled circle is: a row's edges can go as eight-pixel stores from its ends,
    // which the interior, painted next, overwrites where an edge is narrower, rather than as
    // stores sized to edges whose widths change from row to row.
    const auto plain = [](const Paint* paint) {
        return paint && paint->isSolid() && paint->mix() == Mix::Copy;
    };
    const bool plainRows =
        plain(interior) && plain(border) && box.left >= clip.left && box.right <= clip.right;
    const std::uint32_t interiorPixel = interior ? interior->pixel() : 0;
    const std::uint32_t edgePixel = edge ? edge->pixel() : 0;
    std::uint32_t* const pixels = canvas.row(0);
    const std::ptrdiff_t stride = canvas.stride();
    constexpr i64 edgeStore = 8;
    const Row* const upperEnd = upperRows.data() + upperRows.size() - 1;
    i64 u = from;
    for (const Row* here = upperRows.data() + 1; here != upperEnd; ++here, ++u) {
        if (here->empty()) continue;
        // Interior: pixels whose four neighbours are inside too.
        const i64 innerLo = std::max({here->lo + 1, here[-1].lo, here[1].lo});
        const i64 innerHi = std::min({here->hi - 1, here[-1].hi, here[1].hi});
        const i64 lo = here->lo, hi = here->hi;
        // The middle row of an odd box is its own mirror image, and is painted once.
        const i64 pair[2] = {u, mirror - u};
        for (int k = 0, rowsOfPair = mirror - u != u ? 2 : 1; k < rowsOfPair; ++k) {
            const i64 y = pair[k];
            if (y < first || y >= end) continue;
            if (plainRows && innerLo <= innerHi && hi - lo >= edgeStore - 1 &&
                innerLo - lo <= edgeStore && hi - innerHi <= edgeStore) {
                std::uint32_t* const row = pixels + std::ptrdiff_t(y) * stride;
                Paint::fillSolidSpan(row + lo, row + lo + edgeStore, edgePixel);
                Paint::fillSolidSpan(row + hi + 1 - edgeStore, row + hi + 1, edgePixel);
                Paint::fillSolidSpan(row + innerLo, row + innerHi + 1, interiorPixel);
                continue;
            }
            if (innerLo > innerHi) {
                if (edge) paintEdge(int(y), lo, hi + 1);
                continue;
            }
            if (interior) paintInterior(int(y), innerLo, innerHi + 1);
            if (edge) {
                paintEdge(int(y), lo, innerLo);
                paintEdge(int(y), innerHi + 1, hi + 1);
            }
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
