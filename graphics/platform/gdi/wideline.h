// A wide pen along one straight segment. The stroke is the band of the pen's width along the
// segment, cut across by the dashes, each grown by the square caps half a width at both ends;
// a pixel is painted when its centre lies inside, left and top edges inclusive, right and
// bottom exclusive. These are the pixels the stroker's pieces (one quad per dash) cover, found
// from the segment's own geometry rather than through the filler's edge tables.
#pragma once

#include <cstddef>

#include "scanfill.h"

namespace platform::raster {

// A wide pen's dash array in pixels along the path: dash, gap, dash, ... of even length.
struct WideDashes {
    explicit WideDashes(const Pen& pen);

    // Whether no two dashes meet, their caps included: every gap is wider than the pen.
    bool apart(double width) const;

    double lengths[2 * MAX_DASHES] = {};
    std::size_t count = 0;
    double period = 0;
    bool solid = true;  // no gap shows: the caps close every gap, or there are no dashes
};

// Strokes a to b (device coordinates, a != b) with a pen of half width `halfWidth`, its dash
// pattern starting at a, one dash at a time: a pixel where dashes meet is painted by each, so
// with an exclusive-or pen the dashes must be apart.
void strokeWideSegment(const SpanPainter& painter, const ClipBox& clip, PointD a, PointD b,
                       double halfWidth, const WideDashes& dashes);

}  // namespace platform::raster
