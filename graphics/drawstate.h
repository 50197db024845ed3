// Internal declarations shared by the drawing-state and primitive sources: the palette table, the
// pen and dash-array helpers, the geometry of centre-based figures and the clamped coordinate
// arithmetic they all use. Nothing here is part of the public interface.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "windowdata.h"

// The palette numbers' RGB values, 0x00BBGGRR, shared by every window. Zeros until the first
// window's defaults fill it; only the program's thread touches it.
extern std::uint32_t BGI__Colors[16];

// Writes the sixteen palette values into BGI__Colors (graphdefaults).
void FillPalette();

// A dash array for the platform's pen maker: alternating dash and gap lengths, dash first.
struct PenStyle {
    std::uint32_t count;
    std::uint32_t lengths[16];
};

// The dash array of a user bit pattern (its low 16 bits).
PenStyle CreateUserStyle(unsigned upattern);

// The pen the window's colour and line settings ask for.
PenMade PenFor(const WindowData& data);

// Gives the active page the pen `wanted` describes, with the drawing colour as its text colour,
// and records it in pagesPen; the other pages get them when they next become active
// (CatchUpPen). A page keeps its pen when the platform refuses to make the new one.
void GiveActivePagePen(const ActivePage& page, const PenMade& wanted);

// The bounding box of a centre and two radii.
void CenterToBox(int x, int y, int xRadius, int yRadius, int& left, int& top, int& right,
                 int& bottom);

// The two radial points of an arc from startAngle to endAngle (degrees, counter-clockwise).
void ArcEndPoints(int x, int y, int xRadius, int yRadius, int startAngle, int endAngle, int& xStart,
                  int& yStart, int& xEnd, int& yEnd);

// Coordinate sums are worked out in 64 bits and clamped to the int32 range, so that a figure
// near the end of the range keeps its direction instead of wrapping round to the far side, and
// a refresh rectangle's "+ 1" at INT_MAX stays a non-empty rectangle.
constexpr int ClampToInt(long long value) {
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The rectangle a figure with corners (x1, y1) and (x2, y2) asks to repaint: the corners in
// either order (figures draw the same box whichever way round they are given, and so with
// negative radii), right and bottom widened by one so the last column and row are inside.
inline RECT RefreshBox(int x1, int y1, int x2, int y2) {
    return RECT{std::min(x1, x2), std::min(y1, y2), ClampToInt(std::max(x1, x2) + 1LL),
                ClampToInt(std::max(y1, y2) + 1LL)};
}
