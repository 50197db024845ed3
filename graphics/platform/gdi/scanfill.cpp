// The scanline filler: an edge table sorted by first row, an active list, and per row the
// crossings at the row's pixel centres, sorted and walked by the fill rule. An edge's crossing
// is worked out from its upper end on every row, (y - y0) * dx / dy, rather than accumulated, so
// integer outlines land exactly on integer crossings and two shapes sharing an edge agree.
#include "scanfill.h"

#include <algorithm>
#include <cmath>

namespace platform::raster {

void ScanFiller::reset(const ClipBox& clip) {
    clip_ = clip;
    edges_.clear();
}

void ScanFiller::addEdge(PointD from, PointD to) {
    if (from.y == to.y || clip_.empty()) return;
    const int direction = from.y < to.y ? 1 : -1;
    if (direction < 0) std::swap(from, to);
    // Rows whose centre y satisfies from.y <= y < to.y, limited to the clip box.
    const double first = std::max<double>(std::ceil(from.y), clip_.top);
    const double end = std::min<double>(std::ceil(to.y), clip_.bottom);
    if (first >= end) return;
    edges_.push_back(
        {from.x, from.y, to.x - from.x, to.y - from.y, int(first), int(end), direction});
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
            const double x = edge.x + ((y - edge.y) * edge.dx) / edge.dy;
            crossings_.push_back({std::clamp(x, pinLeft, pinRight), edge.direction});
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
                canvas.fill(y, i64(std::ceil(spanStart)), i64(std::ceil(crossing.x)), paint);
            }
        }
        ++y;
    }
}

ScanFiller& threadFiller() {
    thread_local ScanFiller filler;
    return filler;
}

}  // namespace platform::raster
