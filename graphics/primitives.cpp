// The outline and filled primitives, the single pixel and the two clearing calls. Each one works
// out its geometry, makes its platform call on the active page and asks for a repaint of what it
// touched (viewport coordinates, right and bottom exclusive), all in one turn of the drawing
// lock. Coordinates reach the platform unchanged and unordered; the platform clips.
// When the drawing lock is not had in time a call draws nothing and asks for no repaint.
// A call that runs out of memory draws what it had drawn by then and leaves its window the error
// grNoScanMem (floodfill: grNoFloodMem); the program goes on.
#include <cmath>
#include <new>
#include <vector>

#include "drawstate.h"

using namespace platform;

namespace {

// The caller's x0, y0, x1, y1, ... as platform points; false when there is no memory for them.
// A negative count or a null array describes no polygon and is refused by the callers before
// this reads anything.
bool pointsOf(int count, const int* coordinates, std::vector<POINT>& points) {
    try {
        points.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = POINT{coordinates[2 * i], coordinates[2 * i + 1]};
    return true;
}

// Makes a platform drawing call; when the call runs out of memory, the window's error becomes
// `shortage`.
template <typename Draw>
void drawNotingShortage(const ActivePage& page, int shortage, Draw draw) {
    SetLastError(ERROR_SUCCESS);
    if (!draw() && GetLastError() == ERROR_NOT_ENOUGH_MEMORY) page.data->errorCode = shortage;
}

// Runs a fill with the fill colour as the page's text colour, which one-bit pattern brushes
// paint their foreground in, and then gives the page the drawing colour back (what text output
// draws in), whatever the text colour was before.
template <typename Fill>
void withFillColour(const ActivePage& page, int shortage, Fill fill) {
    SetTextColor(page.dc, converttorgb(page.data->fillSettings.color));
    drawNotingShortage(page, shortage, fill);
    SetTextColor(page.dc, converttorgb(page.data->color));
}

// Paints an area of the page in the background colour. Clearing replaces the pixels whatever
// the write mode, which is put back for what is drawn next.
void paintBackground(const ActivePage& page, const RECT& area) {
    const LOGBRUSH background{BS_SOLID, converttorgb(page.data->bkColor), 0};
    HBRUSH& brush = page.data->clearBrush;
    if (brush)
        RemakeBrush(brush, &background);
    else
        brush = CreateSolidBrush(background.lbColor);
    const int mode = SetROP2(page.dc, R2_COPYPEN);
    FillRect(page.dc, &area, brush);
    SetROP2(page.dc, mode);
}

}  // namespace

void CenterToBox(int x, int y, int xRadius, int yRadius, int& left, int& top, int& right,
                 int& bottom) {
    left = ClampToInt(0LL + x - xRadius);
    top = ClampToInt(0LL + y - yRadius);
    right = ClampToInt(0LL + x + xRadius);
    bottom = ClampToInt(0LL + y + yRadius);
}

void ArcEndPoints(int x, int y, int xRadius, int yRadius, int startAngle, int endAngle, int& xStart,
                  int& yStart, int& xEnd, int& yEnd) {
    constexpr double kPi = 3.141592653589793;
    // Truncated toward zero; |cos| * |radius| may reach 2^31, one past the int range.
    auto offset = [](double unit, int radius) {
        return ClampToInt(static_cast<long long>(unit * radius));
    };
    auto point = [&](int angle, int& px, int& py) {
        const double radians = (angle * kPi) / 180.0;
        px = ClampToInt(0LL + x + offset(std::cos(radians), xRadius));
        py = ClampToInt(0LL + y - offset(std::sin(radians), yRadius));
    };
    point(startAngle, xStart, yStart);
    point(endAngle, xEnd, yEnd);
}

void line(int x1, int y1, int x2, int y2) {
    RECT touched = RefreshBox(x1, y1, x2, y2);
    ActivePage page;
    if (!page) return;
    POINT old;
    MoveToEx(page.dc, x1, y1, &old);
    drawNotingShortage(page, grNoScanMem, [&] { return LineTo(page.dc, x2, y2); });
    MoveToEx(page.dc, old.x, old.y, nullptr);
    page.repaint(&touched);
}

void lineto(int x, int y) {
    ActivePage page;
    if (!page) return;
    POINT from;
    GetCurrentPositionEx(page.dc, &from);
    drawNotingShortage(page, grNoScanMem, [&] { return LineTo(page.dc, x, y); });
    RECT touched = RefreshBox(from.x, from.y, x, y);
    page.repaint(&touched);
}

void linerel(int dx, int dy) {
    ActivePage page;
    if (!page) return;
    POINT from;
    GetCurrentPositionEx(page.dc, &from);
    const int x = ClampToInt(0LL + from.x + dx), y = ClampToInt(0LL + from.y + dy);
    drawNotingShortage(page, grNoScanMem, [&] { return LineTo(page.dc, x, y); });
    RECT touched = RefreshBox(from.x, from.y, x, y);
    page.repaint(&touched);
}

void rectangle(int left, int top, int right, int bottom) {
    RECT touched = RefreshBox(left, top, right, bottom);
    const POINT sides[5] = {
        {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    ActivePage page;
    if (!page) return;
    drawNotingShortage(page, grNoScanMem, [&] { return Polyline(page.dc, sides, 5); });
    page.repaint(&touched);
}

// A negative count, or points at a null array, is refused: nothing is read, drawn or repainted.
void drawpoly(int numpoints, const int* polypoints) {
    WindowData* data = BGI__GetWindowDataPtr();  // the no-current-window failure comes first
    if (numpoints < 0 || (numpoints > 0 && !polypoints)) return;
    std::vector<POINT> points;
    if (!pointsOf(numpoints, polypoints, points)) {
        data->errorCode = grNoScanMem;
        return;
    }
    ActivePage page(*data);
    if (!page) return;
    drawNotingShortage(page, grNoScanMem,
                       [&] { return Polyline(page.dc, points.data(), numpoints); });
    page.repaint(nullptr);
}

void circle(int x, int y, int radius) {
    int left, top, right, bottom;
    CenterToBox(x, y, radius, radius, left, top, right, bottom);
    RECT touched = RefreshBox(left, top, right, bottom);
    ActivePage page;
    if (!page) return;
    drawNotingShortage(page, grNoScanMem,
                       [&] { return Arc(page.dc, left, top, right, bottom, right, y, right, y); });
    page.repaint(&touched);
}

// The only primitive that records arcCoords, after its repaint request.
void arc(int x, int y, int stangle, int endangle, int radius) {
    int left, top, right, bottom, xStart, yStart, xEnd, yEnd;
    CenterToBox(x, y, radius, radius, left, top, right, bottom);
    ArcEndPoints(x, y, radius, radius, stangle, endangle, xStart, yStart, xEnd, yEnd);
    RECT touched = RefreshBox(left, top, right, bottom);
    ActivePage page;
    if (!page) return;
    drawNotingShortage(page, grNoScanMem, [&] {
        return Arc(page.dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    });
    page.repaint(&touched);
    page.data->arcCoords = arccoordstype{x, y, xStart, yStart, xEnd, yEnd};
}

void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius) {
    int left, top, right, bottom, xStart, yStart, xEnd, yEnd;
    CenterToBox(x, y, xradius, yradius, left, top, right, bottom);
    ArcEndPoints(x, y, xradius, yradius, stangle, endangle, xStart, yStart, xEnd, yEnd);
    RECT touched = RefreshBox(left, top, right, bottom);
    ActivePage page;
    if (!page) return;
    drawNotingShortage(page, grNoScanMem, [&] {
        return Arc(page.dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    });
    page.repaint(&touched);
}

// FillRect leaves the column x = right and the row y = bottom unpainted; the refresh rectangle
// still covers them.
void bar(int left, int top, int right, int bottom) {
    RECT touched = RefreshBox(left, top, right, bottom);
    const RECT area{left, top, right, bottom};
    ActivePage page;
    if (!page) return;
    HBRUSH brush = static_cast<HBRUSH>(GetCurrentObject(page.dc, OBJ_BRUSH));
    withFillColour(page, grNoScanMem, [&] { return FillRect(page.dc, &area, brush); });
    page.repaint(&touched);
}

void bar3d(int left, int top, int right, int bottom, int depth, int topflag) {
    // tan(30 degrees) times the depth, truncated toward zero: the slant of the side and top.
    const int dy = int(std::tan(0.5235987755982988) * depth);
    const int back = ClampToInt(0LL + right + depth);
    const int backTop = ClampToInt(0LL + top - dy);
    const int backBottom = ClampToInt(0LL + bottom - dy);
    const int backLeft = ClampToInt(0LL + left + depth);
    // Corners in any order and a depth of either sign: the box around every corner drawn.
    RECT touched = RefreshBox(
        std::min({left, right, back, backLeft}), std::min({top, bottom, backTop, backBottom}),
        std::max({left, right, back, backLeft}), std::max({top, bottom, backTop, backBottom}));
    const POINT side[4] = {{right, bottom}, {back, backBottom}, {back, backTop}, {right, top}};
    const POINT lid[3] = {{back, backTop}, {backLeft, backTop}, {left, top}};
    ActivePage page;
    if (!page) return;
    withFillColour(page, grNoScanMem, [&] { return Rectangle(page.dc, left, top, right, bottom); });
    if (depth != 0)
        drawNotingShortage(page, grNoScanMem, [&] { return Polyline(page.dc, side, 4); });
    if (topflag != 0)
        drawNotingShortage(page, grNoScanMem, [&] { return Polyline(page.dc, lid, 3); });
    page.repaint(&touched);
}

void fillellipse(int x, int y, int xradius, int yradius) {
    int left, top, right, bottom;
    CenterToBox(x, y, xradius, yradius, left, top, right, bottom);
    RECT touched = RefreshBox(left, top, right, bottom);
    ActivePage page;
    if (!page) return;
    withFillColour(page, grNoScanMem, [&] { return Ellipse(page.dc, left, top, right, bottom); });
    page.repaint(&touched);
}

// A negative count, or points at a null array, is refused: nothing is read, drawn or repainted.
void fillpoly(int numpoints, const int* polypoints) {
    WindowData* data = BGI__GetWindowDataPtr();  // the no-current-window failure comes first
    if (numpoints < 0 || (numpoints > 0 && !polypoints)) return;
    std::vector<POINT> points;
    if (!pointsOf(numpoints, polypoints, points)) {
        data->errorCode = grNoScanMem;
        return;
    }
    ActivePage page(*data);
    if (!page) return;
    withFillColour(page, grNoScanMem, [&] { return Polygon(page.dc, points.data(), numpoints); });
    page.repaint(nullptr);
}

void sector(int x, int y, int stangle, int endangle, int xradius, int yradius) {
    int left, top, right, bottom, xStart, yStart, xEnd, yEnd;
    CenterToBox(x, y, xradius, yradius, left, top, right, bottom);
    ArcEndPoints(x, y, xradius, yradius, stangle, endangle, xStart, yStart, xEnd, yEnd);
    RECT touched = RefreshBox(left, top, right, bottom);
    ActivePage page;
    if (!page) return;
    withFillColour(page, grNoScanMem, [&] {
        return Pie(page.dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    });
    page.repaint(&touched);
}

void pieslice(int x, int y, int stangle, int endangle, int radius) {
    sector(x, y, stangle, endangle, radius, radius);
}

// Starting on a pixel of the border colour, or outside the clip region, fills nothing; the
// repaint is asked for all the same.
void floodfill(int x, int y, int border) {
    const COLORREF borderColour = converttorgb(border);
    ActivePage page;
    if (!page) return;
    withFillColour(page, grNoFloodMem, [&] { return FloodFill(page.dc, x, y, borderColour); });
    page.repaint(nullptr);
}

void putpixel(int x, int y, int color) {
    RECT touched = RefreshBox(x, y, x, y);
    const COLORREF rgb = converttorgb(color);
    ActivePage page;
    if (!page) return;
    SetPixelV(page.dc, x, y, rgb);
    page.repaint(&touched);
}

void clearviewport() {
    ActivePage page;
    if (!page) return;
    const viewporttype& view = page.data->viewport;
    paintBackground(page, RECT{0, 0, ClampToInt(0LL + view.right - view.left),
                               ClampToInt(0LL + view.bottom - view.top)});
    MoveToEx(page.dc, 0, 0, nullptr);
    page.repaint(nullptr);
}

// Paints the whole page whatever the viewport: clipping is switched off and the origin put at
// the window's corner for the fill, and the page's own clip region and origin put back
// afterwards; the viewport settings stay as they were.
void cleardevice() {
    ActivePage page;
    if (!page) return;
    HRGN& clip = page.data->clipCopy;
    if (!clip) clip = CreateRectRgn(0, 0, 5, 5);
    // 1 means the page has a clip region, copied into `clip`; 0 none, -1 a failure (then
    // `clip` holds nothing worth putting back).
    const bool clipped = GetClipRgn(page.dc, clip) == 1;
    if (clipped) SelectClipRgn(page.dc, nullptr);
    POINT origin;
    SetViewportOrgEx(page.dc, 0, 0, &origin);
    paintBackground(page, RECT{0, 0, page.data->width, page.data->height});
    SetViewportOrgEx(page.dc, origin.x, origin.y, nullptr);
    POINT corner{0, 0};
    DPtoLP(page.dc, &corner, 1);
    MoveToEx(page.dc, corner.x, corner.y, nullptr);
    if (clipped) SelectClipRgn(page.dc, clip);
    page.repaint(nullptr);
}

// Before the first arc every field reads as 0: the record starts zeroed and only arc writes it.
void getarccoords(arccoordstype* arccoords) {
    if (!arccoords) return;  // A null pointer gets nothing: there is nowhere to write.
    *arccoords = BGI__GetWindowDataPtr()->arcCoords;
}
