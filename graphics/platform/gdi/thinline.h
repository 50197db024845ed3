// One-pixel lines: a Bresenham walk over the part of a segment that the clip box lets through,
// found analytically first, so a segment from INT_MIN to INT_MAX costs the pixels it shows.
// Dashes are walked pixel by pixel along the major axis; their gaps are skipped in one step.
#pragma once

#include "raster.h"

namespace platform::raster {

// A one-pixel pen's dash array as alternating on and off pixel runs over one period, the first
// run on. A dash of length d with its half-pixel square caps covers d + 1 pixels; a gap of g
// leaves g - 1, so a zero gap joins its neighbours.
class DashRuns {
public:
    static DashRuns of(const Pen& pen);

    bool solid() const { return count_ == 0; }
    i64 period() const { return period_; }
    int count() const { return count_; }
    i64 run(int index) const { return runs_[index]; }  // even indices are on
    bool onAt(i64 phase) const;                        // whether that pixel is drawn

private:
    i64 period_ = 0;
    int count_ = 0;
    // Only the first count_ entries are ever read; the rest stay unset, so that a solid pen's
    // runs cost nothing to make on every line.
    i64 runs_[2 * 2 * MAX_DASHES];
};

// Draws the pixels from (x0, y0) to (x1, y1), the end point only when `withEnd`, with the dash
// pattern `phase` pixels into its period. Returns the phase at the end point.
i64 thinSegment(const Canvas& canvas, i64 x0, i64 y0, i64 x1, i64 y1, bool withEnd,
                const Paint& pen, const DashRuns& dashes, i64 phase);

}  // namespace platform::raster
