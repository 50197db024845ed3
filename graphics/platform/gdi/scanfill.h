// The one scanline filler behind every filled polygon and every wide stroke. A pixel is painted
// when its centre (integer coordinates) lies inside the outline, with left and top edges
// inclusive and right and bottom edges exclusive, so shapes that share an edge share no pixel.
// Edges keep double coordinates: wide pens and flattened curves put vertices between pixels.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "raster.h"

namespace platform::raster {

struct PointD {
    double x;
    double y;
};

enum class FillRule {
    Alternate,  // inside where a ray crosses the outline an odd number of times
    Winding,    // inside where the crossings, counted by direction, do not cancel
};

// One edge of an outline, kept with its upper end first, and the rows whose centres it crosses.
struct ScanEdge {
    double x;   // at the upper end
    double y;   // upper end
    double dx;  // lower end minus upper end
    double dy;
    int firstRow;  // rows firstRow <= y < endRow, within the clip box
    int endRow;
    int direction;  // +1 drawn downwards, -1 upwards

    // The edge from `from` to `to` within the clip box's rows; false when it crosses none.
    // Inline, so that the fields go where the edge is kept: an edge written field by field and
    // then copied whole is read back in pieces the processor cannot forward, and it waits.
    static bool make(PointD from, PointD to, const ClipBox& clip, ScanEdge& edge) {
        if (from.y == to.y || clip.empty()) return false;
        const int direction = from.y < to.y ? 1 : -1;
        if (direction < 0) std::swap(from, to);
        // Rows whose centre y satisfies from.y <= y < to.y, limited to the clip box.
        const double first = std::max<double>(ceilOf(from.y), clip.top);
        const double end = std::min<double>(ceilOf(to.y), clip.bottom);
        if (!(first < end)) return false;  // written so that NaN coordinates go too
        edge = {from.x, from.y, to.x - from.x, to.y - from.y, int(first), int(end), direction};
        return true;
    }
    // Where it crosses the centre line of row y, from its upper end every time, so that integer
    // outlines land exactly on integer crossings and shapes sharing an edge agree.
    double crossing(int row) const { return x + ((row - y) * dx) / dy; }
};

class ScanFiller {
public:
    // Starts a new outline; edges outside the box's rows are dropped as they come.
    void reset(const ClipBox& clip);
    void addEdge(PointD from, PointD to);
    void addPolygon(const PointD* points, std::size_t count);  // closed by the filler
    // Paints the inside; costs the visible rows times the edges crossing them.
    void fill(const Canvas& canvas, const Paint& paint, FillRule rule);

private:
    using Edge = ScanEdge;
    struct Crossing {
        double x;
        int direction;
    };

    ClipBox clip_;
    std::vector<Edge> edges_;
    std::vector<std::size_t> active_;
    std::vector<Crossing> crossings_;
};

// The calling thread's filler: its buffers are kept between calls so that drawing does not
// allocate once they have grown.
ScanFiller& threadFiller();

// Paints the inside of a convex polygon of at most eight corners exactly as a filler holding
// its edges alone would, without the filler's tables: each row of a convex outline crosses two
// of its few edges. Painting convex pieces one by one in this way gives the pixels the filler
// gives their union (each row's pixels are those inside some piece), for any paint that
// stays the same when a pixel is painted twice.
void fillConvex(const SpanPainter& painter, const ClipBox& clip, const PointD* points, int count);

}  // namespace platform::raster
