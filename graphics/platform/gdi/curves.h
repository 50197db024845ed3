// Ellipses and wedges row by row, and their centre lines as polylines. The ellipse of a box is
// the one inscribed in the box's outer edges; a pixel belongs to it when the pixel's centre lies
// strictly inside. Its border pixels (those with a neighbour outside) are the one-pixel outline,
// eight-connected and symmetric in both axes: for a circle, the midpoint circle.
#pragma once

#include <vector>

#include "scanfill.h"
#include "spans.h"

namespace platform::raster {

// A box in device coordinates, corners ordered; left/top inclusive, right/bottom exclusive.
struct Box {
    i64 left;
    i64 top;
    i64 right;
    i64 bottom;
    i64 width() const { return right - left; }
    i64 height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

class EllipseRows {
public:
    explicit EllipseRows(const Box& box)
        : EllipseRows(box.left + box.right, box.top + box.bottom, box.width(), box.height()) {}
    // The ellipse with centre (centreX2 / 2, centreY2 / 2) in box-edge coordinates and these
    // axis lengths: the box's ellipse grown or shrunk about its centre.
    EllipseRows(i64 centreX2, i64 centreY2, i64 width, i64 height);
    SpanSet operator()(i64 y) const {
        i64 lo = 0, hi = 0;
        return span(y, lo, hi) ? SpanSet::of(lo, hi) : SpanSet{};
    }
    // The row's pixels lo..hi; false when the row misses the ellipse.
    bool span(i64 y, i64& lo, i64& hi) const;

private:
    // Below this size in pixels the rows are settled exactly in integers, every product
    // staying under 2^62; larger ellipses keep the floating-point answer alone.
    static constexpr i64 exactSize = i64(1) << 15;

    // w^2 (h^2 - rise^2): the bound below which p^2 h^2 puts pixel centre p inside the row.
    i64 limitAt(i64 rise) const { return widthSquared_ * (heightSquared_ - rise * rise); }

    i64 centreX2_, centreY2_, width_, height_;
    bool exact_;
    i64 widthSquared_ = 0, heightSquared_ = 0;
    i64 middle_;  // the leftmost pixel whose centre is not left of the centre
};

// A whole ellipse row by row without span sets, for the common outline and fill: the interior
// with `interior` and the border with `border`, either of which may be null.
void paintEllipse(const Canvas& canvas, const Box& box, const Paint* interior, const Paint* border);

// The pixels whose centres lie counter-clockwise (as seen on the screen) from the ray through the
// start point to the ray through the end point, both rays included; rays leave the box's centre.
class Wedge {
public:
    Wedge(const Box& box, i64 startX, i64 startY, i64 endX, i64 endY);
    bool full() const { return full_; }  // the two rays coincide
    SpanSet operator()(i64 y) const;
    // Angles of the two rays as parameters t of the box's ellipse (x = a cos t, y = -b sin t),
    // the end one greater than the start one by the sweep, up to a whole turn.
    double startParameter() const { return startT_; }
    double endParameter() const { return endT_; }

private:
    Box box_;
    i64 startX_, startY_, endX_, endY_;  // ray directions, in half pixels
    bool full_ = false;
    bool convex_ = false;  // the sweep is at most half a turn
    double startT_ = 0;
    double endT_ = 0;
};

// The ellipse's centre line, through the centres of its outermost pixels, from parameter t0 to
// t1, as a polyline whose chords stay within a fraction of a pixel of the curve. `reach` is how
// far the stroke spreads beyond the line (the pen's half width), which widens the curve the
// tolerance is measured on.
void flattenEllipse(const Box& box, double t0, double t1, double reach, std::vector<PointD>& out);

// Centre of the box in pixel-centre coordinates.
inline PointD boxCentre(const Box& box) {
    return {(box.left + box.right - 1) / 2.0, (box.top + box.bottom - 1) / 2.0};
}

}  // namespace platform::raster
