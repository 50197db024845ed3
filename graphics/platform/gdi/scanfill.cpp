// The scanline filler: an edge table sorted by first row, an active list, and per row the
// crossings at the row's pixel centres, sorted and walked by the fill rule. An edge's crossing
// is worked out from its upper end on every row, (y - y0) * dx / dy, rather than accumulated, so
// integer outlines land exactly on integer crossings and two shapes sharing an edge agree.
#include "scanfill.h"

#include <algorithm>

namespace platform::raster {

namespace {
using Doubles2 = double __attribute__((vector_size(16)));
}  // namespace

void ScanFiller::reset(const ClipBox& clip) {
    clip_ = clip;
    edges_.clear();
}

void ScanFiller::addEdge(PointD from, PointD to) {
    edges_.emplace_back();
    if (!ScanEdge::make(from, to, clip_, edges_.back())) edges_.pop_back();
}

void ScanFiller::addPolygon(const PointD* points, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) addEdge(points[i], points[(i + 1) % count]);
}

void ScanFiller::fill(const Canvas& canvas, const Paint& paint, FillRule rule) {
    if (edges_.empty()) return;
    std::sort(edges_.begin(), edges_.end(),
              [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
    active_.clear();
    // Crossings far outside the box are pinned just outside it before they become integers.
    const double pinLeft = clip_.left - 1.0;
    const double pinRight = clip_.right + 1.0;

    std::size_t next = 0;
    int y = edges_.front().firstRow;
    while (y < clip_.bottom) {
        while (next < edges_.size() && edges_[next].firstRow == y) active_.push_back(next++);
        std::erase_if(active_, [&](std::size_t e) { return edges_[e].endRow <= y; });
        if (active_.empty()) {
            if (next == edges_.size()) break;
            y = edges_[next].firstRow;  // skip the empty rows up to the next edge
            continue;
        }

        crossings_.clear();
        for (std::size_t e : active_) {
            const Edge& edge = edges_[e];
            crossings_.push_back({std::clamp(edge.crossing(y), pinLeft, pinRight), edge.direction});
        }
        std::sort(crossings_.begin(), crossings_.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });

        int winding = 0;
        double spanStart = 0;
        for (const Crossing& crossing : crossings_) {
            const bool wasInside = winding != 0;
            winding = rule == FillRule::Winding ? winding + crossing.direction : winding ^ 1;
            const bool isInside = winding != 0;
            if (!wasInside && isInside) {
                spanStart = crossing.x;
            } else if (wasInside && !isInside) {
                canvas.fill(y, ceilToInt(spanStart), ceilToInt(crossing.x), paint);
            }
        }
        ++y;
    }
}

void fillConvex(const SpanPainter& painterIn, const ClipBox& clip, const PointD* points,
                int count) {
    const SpanPainter painter = painterIn;  // a local copy keeps its fields in registers
    // A convex outline's edges drawn downwards make one chain from its top to its bottom and
    // those drawn upwards the other; each row crosses one edge of each chain.
    constexpr int maxCorners = 8;
    ScanEdge edges[maxCorners];
    int down[maxCorners], up[maxCorners];  // indices into edges, by first row
    int edgeCount = 0, downCount = 0, upCount = 0;
    for (int i = 0; i < count && i < maxCorners; ++i) {
        if (!ScanEdge::make(points[i], points[(i + 1) % count], clip, edges[edgeCount])) continue;
        const bool downwards = edges[edgeCount].direction > 0;
        int* chain = downwards ? down : up;
        int at = downwards ? downCount++ : upCount++;
        for (; at > 0 && edges[chain[at - 1]].firstRow > edges[edgeCount].firstRow; --at)
            chain[at] = chain[at - 1];
        chain[at] = edgeCount++;
    }
    // Pinned as the filler pins its crossings.
    const Doubles2 pinLeft = {clip.left - 1.0, clip.left - 1.0};
    const Doubles2 pinRight = {clip.right + 1.0, clip.right + 1.0};
    for (int d = 0, u = 0; d < downCount && u < upCount;) {
        const ScanEdge& a = edges[down[d]];
        const ScanEdge& b = edges[up[u]];
        const int top = std::max(a.firstRow, b.firstRow);
        const int bottom = std::min(a.endRow, b.endRow);
        // Both crossings of a row at once, each as ScanEdge::crossing works it out.
        const Doubles2 x = {a.x, b.x}, upper = {a.y, b.y}, dx = {a.dx, b.dx}, dy = {a.dy, b.dy};
        for (int y = top; y < bottom; ++y) {
            const Doubles2 row = {double(y), double(y)};
            Doubles2 crossings = x + ((row - upper) * dx) / dy;
            crossings = crossings < pinLeft ? pinLeft : crossings;
            crossings = crossings > pinRight ? pinRight : crossings;
            const double lo = std::min(crossings[0], crossings[1]);
            const double hi = std::max(crossings[0], crossings[1]);
            painter(y, ceilToInt(lo), ceilToInt(hi));
        }
        // Move on whichever edge ends first (both, when they end together).
        const int next = std::max(top, bottom);
        if (a.endRow <= next) ++d;
        if (b.endRow <= next) ++u;
    }
}

ScanFiller& threadFiller() {
    thread_local ScanFiller filler;
    return filler;
}

}  // namespace platform::raster
