// Wide segments dash by dash. Every dash of a straight stroke lies between the same two long
// sides, so a dash's row is the band's interval on that row cut to the interval between the
// dash's two caps: four products a row, no edge tables, and a loop over each dash's rows that
// the processor can run ahead on.
#include "wideline.h"

#include <algorithm>
#include <cmath>

namespace platform::raster {

WideDashes::WideDashes(const Pen& pen) {
    if ((pen.style & PS_STYLE_MASK) != PS_USERSTYLE || pen.dashes.empty()) return;
    const std::size_t size = std::min<std::size_t>(pen.dashes.size(), MAX_DASHES);
    for (std::size_t j = 0; j < size; ++j) lengths[j] = pen.dashes[j];
    count = size;
    // An odd array repeats with dash and gap swapped; doubling it gives the true period.
    if (count % 2) {
        for (std::size_t j = 0; j < size; ++j) lengths[size + j] = lengths[j];
        count *= 2;
    }
    for (std::size_t j = 0; j < count; ++j) {
        period += lengths[j];
        if (j % 2 && lengths[j] > pen.width) solid = false;
    }
    if (period == 0) solid = true;
}

bool WideDashes::apart(double width) const {
    if (solid) return true;
    for (std::size_t j = 1; j < count; j += 2) {
        if (!(lengths[j] > width)) return false;
    }
    return true;
}

namespace {

using Doubles2 = double __attribute__((vector_size(16)));

// The segment's geometry: s runs along it from a, t across it, and a dash is the part of the
// band |t| <= h between two values of s.
class Band {
public:
    Band(PointD a, PointD b, double halfWidth, const ClipBox& clip) : a_(a), h_(halfWidth) {
        // The direction and normal as the stroker's pieces take them.
        const double dx = b.x - a.x, dy = b.y - a.y;
        length_ = std::hypot(dx, dy);
        const double scale = 1 / length_;
        uy_ = dy * scale;
        ux_ = dx * scale;
        // t = (x - a.x) n.x + (y - a.y) n.y with n = (-u.y, u.x): on a row the band reaches
        // `reach` either side of a centre moving `slope` a row, or holds whole rows when the
        // segment is level.
        level_ = uy_ == 0;
        slope_ = level_ ? 0 : ux_ / uy_;
        reach_ = level_ ? 0 : h_ / std::abs(uy_);
        spread_ = h_ * std::abs(ux_);  // how far the band reaches up and down from the axis
        // s = sigma crosses a row at x = a.x + (y - a.y) shift + sigma step, or, when the
        // segment is upright, fills the rows where (y - a.y) u.y = sigma.
        upright_ = ux_ == 0;
        step_ = upright_ ? 0 : 1 / ux_;
        shift_ = upright_ ? 0 : -uy_ / ux_;
        // Crossings far outside the box are pinned just outside it, as the filler pins them.
        pinLeft_ = clip.left - 1.0;
        pinRight_ = clip.right + 1.0;
        clip_ = clip;
    }

    double length() const { return length_; }

    // Paints the pixels of the band whose centres have sigma0 <= s <= sigma1, with the
    // filler's rules: left and top edges inclusive, right and bottom exclusive.
    [[gnu::always_inline]] void paintDash(const SpanPainter& painter, double sigma0,
                                          double sigma1) const {
        const double y0 = sigma0 * uy_, y1 = sigma1 * uy_;
        const double top = a_.y + std::min(y0, y1) - spread_;
        const double bottom = a_.y + std::max(y0, y1) + spread_;
        const int first = int(std::clamp<i64>(ceilToInt(top), clip_.top, clip_.bottom));
        const int end = int(std::clamp<i64>(ceilToInt(bottom), clip_.top, clip_.bottom));
        // Each row's interval is kept as (left, minus right), so that one packed maximum trims
        // both ends at once: to the band, to the dash and to the pins.
        const double x0 = sigma0 * step_, x1 = sigma1 * step_;
        const Doubles2 cut = {std::min(x0, x1), -std::max(x0, x1)};
        const Doubles2 pins = {pinLeft_, -pinRight_};
        if (!level_ && !upright_) {
            // The common slanted segment: no case to tell apart on any row.
            for (int y = first; y < end; ++y) {
                const double down = y - a_.y;
                const double centre = a_.x + down * slope_, base = a_.x + down * shift_;
                Doubles2 span = Doubles2{centre, -centre} - reach_;
                const Doubles2 dash = Doubles2{base, -base} + cut;
                span = span > dash ? span : dash;
                span = span > pins ? span : pins;
                if (span[0] < -span[1]) painter(y, ceilToInt(span[0]), ceilToInt(-span[1]));
            }
            return;
        }
        for (int y = first; y < end; ++y) {
            const double down = y - a_.y;
            Doubles2 span = pins;
            if (level_) {
                if (!(down >= -h_ && down < h_)) continue;
            } else {
                const double centre = a_.x + down * slope_;
                const Doubles2 band = Doubles2{centre, -centre} - reach_;
                span = span > band ? span : band;
            }
            if (upright_) {
                if (!(down >= std::min(y0, y1) && down < std::max(y0, y1))) continue;
            } else {
                const double base = a_.x + down * shift_;
                const Doubles2 dash = Doubles2{base, -base} + cut;
                span = span > dash ? span : dash;
            }
            if (span[0] < -span[1]) painter(y, ceilToInt(span[0]), ceilToInt(-span[1]));
        }
    }

private:
    PointD a_;
    double h_;
    double length_;
    double ux_, uy_;
    bool level_, upright_;
    double slope_, reach_, spread_, step_, shift_;
    double pinLeft_, pinRight_;
    ClipBox clip_;
};

}  // namespace

void strokeWideSegment(const SpanPainter& painterIn, const ClipBox& clip, PointD a, PointD b,
                       double halfWidth, const WideDashes& dashes) {
    const SpanPainter painter = painterIn;  // a local copy keeps its fields in registers
    const Band band(a, b, halfWidth, clip);
    const double h = halfWidth;
    const double length = band.length();
    if (dashes.solid) {
        band.paintDash(painter, -h, length + h);
        return;
    }
    // Only the dashes that can reach the clip box, from the period before the first such (a
    // dash is no longer than its period). A pixel at s along the segment lies at least s and
    // at most s + h from a, and s runs from start - h to end + h over a dash: a dash ending
    // 2h short of the box's distance, or starting h beyond its farthest corner, paints nothing.
    const auto outside = [](double v, double low, double high) {
        return std::max({low - v, v - high, 0.0});
    };
    const double farthest =
        std::hypot(std::max(std::abs(clip.left - a.x), std::abs(clip.right - a.x)),
                   std::max(std::abs(clip.top - a.y), std::abs(clip.bottom - a.y)));
    const double nearest =
        std::hypot(outside(a.x, clip.left, clip.right), outside(a.y, clip.top, clip.bottom)) -
        2 * h;
    double base = std::max(0.0, (std::floor(nearest / dashes.period) - 1) * dashes.period);
    for (bool more = true; more; base += dashes.period) {
        if (base + dashes.period == base) break;  // beyond the precision of the path
        double start = base;
        for (std::size_t j = 0; j < dashes.count; j += 2) {
            if (start > length || start - h > farthest) {
                more = false;
                break;
            }
            const double end = start + dashes.lengths[j];
            if (end >= nearest) band.paintDash(painter, start - h, std::min(end, length) + h);
            start = end + dashes.lengths[j + 1];
        }
    }
}

}  // namespace platform::raster
