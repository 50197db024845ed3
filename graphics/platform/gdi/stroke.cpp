// Path stroking. Wide dashes are measured along the path in pixels. On each segment only the
// stretch that can reach the clip box (Liang-Barsky against the box grown by the pen's reach)
// is walked, and the dash pattern is entered there by division, so a dashed segment millions of
// pixels long costs the dashes that show. When every gap is shorter than the pen is wide the
// caps close the gaps and the path is stroked as one piece.
#include "stroke.h"

#include <cmath>
#include <vector>

#include "thinline.h"
#include "wideline.h"

namespace platform::raster {

bool penDraws(const DeviceContext& dc) {
    return dc.pen && (dc.pen->style & PS_STYLE_MASK) != PS_NULL;
}

bool penIsThin(const Pen& pen) {
    return pen.width <= 1;
}

namespace {

// std::llround without the library call: half-way cases away from zero. Path points of thin
// lines are whole numbers nearly always, and this runs for each end of every line.
i64 nearest(double value) {
    if (!(std::fabs(value) < 4.0e18)) return std::llround(value);
    const i64 whole = i64(value);
    const double rest = value - double(whole);
    return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

PointD operator+(PointD a, PointD b) {
    return {a.x + b.x, a.y + b.y};
}
PointD operator-(PointD a, PointD b) {
    return {a.x - b.x, a.y - b.y};
}
PointD operator*(PointD a, double k) {
    return {a.x * k, a.y * k};
}

// Adds the pen's pieces to the filler, all wound the same way, skipping those that cannot
// reach the clip box. A copying pen may paint a pixel twice to the same effect, so with one
// the pieces are painted as they come (`direct`), each with the filler's own rules, and the
// filler's tables are never built.
class Pieces {
public:
    Pieces(ScanFiller& filler, const ClipBox& clip, double halfWidth, const SpanPainter* direct)
        : filler_(filler), clip_(clip), halfWidth_(halfWidth), direct_(direct) {}

    // The stretch a..b of a segment running along the unit vector u.
    void quad(PointD a, PointD b, PointD u, bool capStart, bool capEnd) {
        const PointD normal = PointD{-u.y, u.x} * halfWidth_;
        if (capStart) a = a - u * halfWidth_;
        if (capEnd) b = b + u * halfWidth_;
        const PointD corners[4] = {a + normal, b + normal, b - normal, a - normal};
        add(corners, 4);
    }

    // The bevel at vertex v between a segment along uIn and the next along uOut: the triangles
    // on both sides, of which the inner one lies within the quads anyway.
    void bevel(PointD v, PointD uIn, PointD uOut) {
        const PointD in = PointD{-uIn.y, uIn.x} * halfWidth_;
        const PointD out = PointD{-uOut.y, uOut.x} * halfWidth_;
        const PointD left[3] = {v, v + in, v + out};
        const PointD right[3] = {v, v - in, v - out};
        add(left, 3);
        add(right, 3);
    }

    // Whether one piece alone covers the whole clip box, so the stroke paints all of it.
    bool coversClip() const { return coversClip_; }

private:
    void add(const PointD* points, int count) {
        if (coversClip_) return;  // the whole box is painted already
        double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
        double area = 0;
        for (int i = 0; i < count; ++i) {
            const PointD& p = points[i];
            const PointD& q = points[(i + 1) % count];
            area += p.x * q.y - q.x * p.y;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        if (area == 0 || maxX < clip_.left - 1 || minX > clip_.right || maxY < clip_.top - 1 ||
            minY > clip_.bottom)
            return;
        if (direct_) {
            fillConvex(*direct_, clip_, points, count);
            return;
        }
        if (!coversClip_ && containsClip(points, count, area)) coversClip_ = true;
        // Quads come out with negative area; every piece is wound that way.
        for (int i = 0; i < count; ++i) {
            const int from = area < 0 ? i : count - i;
            const int to = area < 0 ? (i + 1) % count : count - 1 - i;
            filler_.addEdge(points[from % count], points[to]);
        }
    }

    // The pieces are convex: the box is inside when its corners, grown by a pixel, lie on the
    // inner side of every edge.
    bool containsClip(const PointD* points, int count, double area) const {
        const double l = clip_.left - 1.0, t = clip_.top - 1.0;
        const double r = clip_.right + 1.0, b = clip_.bottom + 1.0;
        const PointD corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
        for (int i = 0; i < count; ++i) {
            const PointD& p = points[i];
            const PointD& q = points[(i + 1) % count];
            for (const PointD& c : corners) {
                const double side = (q.x - p.x) * (c.y - p.y) - (q.y - p.y) * (c.x - p.x);
                if (area < 0 ? side >= 0 : side <= 0) return false;
            }
        }
        return true;
    }

    bool coversClip_ = false;
    ScanFiller& filler_;
    ClipBox clip_;
    double halfWidth_;
    const SpanPainter* direct_;
};

// The parameter range [first, last] of the segment a + t u, 0 <= t <= length, that lies within
// the clip box grown by `margin`; empty when first > last.
void visibleRange(const ClipBox& clip, PointD a, PointD u, double length, double margin,
                  double& first, double& last) {
    first = 0;
    last = length;
    const double low[2] = {clip.left - margin, clip.top - margin};
    const double high[2] = {clip.right - 1 + margin, clip.bottom - 1 + margin};
    const double start[2] = {a.x, a.y};
    const double direction[2] = {u.x, u.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (direction[axis] == 0) {
            if (start[axis] < low[axis] || start[axis] > high[axis]) last = -1;
            continue;
        }
        double enter = (low[axis] - start[axis]) / direction[axis];
        double leave = (high[axis] - start[axis]) / direction[axis];
        if (enter > leave) std::swap(enter, leave);
        first = std::max(first, enter);
        last = std::min(last, leave);
    }
}

void fillPieces(const Canvas& canvas, ScanFiller& filler, const Pieces& pieces,
                const Paint& paint) {
    if (paint.mix() == Mix::Copy) return;  // painted already, piece by piece
    if (!pieces.coversClip()) {
        filler.fill(canvas, paint, FillRule::Winding);
        return;
    }
    const ClipBox& clip = canvas.clip();
    canvas.fillBlock(clip.top, clip.bottom, clip.left, clip.right, paint);
}

}  // namespace

bool penIsSolid(const Pen& pen) {
    return penIsThin(pen) ? DashRuns::of(pen).solid() : WideDashes(pen).solid;
}

bool penIsThinSolid(const Pen& pen) {
    return penIsThin(pen) && DashRuns::of(pen).solid();
}

namespace {

void wideStroke(const Canvas& canvas, const Pen& pen, const Paint& paint, const PointD* points,
                std::size_t count, bool closed) {
    thread_local std::vector<PointD> path;
    path.clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (path.empty() || path.back().x != points[i].x || path.back().y != points[i].y)
            path.push_back(points[i]);
    }
    if (closed && path.size() > 2 && path.back().x == path.front().x &&
        path.back().y == path.front().y)
        path.pop_back();
    const SpanPainter painter(canvas, paint);
    const SpanPainter* direct = paint.mix() == Mix::Copy ? &painter : nullptr;
    if (path.size() == 1 && !closed) {
        // A point: its two square caps make a square, upright as there is no direction.
        const PointD point = path.front();
        ScanFiller& filler = threadFiller();
        filler.reset(canvas.clip());
        Pieces pieces(filler, canvas.clip(), pen.width / 2.0, direct);
        pieces.quad(point, point, {1, 0}, true, true);
        fillPieces(canvas, filler, pieces, paint);
        return;
    }
    if (path.size() < 2) return;
    const WideDashes dashes(pen);
    // One segment needs no joins: its dashes are painted from its own geometry, unless they
    // meet and the pen is exclusive-or, where the filler keeps each pixel to one stroke.
    if (path.size() == 2 && !closed && (direct || dashes.apart(pen.width))) {
        strokeWideSegment(painter, canvas.clip(), path[0], path[1], pen.width / 2.0, dashes);
        return;
    }

    const std::size_t segments = closed ? path.size() : path.size() - 1;
    auto start = [&](std::size_t i) { return path[i % path.size()]; };
    auto direction = [&](std::size_t i) {
        const PointD d = start(i + 1) - start(i);
        return d * (1 / std::hypot(d.x, d.y));
    };

    const double halfWidth = pen.width / 2.0;
    ScanFiller& filler = threadFiller();
    filler.reset(canvas.clip());
    Pieces pieces(filler, canvas.clip(), halfWidth, direct);

    const double margin = 1.5 * halfWidth + 2;  // beyond half a width times the square root of 2
    const ClipBox& clip = canvas.clip();
    auto near = [&](PointD a, PointD b) {
        return std::max(a.x, b.x) >= clip.left - margin &&
               std::min(a.x, b.x) <= clip.right + margin &&
               std::max(a.y, b.y) >= clip.top - margin &&
               std::min(a.y, b.y) <= clip.bottom + margin;
    };
    if (dashes.solid) {
        for (std::size_t i = 0; i < segments; ++i) {
            if (!near(start(i), start(i + 1))) continue;
            pieces.quad(start(i), start(i + 1), direction(i), !closed && i == 0,
                        !closed && i + 1 == segments);
        }
        // The segment into vertex i starts at vertex i - 1; an open path has one vertex more
        // than segments, so the index wraps by the path's size, not by the segments.
        for (std::size_t i = closed ? 0 : 1; i < segments; ++i) {
            if (near(start(i), start(i)))
                pieces.bevel(start(i), direction(i + path.size() - 1), direction(i));
        }
        fillPieces(canvas, filler, pieces, paint);
        return;
    }

    double travelled = 0;  // path length before this segment
    for (std::size_t i = 0; i < segments; ++i) {
        const PointD a = start(i);
        const PointD u = direction(i);
        const PointD d = start(i + 1) - a;
        const double length = std::hypot(d.x, d.y);
        double first = 0;
        double last = 0;
        visibleRange(canvas.clip(), a, u, length, margin, first, last);
        const double segmentEnd = travelled + length;
        const double from = travelled + first;
        const double to = travelled + last;
        // Enter the pattern a period early: a dash begun there may still reach `from`.
        double base = (std::floor(from / dashes.period) - 1) * dashes.period;
        for (bool more = first <= last; more; base += dashes.period) {
            if (base + dashes.period == base) break;  // beyond the precision of the path
            double dashStart = base;
            for (std::size_t j = 0; j < dashes.count && more; j += 2) {
                const double dashEnd = dashStart + dashes.lengths[j];
                if (dashStart > to) {
                    more = false;
                } else if (dashEnd >= from) {
                    const double lo = std::max(dashStart, travelled) - travelled;
                    const double hi = std::min(dashEnd, segmentEnd) - travelled;
                    const bool finalSegment = i + 1 == segments;
                    pieces.quad(a + u * lo, a + u * hi, u, dashStart >= travelled,
                                dashEnd <= segmentEnd || finalSegment);
                    if (dashEnd > segmentEnd && !finalSegment)
                        pieces.bevel(start(i + 1), u, direction(i + 1));
                }
                dashStart = dashEnd + dashes.lengths[j + 1];
            }
        }
        travelled = segmentEnd;
    }
    fillPieces(canvas, filler, pieces, paint);
}

}  // namespace

void strokePath(const DeviceContext& dc, const Canvas& canvas, const PointD* points,
                std::size_t count, bool closed) {
    if (!penDraws(dc) || count == 0 || canvas.empty()) return;
    const Paint paint = penPaint(dc, canvas);
    if (!penIsThin(*dc.pen)) {
        wideStroke(canvas, *dc.pen, paint, points, count, closed);
        return;
    }
    // A geometric pen's square cap, half a pixel long, covers the path's last point; a
    // cosmetic pen leaves it out. A path that ends where it began has painted that point.
    const PointD& first = points[0];
    const PointD& last = points[count - 1];
    const bool capped = (dc.pen->style & PS_TYPE_MASK) == PS_GEOMETRIC && !closed &&
                        (count == 2 || first.x != last.x || first.y != last.y);
    const DashRuns dashes = DashRuns::of(*dc.pen);
    i64 phase = 0;
    const std::size_t segments = closed && count > 1 ? count : std::max<std::size_t>(count, 2) - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        // Segment i runs from point i to the next, the last of a closed path back to the first.
        const PointD& a = points[i];
        const PointD& b = points[i + 1 < count ? i + 1 : 0];
        phase = thinSegment(canvas, nearest(a.x), nearest(a.y), nearest(b.x), nearest(b.y),
                            capped && i + 1 == segments, paint, dashes, phase);
    }
}

}  // namespace platform::raster
