// Set operations on a row's runs, by merging the sorted run lists.
#include "spans.h"

namespace platform::raster {

SpanSet SpanSet::of(i64 lo, i64 hi) {
    SpanSet set;
    set.push(lo, hi);
    return set;
}

void SpanSet::push(i64 lo, i64 hi) {
    if (hi < lo) return;
    if (size_ > 0 && lo <= runs_[size_ - 1].hi + 1) {
        runs_[size_ - 1].hi = std::max(runs_[size_ - 1].hi, hi);
        return;
    }
    // The shapes produce at most four runs; a longer list would mean a broken shape, and its
    // extra runs are left out rather than written past the end.
    if (size_ < capacity) runs_[size_++] = {lo, hi};
}

SpanSet SpanSet::eroded() const {
    SpanSet result;
    for (int i = 0; i < size_; ++i) result.push(runs_[i].lo + 1, runs_[i].hi - 1);
    return result;
}

SpanSet intersect(const SpanSet& a, const SpanSet& b) {
    SpanSet result;
    int i = 0;
    int j = 0;
    while (i < a.size_ && j < b.size_) {
        result.push(std::max(a.runs_[i].lo, b.runs_[j].lo), std::min(a.runs_[i].hi, b.runs_[j].hi));
        if (a.runs_[i].hi < b.runs_[j].hi) {
            ++i;
        } else {
            ++j;
        }
    }
    return result;
}

SpanSet unite(const SpanSet& a, const SpanSet& b) {
    SpanSet result;
    int i = 0;
    int j = 0;
    while (i < a.size_ || j < b.size_) {
        const bool fromA = j == b.size_ || (i < a.size_ && a.runs_[i].lo <= b.runs_[j].lo);
        const SpanSet::Run& run = fromA ? a.runs_[i++] : b.runs_[j++];
        result.push(run.lo, run.hi);
    }
    return result;
}

SpanSet subtract(const SpanSet& a, const SpanSet& b) {
    SpanSet result;
    int j = 0;
    for (int i = 0; i < a.size_; ++i) {
        i64 lo = a.runs_[i].lo;
        const i64 hi = a.runs_[i].hi;
        while (j < b.size_ && b.runs_[j].hi < lo) ++j;
        for (int k = j; k < b.size_ && b.runs_[k].lo <= hi && lo <= hi; ++k) {
            result.push(lo, b.runs_[k].lo - 1);
            lo = b.runs_[k].hi + 1;
        }
        result.push(lo, hi);
    }
    return result;
}

}  // namespace platform::raster
