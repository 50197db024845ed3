// Pixel work for text on the raster engine's canvas: filling a character cell (a convex
// quadrilateral, so turned text works alike) and laying coverage masks in one colour over it.
// Both trim to the canvas's clip box before walking any pixel, and neither allocates. A mix is
// rounded to the nearest value on each colour channel, whichever path computes it, so drawing
// over a known background gives the same pixels as drawing over the page.
#pragma once

#include <cstdint>

#include "../gdi/raster.h"

namespace platform {

struct PointF {
    double x;
    double y;
};

// Sets the pixels whose centres lie inside the quadrilateral, device coordinates. When the
// quadrilateral is an upright rectangle the pixels set form a box, which is returned; otherwise
// the result is empty.
raster::ClipBox fillQuad(const raster::Canvas& canvas, const PointF (&corners)[4],
                         std::uint32_t pixel);

// Lays one colour over the canvas through coverage masks: full coverage writes the colour,
// partial coverage mixes it with what lies beneath. A monochrome page cannot hold a mix, so there
// coverage of at least half writes the colour.
class MaskBlender {
public:
    MaskBlender(const raster::Canvas& canvas, bool monochrome, std::uint32_t ink);

    // Declares that `box` has just been filled with `background` (a page value, like the ink).
    // Until a mask's ink reaches them its pixels need not be read: their mixes follow from the
    // two colours alone, which is what makes opaque text cheap. Masks laid from left to right
    // gain the most.
    void overBackground(const raster::ClipBox& box, std::uint32_t background);

    // The width by height mask whose top-left pixel goes to (x, y), device coordinates.
    void blend(long long x, long long y, int width, int height, const std::uint8_t* mask);

    // One channel (the byte at 8 * channel) of the colour over the background, for a coverage:
    // low + (t + t / 256) / 256 with t = offset + slope * coverage modulo 2^16.
    struct ChannelMix {
        std::uint16_t low;
        std::uint16_t offset;
        std::uint16_t slope;
    };

private:
    const raster::Canvas& canvas_;
    bool monochrome_;
    std::uint32_t ink_;
    // The background box, and the first of its columns that no mask's ink has reached yet.
    raster::ClipBox backdrop_{};
    long long untouchedFrom_ = 0;
    ChannelMix channels_[3] = {};
};

}  // namespace platform
