// Flood fill to a border colour. A scanline fill with an explicit stack of row runs: each run
// found is painted at once with the brush and its neighbouring rows are searched for the runs
// it touches. Whether a pixel still needs filling is read from a bitmap of visited pixels, not
// from the page, so a brush of any colour or pattern, or an exclusive-or mix, cannot make the
// walk revisit or stop early. Work and memory are bounded by the clip box.
#include <vector>

#include "raster.h"

namespace platform {

using namespace raster;

namespace {

struct Seed {
    int y;
    int left;  // search left <= x <= right of row y
    int right;
};

class Visited {
public:
    Visited(const ClipBox& clip)
        : clip_(clip),
          width_(std::size_t(clip.right - clip.left)),
          bits_((width_ * std::size_t(clip.bottom - clip.top) + 63) / 64, 0) {}
    bool test(int x, int y) const {
        const std::size_t i = index(x, y);
        return bits_[i / 64] >> (i % 64) & 1;
    }
    void set(int x, int y) {
        const std::size_t i = index(x, y);
        bits_[i / 64] |= std::uint64_t(1) << (i % 64);
    }

private:
    std::size_t index(int x, int y) const {
        return std::size_t(y - clip_.top) * width_ + std::size_t(x - clip_.left);
    }
    ClipBox clip_;
    std::size_t width_;
    std::vector<std::uint64_t> bits_;
};

}  // namespace

BOOL FloodFill(HDC dc, int x, int y, COLORREF border) {
    if (!dc) return FALSE;
    const Canvas canvas(*dc);
    const ClipBox& clip = canvas.clip();
    const i64 startX = canvas.deviceX(x);
    const i64 startY = canvas.deviceY(y);
    if (startX < clip.left || startX >= clip.right || startY < clip.top || startY >= clip.bottom)
        return FALSE;
    const std::uint32_t stop = canvas.pixelFor(border);
    if (canvas.row(int(startY))[startX] == stop) return FALSE;
    if (!dc->brush || dc->brush->style == BS_NULL) return TRUE;

    const Paint paint = brushPaint(*dc, *dc->brush, canvas);
    Visited visited(clip);
    auto open = [&](int px, int py) { return !visited.test(px, py) && canvas.row(py)[px] != stop; };
    std::vector<Seed> stack{{int(startY), int(startX), int(startX)}};
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        for (int px = seed.left; px <= seed.right; ++px) {
            if (!open(px, seed.y)) continue;
            // Grow the run both ways, mark and paint it, then look above and below it.
            int left = px;
            int right = px;
            while (left > clip.left && open(left - 1, seed.y)) --left;
            while (right + 1 < clip.right && open(right + 1, seed.y)) ++right;
            for (int i = left; i <= right; ++i) visited.set(i, seed.y);
            canvas.fill(seed.y, left, right + 1, paint);
            if (seed.y > clip.top) stack.push_back({seed.y - 1, left, right});
            if (seed.y + 1 < clip.bottom) stack.push_back({seed.y + 1, left, right});
            px = right;
        }
    }
    return TRUE;
}

}  // namespace platform
