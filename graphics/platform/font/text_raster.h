// Pixel work for text on the raster engine's canvas: filling a character cell (a convex
// quadrilateral, so turned text works alike) and blending a coverage mask in one colour. Both
// trim to the canvas's clip box before walking any pixel, and neither allocates.
#pragma once

#include <cstdint>

#include "../gdi/raster.h"

namespace platform {

struct PointF {
    double x;
    double y;
};

// Sets the pixels whose centres lie inside the quadrilateral, device coordinates.
void fillQuad(const raster::Canvas& canvas, const PointF (&corners)[4], std::uint32_t pixel);

// Lays `pixel` over the canvas through a width by height coverage mask whose top-left pixel goes
// to (x, y): full coverage writes the colour, partial coverage mixes it with what lies beneath.
// A monochrome page cannot hold a mix, so there coverage of at least half writes the colour.
void blendMask(const raster::Canvas& canvas, bool monochrome, long long x, long long y, int width,
               int height, const std::uint8_t* mask, std::uint32_t pixel);

}  // namespace platform
