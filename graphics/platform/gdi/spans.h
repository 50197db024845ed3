// Small sets of pixel runs on one row, the currency of the row-by-row shape routines: a shape
// answers which pixels of a row it covers, and set operations between neighbouring rows give
// its border and interior without looking at any pixel.
#pragma once

#include "raster.h"

namespace platform::raster {

// Sorted, disjoint runs lo..hi (inclusive). The shapes here need at most four runs a row.
class SpanSet {
public:
    struct Run {
        i64 lo;
        i64 hi;
    };
    static constexpr i64 unbounded = i64(1) << 62;  // stands for an open end

    static SpanSet of(i64 lo, i64 hi);  // empty when hi < lo
    static SpanSet everything() { return of(-unbounded, unbounded); }

    int size() const { return size_; }
    const Run& operator[](int index) const { return runs_[index]; }

    SpanSet eroded() const;  // each run without its two end pixels
    friend SpanSet intersect(const SpanSet& a, const SpanSet& b);
    friend SpanSet unite(const SpanSet& a, const SpanSet& b);
    friend SpanSet subtract(const SpanSet& a, const SpanSet& b);

private:
    void push(i64 lo, i64 hi);
    static constexpr int capacity = 8;
    Run runs_[capacity] = {};
    int size_ = 0;
};

inline void paintRow(const Canvas& canvas, int y, const SpanSet& runs, const Paint& paint) {
    for (int i = 0; i < runs.size(); ++i) canvas.fill(y, runs[i].lo, runs[i].hi + 1, paint);
}

// Walks the visible rows of a shape given row by row, handing each row's interior (pixels whose
// four neighbours are inside too) and border (the rest) to `visit`.
template <class Rows, class Visit>
void forEachRow(const ClipBox& clip, i64 top, i64 bottom, const Rows& rows, const Visit& visit) {
    const i64 first = std::max<i64>(top, clip.top);
    const i64 end = std::min<i64>(bottom, clip.bottom);
    if (first >= end) return;
    SpanSet above = rows(first - 1);
    SpanSet here = rows(first);
    for (i64 y = first; y < end; ++y) {
        const SpanSet below = rows(y + 1);
        const SpanSet inner = intersect(intersect(here.eroded(), above), below);
        visit(int(y), inner, subtract(here, inner));
        above = here;
        here = below;
    }
}

}  // namespace platform::raster
