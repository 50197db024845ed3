// Text alignment, text output and measurement on a device context. A run is laid out along the
// font's baseline direction: the alignment picks the reference point on the run's cell (left,
// centre or right end; top, baseline or bottom edge) in the run's own turned frame, the opaque
// background fills the cell, and each glyph's coverage mask is blended at its pen position. The
// font's lock is held for the whole call; nothing is allocated once the glyphs are cached.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>

#include "../kernel/kernel.h"
#include "font_object.h"
#include "text_raster.h"

namespace platform {
namespace {

bool validRun(HDC dc, const char* text, int length) {
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (length < 0 || (!text && length > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

long long advanceOf(Font& font, const char* text, int length) {
    long long total = 0;
    for (int i = 0; i < length; ++i)
        total += font.glyph(static_cast<unsigned char>(text[i])).advance;
    return total;
}

// How far the start of the run lies from the reference point along the baseline.
long long alongOffset(UINT align, long long width) {
    if ((align & TA_CENTER) == TA_CENTER) return -(width / 2);
    if (align & TA_RIGHT) return -width;
    return 0;
}

// How far the baseline lies from the reference point across it, downward in the text's frame.
int acrossOffset(UINT align, const FontMetrics& metrics) {
    if ((align & TA_BASELINE) == TA_BASELINE) return 0;
    if (align & TA_BOTTOM) return -metrics.descent;
    return metrics.ascent;
}

LONG wrapAdd(LONG a, long long b) {
    return LONG(std::uint32_t(a) + std::uint32_t(b));
}

// The run's baseline in device coordinates: `start` is where the pen begins, and a point `along`
// the baseline and `across` it (downward in the text's frame) is start + along*u + across*v with
// u = (cos, -sin) and v = (sin, cos).
struct Baseline {
    PointF start;
    double cosine;
    double sine;

    PointF at(double along, double across) const {
        return {start.x + along * cosine + across * sine, start.y - along * sine + across * cosine};
    }
    // The band between two distances along the baseline and two across it; the pixels set, when
    // they form a box.
    raster::ClipBox fill(const raster::Canvas& canvas, double along0, double along1, double across0,
                         double across1, std::uint32_t pixel) const {
        const PointF corners[4] = {at(along0, across0), at(along1, across0), at(along1, across1),
                                   at(along0, across1)};
        return fillQuad(canvas, corners, pixel);
    }
};

void drawRun(HDC dc, Font& font, const Baseline& baseline, const char* text, int length,
             long long width) {
    const raster::Canvas canvas(*dc);
    if (canvas.empty()) return;
    const FontMetrics& metrics = font.metrics();
    const std::uint32_t ink = canvas.pixelFor(dc->textColor);
    MaskBlender blender(canvas, dc->bitmap->bitsPerPixel() == 1, ink);
    if (dc->bkMode == OPAQUE) {
        const std::uint32_t background = canvas.pixelFor(dc->bkColor);
        blender.overBackground(
            baseline.fill(canvas, 0, double(width), -metrics.ascent, metrics.descent, background),
            background);
    }

    long long pen = 0;
    for (int i = 0; i < length; ++i) {
        const Glyph& glyph = font.glyph(static_cast<unsigned char>(text[i]));
        if (glyph.width > 0) {
            const PointF origin = baseline.at(double(pen), 0);
            blender.blend(std::llround(origin.x) + glyph.left, std::llround(origin.y) - glyph.top,
                          glyph.width, glyph.height, font.coverage(glyph));
        }
        pen += glyph.advance;
    }

    const double thickness = metrics.lineThickness;
    if (font.request().underline)
        baseline.fill(canvas, 0, double(width), metrics.underlinePosition,
                      metrics.underlinePosition + thickness, ink);
    if (font.request().strikeOut)
        baseline.fill(canvas, 0, double(width), -metrics.strikeOutPosition,
                      -metrics.strikeOutPosition + thickness, ink);
}

}  // namespace

UINT SetTextAlign(HDC dc, UINT align) {
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    const UINT previous = dc->textAlign;
    dc->textAlign = align;
    return previous;
}

UINT GetTextAlign(HDC dc) {
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    return dc->textAlign;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
    if (!validRun(dc, text, length)) return FALSE;
    if (dc->device) return dc->device->textOut(*dc, x, y, text, length);
    Font& font = selectedFont(dc);
    std::lock_guard lock(font.mutex());
    if (!font.realize()) {
        SetLastError(ENOENT);
        return FALSE;
    }
    const UINT align = dc->textAlign;
    const bool fromPosition = align & TA_UPDATECP;
    const POINT reference = fromPosition ? dc->position : POINT{x, y};
    const long long width = advanceOf(font, text, length);
    const long long along = alongOffset(align, width);

    Baseline baseline{
        {double(reference.x) + dc->viewportOrg.x, double(reference.y) + dc->viewportOrg.y},
        font.cosine(),
        font.sine()};
    baseline.start = baseline.at(double(along), acrossOffset(align, font.metrics()));
    if (length > 0) drawRun(dc, font, baseline, text, length, width);

    // The position moves to the far end of the run from where it started: past the end for left
    // alignment, back to the start for right alignment, nowhere for centred text.
    if (fromPosition && (align & TA_CENTER) != TA_CENTER) {
        const long long shift = (align & TA_RIGHT) ? -width : width;
        dc->position.x = wrapAdd(dc->position.x, std::llround(shift * font.cosine()));
        dc->position.y = wrapAdd(dc->position.y, -std::llround(shift * font.sine()));
    }
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
    if (!validRun(dc, text, length)) return FALSE;
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Font& font = selectedFont(dc);
    std::lock_guard lock(font.mutex());
    if (!font.realize()) {
        SetLastError(ENOENT);
        return FALSE;
    }
    size->cx = LONG(std::min<long long>(advanceOf(font, text, length), INT_MAX));
    size->cy = font.metrics().height;
    return TRUE;
}

}  // namespace platform
