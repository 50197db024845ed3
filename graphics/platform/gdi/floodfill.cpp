// Flood fill to a border colour. A scanline fill with an explicit stack of row ranges to search:
// each run found is grown to the border both ways, painted at once with the brush, and the rows
// next to it are searched over its width. Whether a pixel still needs filling is read from a
// bitmap of visited pixels, not from the page, so a brush of any colour or pattern, or an
// exclusive-or mix, cannot make the walk revisit or stop early. Work and memory are bounded by
// the clip box.
//
// Runs are marked whole, from border to border, so a pixel not yet visited still has the colour
// it had before the fill, and a run grows by reading the page alone. A seed remembers the run it
// came from, so the row behind is searched again only where the new run reaches past that one
// (Heckbert's seed fill). The fill costs about what reading and painting the area cost.
#include <algorithm>
#include <bit>
#include <climits>
#include <cwchar>
#include <vector>

#include "raster.h"
#include "shortage.h"

namespace platform {

using namespace raster;

namespace {

// The first x in [x, end) whose pixel is `stop`, or end. A pixel is a 32-bit word, as a wide
// character is on Linux: the C library's search for one, tuned for each processor, finds the
// border several times faster than a loop would.
int findStop(const std::uint32_t* row, int x, int end, std::uint32_t stop) {
    static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
    if (x >= end) return end;
    const auto* from = reinterpret_cast<const wchar_t*>(row + x);
    const wchar_t* found = std::wmemchr(from, wchar_t(stop), std::size_t(end - x));
    return found ? x + int(found - from) : end;
}

// The first x of the run of non-`stop` pixels that ends just before x, no further left than
// `begin`. Runs seldom reach far to the left of where they are found, so a plain walk serves.
int runStart(const std::uint32_t* row, int begin, int x, std::uint32_t stop) {
    while (x > begin && row[x - 1] != stop) --x;
    return x;
}

// The first x in [x, end) whose pixel is not `stop`, or end.
int skipStops(const std::uint32_t* row, int x, int end, std::uint32_t stop) {
    while (x < end && row[x] == stop) ++x;
    return x;
}

// One bit a pixel of the clip box, rows starting on word boundaries. The bitmap is kept by the
// thread between fills, and each word carries the number of the fill that last wrote it: a word
// of an earlier fill reads as clear, so a fill never clears the bitmap, and pays for the words
// it reaches.
class Visited {
public:
    void start(const ClipBox& clip) {
        words_ = std::size_t(clip.right - clip.left + 63) / 64;
        const std::size_t size = words_ * std::size_t(clip.bottom - clip.top);
        if (cells_.size() < size) cells_.resize(size);
        if (++current_ == 0) {  // the numbers went round: forget every earlier fill
            std::fill(cells_.begin(), cells_.end(), Cell{});
            current_ = 1;
        }
        left_ = clip.left;
        top_ = clip.top;
    }

    // Marks from <= x <= to of row y.
    void mark(int y, int from, int to) {
        Cell* row = rowCells(y);
        const std::size_t first = std::size_t(from - left_), last = std::size_t(to - left_);
        const std::uint64_t all = ~std::uint64_t(0);
        const std::uint64_t head = all << (first % 64), tail = all >> (63 - last % 64);
        if (first / 64 == last / 64) {
            add(row[first / 64], head & tail);
            return;
        }
        add(row[first / 64], head);
        for (std::size_t w = first / 64 + 1; w < last / 64; ++w) row[w] = {all, current_};
        add(row[last / 64], tail);
    }

    // The first x in [x, end) of row y not yet visited, or end.
    int nextOpen(int y, int x, int end) const {
        const Cell* row = rowCells(y);
        std::size_t i = std::size_t(x - left_);
        const std::size_t stop = std::size_t(end - left_);
        while (i < stop) {
            const std::uint64_t open = ~bits(row[i / 64]) >> (i % 64);
            if (open) return std::min(end, left_ + int(i + std::size_t(std::countr_zero(open))));
            i = (i / 64 + 1) * 64;
        }
        return end;
    }

private:
    struct Cell {
        std::uint64_t bits = 0;
        std::uint32_t fill = 0;  // the fill that wrote `bits`
    };

    std::uint64_t bits(const Cell& cell) const { return cell.fill == current_ ? cell.bits : 0; }
    void add(Cell& cell, std::uint64_t marks) const { cell = {bits(cell) | marks, current_}; }
    Cell* rowCells(int y) { return cells_.data() + std::size_t(y - top_) * words_; }
    const Cell* rowCells(int y) const { return cells_.data() + std::size_t(y - top_) * words_; }

    int left_ = 0;
    int top_ = 0;
    std::size_t words_ = 0;
    std::vector<Cell> cells_;
    std::uint32_t current_ = 0;
};

// A stretch of row y to search, reached from row y - direction, whose run there spans
// parentLeft..parentRight (empty for the first seed).
struct Seed {
    // A constructor, so emplace_back builds seeds in place with every compiler (clang 14 has no
    // parenthesised aggregate initialisation).
    Seed(int y, int left, int right, int direction, int parentLeft, int parentRight)
        : y(y),
          left(left),
          right(right),
          direction(direction),
          parentLeft(parentLeft),
          parentRight(parentRight) {}
    int y;
    int left;  // search left <= x <= right
    int right;
    int direction;
    int parentLeft;
    int parentRight;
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

    // Running out of memory for the bitmap or the stack stops the fill where it has got to.
    return failOnShortage([&] {
        const Paint paint = brushPaint(*dc, *dc->brush, canvas);
        const SpanPainter painter(canvas, paint);
        // Kept by the thread so that repeated fills do not allocate.
        thread_local Visited visited;
        thread_local std::vector<Seed> stack;
        visited.start(clip);
        stack.clear();
        // Seeds are built in place: a seed handed over whole is written and read back in pieces of
        // different sizes, which the processor cannot forward and waits for.
        const auto push = [&](int row, int left, int right, int direction, int fromLeft,
                              int fromRight) {
            if (row >= clip.top && row < clip.bottom && left <= right)
                stack.emplace_back(row, left, right, direction, fromLeft, fromRight);
        };
        // The search ahead of the last run found is carried straight on to the next row rather than
        // through the stack: most rows of most areas hold one run, and a fill then walks from row
        // to row without touching the stack at all.
        Seed seed{int(startY), int(startX), int(startX), 1, INT_MAX, INT_MIN};
        for (bool carried = true; carried || !stack.empty();) {
            if (!carried) {
                // Field by field, for the same reason as above.
                const Seed& top = stack.back();
                seed = {top.y, top.left, top.right, top.direction, top.parentLeft, top.parentRight};
                stack.pop_back();
            }
            carried = false;
            const Seed from = seed;
            const int ahead = from.y + from.direction;
            const bool aheadInside = ahead >= clip.top && ahead < clip.bottom;
            const std::uint32_t* row = canvas.row(from.y);
            const int end = from.right + 1;
            for (int px = visited.nextOpen(from.y, from.left, end); px < end;
                 px = visited.nextOpen(from.y, px, end)) {
                if (row[px] == stop) {
                    px = skipStops(row, px + 1, end, stop);
                    continue;
                }
                // The row ahead is searched next, from about here: asking for its memory now hides
                // the wait that would otherwise open it.
                if (aheadInside) __builtin_prefetch(canvas.row(ahead) + px);
                // Grow the run both ways, mark and paint it.
                const int left = px > clip.left && row[px - 1] != stop
                                     ? runStart(row, clip.left, px - 1, stop)
                                     : px;
                const int right = findStop(row, px + 1, clip.right, stop) - 1;
                visited.mark(from.y, left, right);
                painter(from.y, left, right + 1);
                // Search back where the run reaches past the run it was found from (the row behind
                // is done within that one), and on in the same direction.
                const int back = from.y - from.direction;
                const int backLeftEnd = std::min(right, from.parentLeft - 1);
                push(back, left, backLeftEnd, -from.direction, left, right);
                push(back, std::max({left, from.parentRight + 1, backLeftEnd + 1}), right,
                     -from.direction, left, right);
                if (aheadInside) {
                    if (carried)
                        push(seed.y, seed.left, seed.right, seed.direction, seed.left, seed.right);
                    seed = {ahead, left, right, from.direction, left, right};
                    carried = true;
                }
                px = std::min(right + 2, end);
            }
        }
        return TRUE;
    });
}

}  // namespace platform
