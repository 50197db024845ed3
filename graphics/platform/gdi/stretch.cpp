// Stretched block transfers. Each destination pixel takes the source pixel under its centre
// (nearest neighbour), through a linear map from the destination rectangle onto the source
// rectangle; opposite signs of the two extents mirror the picture. The destination is clipped
// first, and the columns and rows whose source pixel lies outside the source bitmap are trimmed
// off the ends (the map is monotonic, so they can only lie there): the work is one lookup table
// per axis and one copy per destination pixel that changes.
#include <algorithm>
#include <vector>

#include "../kernel/kernel.h"
#include "objects.h"

namespace platform {
namespace {

using i64 = std::int64_t;
__extension__ using i128 = __int128;

i64 floorDiv(i128 numerator, i128 denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const i128 quotient = numerator / denominator;
    return i64(quotient * denominator > numerator ? quotient - 1 : quotient);
}

// For the destination pixels first <= p < last along one axis: where each one's source pixel
// lies, with the pixels whose source falls outside [0, sourceSize) trimmed off both ends.
struct AxisMap {
    i64 first = 0;  // the destination coordinate of the first entry
    std::vector<int> source;
};

AxisMap mapAxis(i64 first, i64 last, i64 origin, i64 extent, i64 sourceOrigin, i64 sourceExtent,
                i64 sourceSize) {
    AxisMap map;
    map.first = first;
    for (i64 p = first; p < last; ++p) {
        // The centre p + 1/2 lies at (2(p - origin) + 1) / 2·extent of the way along.
        const i64 s =
            sourceOrigin + floorDiv(i128(2 * (p - origin) + 1) * sourceExtent, i128(2) * extent);
        map.source.push_back(s >= 0 && s < sourceSize ? int(s) : -1);
    }
    const auto valid = [](int s) { return s >= 0; };
    const auto begin = std::find_if(map.source.begin(), map.source.end(), valid);
    const auto end = std::find_if(map.source.rbegin(), map.source.rend(), valid).base();
    if (begin >= end) return {first, {}};
    map.first += begin - map.source.begin();
    map.source = std::vector<int>(begin, end);
    return map;
}

}  // namespace

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
    if (!destination || !source || !destination->bitmap || !source->bitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
    if (destination->device) {
        return destination->device->stretchFrom(
            *destination, x, y, width, height, *source->bitmap, sourceX + source->viewportOrg.x,
            sourceY + source->viewportOrg.y, sourceWidth, sourceHeight);
    }
    Bitmap& dst = *destination->bitmap;
    const Bitmap& src = *source->bitmap;

    const i64 dx = i64(x) + destination->viewportOrg.x;
    const i64 dy = i64(y) + destination->viewportOrg.y;
    const i64 sx = i64(sourceX) + source->viewportOrg.x;
    const i64 sy = i64(sourceY) + source->viewportOrg.y;

    i64 left = std::min(dx, dx + width), right = std::max(dx, dx + width);
    i64 top = std::min(dy, dy + height), bottom = std::max(dy, dy + height);
    left = std::max<i64>(left, 0);
    top = std::max<i64>(top, 0);
    right = std::min<i64>(right, dst.width());
    bottom = std::min<i64>(bottom, dst.height());
    if (destination->hasClip) {
        left = std::max<i64>(left, destination->clip.left);
        top = std::max<i64>(top, destination->clip.top);
        right = std::min<i64>(right, destination->clip.right);
        bottom = std::min<i64>(bottom, destination->clip.bottom);
    }
    if (left >= right || top >= bottom) return TRUE;

    const AxisMap columns = mapAxis(left, right, dx, width, sx, sourceWidth, src.width());
    const AxisMap rows = mapAxis(top, bottom, dy, height, sy, sourceHeight, src.height());
    const std::size_t w = columns.source.size(), h = rows.source.size();
    if (w == 0 || h == 0) return TRUE;

    // Within one bitmap, every source pixel is read before any pixel is written.
    std::vector<std::uint32_t> copy;
    if (&dst == &src) copy.resize(w * h);
    for (std::size_t j = 0; j < h; ++j) {
        const std::uint32_t* from = src.row(rows.source[j]);
        std::uint32_t* to =
            copy.empty() ? dst.row(int(rows.first) + int(j)) + columns.first : copy.data() + j * w;
        for (std::size_t i = 0; i < w; ++i) to[i] = from[columns.source[i]] & 0x00FFFFFFu;
    }
    if (!copy.empty()) {
        for (std::size_t j = 0; j < h; ++j)
            std::copy_n(copy.data() + j * w, w, dst.row(int(rows.first) + int(j)) + columns.first);
    }
    return TRUE;
}

}  // namespace platform
