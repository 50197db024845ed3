// Stroking a path with a device context's pen. One-pixel pens walk the pixels of each segment
// (see thinline.h). Wider pens turn every dash into pieces (a quad per segment, square caps a
// half width long at the dash's ends, a bevel triangle at each corner inside the dash) and fill
// all pieces of the call at once under the winding rule, so overlaps are painted once and an
// exclusive-or stroke drawn twice restores the page.
#pragma once

#include <cstddef>

#include "scanfill.h"

namespace platform::raster {

bool penDraws(const DeviceContext& dc);  // a pen is selected and it is not PS_NULL
bool penIsThin(const Pen& pen);          // one pixel wide
bool penIsSolid(const Pen& pen);         // no gap shows between its dashes
bool penIsThinSolid(const Pen& pen);     // one pixel wide, without gaps

// Strokes the path through `points` (device coordinates); a closed path also strokes the
// segment back to the first point. With a one-pixel pen the last point of an open path is
// painted when the pen is geometric (its square cap covers it) and left out when cosmetic.
void strokePath(const DeviceContext& dc, const Canvas& canvas, const PointD* points,
                std::size_t count, bool closed);

}  // namespace platform::raster
