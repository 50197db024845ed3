// Lines, polylines, polygons, rectangles, ellipses, arcs, pies and rectangle fills. Boxes are
// ordered and taken to device coordinates in 64 bits; the figures then go to the row walkers
// (curves.h, spans.h), the filler (scanfill.h) or the stroker (stroke.h), which clip before
// they paint.
//
// Which pixels a figure covers: a box's figure lies within left <= x < right, top <= y < bottom.
// With a one-pixel solid pen the outline is the figure's border (its pixels with a neighbour
// outside) and the brush paints the rest, so every pixel is painted once. Any other pen strokes
// the centre line through the outermost pixels over a fill of the whole figure; a null pen
// leaves the whole figure to the brush. Polygons fill the pixels whose centres lie inside
// (alternate rule) and stroke their closed outline.
#include <cmath>
#include <numbers>
#include <vector>

#include "../kernel/kernel.h"
#include "curves.h"
#include "shortage.h"
#include "stroke.h"

namespace platform {
namespace {

using namespace raster;

Box deviceBox(const Canvas& canvas, int left, int top, int right, int bottom) {
    const i64 x0 = canvas.deviceX(left), x1 = canvas.deviceX(right);
    const i64 y0 = canvas.deviceY(top), y1 = canvas.deviceY(bottom);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

PointD devicePoint(const Canvas& canvas, int x, int y) {
    return {double(canvas.deviceX(x)), double(canvas.deviceY(y))};
}

std::vector<PointD>& devicePoints(const Canvas& canvas, const POINT* points, int count) {
    thread_local std::vector<PointD> result;
    result.clear();
    for (int i = 0; i < count; ++i) result.push_back(devicePoint(canvas, points[i].x, points[i].y));
    return result;
}

bool brushFills(const DeviceContext& dc) {
    return dc.brush && dc.brush->style != BS_NULL;
}

bool penDrawsBorder(const DeviceContext& dc) {
    return penDraws(dc) && penIsThinSolid(*dc.pen);
}

// Fills a figure given row by row. When `penOnBorder`, the pen paints the border and the brush
// the interior; otherwise the brush paints it all.
template <class Rows>
void paintFigure(const DeviceContext& dc, const Canvas& canvas, const Box& box, const Rows& rows,
                 bool penOnBorder) {
    const bool fill = brushFills(dc);
    if ((!fill && !penOnBorder) || canvas.empty()) return;
    const Paint brush = fill ? brushPaint(dc, *dc.brush, canvas) : Paint{};
    const Paint pen = penPaint(dc, canvas);
    forEachRow(canvas.clip(), box.top, box.bottom, rows,
               [&](int y, const SpanSet& interior, const SpanSet& border) {
                   if (fill) paintRow(canvas, y, interior, brush);
                   if (penOnBorder) {
                       paintRow(canvas, y, border, pen);
                   } else if (fill) {
                       paintRow(canvas, y, border, brush);
                   }
               });
}

// A solid wide pen around a whole ellipse: the ring between the ellipses grown and shrunk by
// half the pen's width about the centre line, painted row by row like a fill.
void strokeEllipseRing(const DeviceContext& dc, const Canvas& canvas, const Box& box) {
    const i64 width = dc.pen->width;
    const EllipseRows outer(box.left + box.right, box.top + box.bottom, box.width() - 1 + width,
                            box.height() - 1 + width);
    const EllipseRows inner(box.left + box.right, box.top + box.bottom, box.width() - 1 - width,
                            box.height() - 1 - width);
    const Paint pen = penPaint(dc, canvas);
    const i64 reach = (width + 1) / 2;
    const ClipBox& clip = canvas.clip();
    const i64 first = std::max<i64>(box.top - reach, clip.top);
    const i64 end = std::min<i64>(box.bottom + reach, clip.bottom);
    for (i64 y = first; y < end; ++y) paintRow(canvas, int(y), subtract(outer(y), inner(y)), pen);
}

// Strokes the ellipse's centre line from parameter t0 to t1, from the box's centre and back
// to it when `throughCentre` (a pie's outline).
void strokeEllipse(const DeviceContext& dc, const Canvas& canvas, const Box& box, double t0,
                   double t1, bool closed, bool throughCentre) {
    // The stroke's edge is flattened finely enough only where it can show: beyond the clip
    // corner farthest from the centre it is never seen, so a pen millions of pixels wide needs
    // no more chords than one that just covers the clip box.
    const PointD centre = boxCentre(box);
    const ClipBox& clip = canvas.clip();
    const double farX = std::max(std::fabs(clip.left - centre.x), std::fabs(clip.right - centre.x));
    const double farY = std::max(std::fabs(clip.top - centre.y), std::fabs(clip.bottom - centre.y));
    const double reach = std::min(dc.pen->width / 2.0, std::hypot(farX, farY));
    thread_local std::vector<PointD> path;
    flattenEllipse(box, t0, t1, reach, path);
    if (throughCentre) path.insert(path.begin(), boxCentre(box));
    strokePath(dc, canvas, path.data(), path.size(), closed);
}

constexpr double wholeTurn = 2 * std::numbers::pi;

}  // namespace

// The position moves to the end point even when the stroke runs out of memory.
BOOL LineTo(HDC dc, int x, int y) {
    if (!dc) return FALSE;
    const Canvas canvas(*dc);
    const PointD path[2] = {devicePoint(canvas, dc->position.x, dc->position.y),
                            devicePoint(canvas, x, y)};
    dc->position = {x, y};
    return failOnShortage([&] {
        raster::strokePath(*dc, canvas, path, 2, false);
        return TRUE;
    });
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (!dc || !points || count < 2) return FALSE;
    return failOnShortage([&] {
        const Canvas canvas(*dc);
        const std::vector<PointD>& path = devicePoints(canvas, points, count);
        raster::strokePath(*dc, canvas, path.data(), path.size(), false);
        return TRUE;
    });
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    if (!dc || !points || count < 2) return FALSE;
    return failOnShortage([&] {
        const Canvas canvas(*dc);
        const std::vector<PointD>& outline = devicePoints(canvas, points, count);
        if (brushFills(*dc) && !canvas.empty()) {
            ScanFiller& filler = threadFiller();
            filler.reset(canvas.clip());
            filler.addPolygon(outline.data(), outline.size());
            filler.fill(canvas, brushPaint(*dc, *dc->brush, canvas), FillRule::Alternate);
        }
        raster::strokePath(*dc, canvas, outline.data(), outline.size(), true);
        return TRUE;
    });
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return FALSE;
    return failOnShortage([&] {
        const Canvas canvas(*dc);
        const Box box = deviceBox(canvas, left, top, right, bottom);
        if (box.empty()) return TRUE;
        const auto rows = [&](i64 y) {
            return y >= box.top && y < box.bottom ? SpanSet::of(box.left, box.right - 1)
                                                  : SpanSet{};
        };
        const bool penOnBorder = penDrawsBorder(*dc);
        paintFigure(*dc, canvas, box, rows, penOnBorder);
        if (penDraws(*dc) && !penOnBorder) {
            const double l = double(box.left), t = double(box.top);
            const double r = double(box.right - 1), b = double(box.bottom - 1);
            const PointD corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
            raster::strokePath(*dc, canvas, corners, 4, true);
        }
        return TRUE;
    });
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return FALSE;
    return failOnShortage([&] {
        const Canvas canvas(*dc);
        const Box box = deviceBox(canvas, left, top, right, bottom);
        if (box.empty()) return TRUE;
        const bool penOnBorder = penDrawsBorder(*dc);
        if (!canvas.empty() && (penOnBorder || brushFills(*dc))) {
            const Paint brush = brushFills(*dc) ? brushPaint(*dc, *dc->brush, canvas) : Paint{};
            const Paint pen = penPaint(*dc, canvas);
            paintEllipse(canvas, box, brushFills(*dc) ? &brush : nullptr,
                         penOnBorder ? &pen : nullptr);
        }
        if (!penDraws(*dc) || penOnBorder) return TRUE;
        if (penIsSolid(*dc->pen)) {
            strokeEllipseRing(*dc, canvas, box);
        } else {
            strokeEllipse(*dc, canvas, box, 0, wholeTurn, true, false);
        }
        return TRUE;
    });
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    if (!dc) return FALSE;
    return failOnShortage([&] {
        const Canvas canvas(*dc);
        const Box box = deviceBox(canvas, left, top, right, bottom);
        if (box.empty() || !penDraws(*dc) || canvas.empty()) return TRUE;
        const Wedge wedge(box, canvas.deviceX(xStart), canvas.deviceY(yStart), canvas.deviceX(xEnd),
                          canvas.deviceY(yEnd));
        if (wedge.full() && penIsSolid(*dc->pen) && !penIsThin(*dc->pen)) {
            strokeEllipseRing(*dc, canvas, box);
        } else if (wedge.full() && penIsThinSolid(*dc->pen)) {
            const Paint pen = penPaint(*dc, canvas);
            paintEllipse(canvas, box, nullptr, &pen);
        } else if (penIsThinSolid(*dc->pen)) {
            const Paint pen = penPaint(*dc, canvas);
            forEachRow(canvas.clip(), box.top, box.bottom, EllipseRows(box),
                       [&](int y, const SpanSet&, const SpanSet& border) {
                           paintRow(canvas, y, intersect(border, wedge(y)), pen);
                       });
        } else {
            strokeEllipse(*dc, canvas, box, wedge.startParameter(), wedge.endParameter(),
                          wedge.full(), false);
        }
        return TRUE;
    });
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    if (!dc) return FALSE;
    return failOnShortage([&] {
        const Canvas canvas(*dc);
        const Box box = deviceBox(canvas, left, top, right, bottom);
        if (box.empty()) return TRUE;
        const Wedge wedge(box, canvas.deviceX(xStart), canvas.deviceY(yStart), canvas.deviceX(xEnd),
                          canvas.deviceY(yEnd));
        if (wedge.full()) return Ellipse(dc, left, top, right, bottom);
        const EllipseRows ellipse(box);
        const bool penOnBorder = penDrawsBorder(*dc);
        paintFigure(
            *dc, canvas, box, [&](i64 y) { return intersect(ellipse(y), wedge(y)); }, penOnBorder);
        if (penDraws(*dc) && !penOnBorder) {
            strokeEllipse(*dc, canvas, box, wedge.startParameter(), wedge.endParameter(), true,
                          true);
        }
        return TRUE;
    });
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!dc || !rect || !brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Canvas canvas(*dc);
    if (brush->style == BS_NULL || canvas.empty()) return 1;
    canvas.fillBlock(canvas.deviceY(rect->top), canvas.deviceY(rect->bottom),
                     canvas.deviceX(rect->left), canvas.deviceX(rect->right),
                     brushPaint(*dc, *brush, canvas));
    return 1;
}

}  // namespace platform
