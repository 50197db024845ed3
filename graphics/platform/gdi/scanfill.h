// The one scanline filler behind every filled polygon and every wide stroke. A pixel is painted
// when its centre (integer coordinates) lies inside the outline, with left and top edges
// inclusive and right and bottom edges exclusive, so shapes that share an edge share no pixel.
// Edges keep double coordinates: wide pens and flattened curves put vertices between pixels.
#pragma once

#include <cstddef>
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

class ScanFiller {
public:
    // Starts a new outline; edges outside the box's rows are dropped as they come.
    void reset(const ClipBox& clip);
    void addEdge(PointD from, PointD to);
    void addPolygon(const PointD* points, std::size_t count);  // closed by the filler
    // Paints the inside; costs the visible rows times the edges crossing them.
    void fill(const Canvas& canvas, const Paint& paint, FillRule rule);

private:
    struct Edge {
        double x;   // at the upper end
        double y;   // upper end
        double dx;  // lower end minus upper end
        double dy;
        int firstRow;  // rows firstRow <= y < endRow, within the clip box
        int endRow;
        int direction;  // +1 drawn downwards, -1 upwards
    };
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

}  // namespace platform::raster
