// Line styles, pens and the write mode. Every page holds a geometric pen of its own made from the
// window's line settings and drawing colour; setcolor and setlinestyle change the active page's,
// in place once the pages have pens of their own, and not at all when they ask for the pen in
// force. The other pages are given the same pen as they become active, before anything is drawn
// on them, so a program changing colour for every line remakes one pen, not four. The platform
// draws a dash of length d as d + 1 pixels (its square caps add half the width at each end),
// which is why a run of k pattern bits becomes a dash of k - 1 and a gap of z bits one of z + 1.
#include <bit>

#include "drawstate.h"

using namespace platform;

namespace {

constexpr DWORD kPenFlags = PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL;

constexpr PenStyle kSolid{2, {16, 0}};
constexpr PenStyle kDotted{2, {3, 4}};
constexpr PenStyle kCenter{4, {3, 4, 7, 4}};
constexpr PenStyle kDashed{2, {7, 4}};

// A line style outside 0..4 is kept as given but has no dashes of its own; it draws solid,
// the style a caller passing an unknown value most likely wants to see.
PenStyle dashesFor(const PenMade& pen) {
    switch (pen.style) {
        case DOTTED_LINE:
            return kDotted;
        case CENTER_LINE:
            return kCenter;
        case DASHED_LINE:
            return kDashed;
        case USERBIT_LINE:
            return CreateUserStyle(pen.pattern);
        default:
            return kSolid;
    }
}

}  // namespace

PenStyle CreateUserStyle(unsigned upattern) {
    unsigned bits = upattern & 0xFFFFu;
    if (bits == 0) return PenStyle{2, {0, 16}};

    PenStyle style{};
    auto append = [&style](std::uint32_t length) { style.lengths[style.count++] = length; };
    // Zero bits below the first one bit belong, as the pattern repeats, to the closing gap.
    const int lowZeros = std::countr_zero(bits);
    bits >>= lowZeros;
    int total = lowZeros;
    for (;;) {
        const int ones = std::countr_one(bits);
        append(ones - 1);
        total += ones;
        bits >>= ones;
        if (bits == 0) break;
        const int zeros = std::countr_zero(bits);
        append(zeros + 1);
        total += zeros;
        bits >>= zeros;
    }
    if (total != 16) append(17 - total);
    const bool endsWithGap = style.count % 2 == 0;
    if (lowZeros > 0) {
        if (endsWithGap)
            style.lengths[style.count - 1] += lowZeros;
        else
            append(lowZeros);
    } else if (!endsWithGap) {
        append(0);
    }
    return style;
}

PenMade PenFor(const WindowData& data) {
    const linesettingstype& line = data.lineSettings;
    const unsigned pattern = line.linestyle == USERBIT_LINE ? line.upattern & 0xFFFFu : 0u;
    return PenMade{true, converttorgb(data.color), line.linestyle, pattern, line.thickness};
}

namespace {

// Gives one page the pen `wanted` describes and the drawing colour as its text colour. A page's
// own pen is changed in place; a page holding a stock pen gets a new one. False when the
// platform refuses to make the pen: the page keeps the one it had.
bool givePen(WindowData& data, HDC dc, const PenMade& wanted) {
    SetTextColor(dc, converttorgb(data.color));
    const LOGBRUSH brush{BS_SOLID, wanted.colour, 0};
    const PenStyle style = dashesFor(wanted);
    const auto width = DWORD(wanted.thickness);
    auto* held = static_cast<HPEN>(GetCurrentObject(dc, OBJ_PEN));
    if (RemakePen(held, kPenFlags, width, &brush, style.count, style.lengths)) return true;
    HPEN pen = ExtCreatePen(kPenFlags, width, &brush, style.count, style.lengths);
    if (pen) DeleteObject(SelectObject(dc, pen));
    return pen != nullptr;
}

}  // namespace

void GiveActivePagePen(const ActivePage& page, const PenMade& wanted) {
    WindowData& data = *page.data;
    data.pagesPen = givePen(data, page.dc, wanted) ? wanted : PenMade{};
    data.pensBehind = ((1u << kPages) - 1) & ~(1u << data.drawPage);
}

void CatchUpPen(WindowData& data, HDC dc, int page) {
    data.pensBehind &= ~(1u << page);
    // After a refused pen the active page's record was cleared, so the next setcolor tries again.
    if (!givePen(data, dc, PenFor(data))) data.pagesPen = PenMade{};
}

void setlinestyle(int linestyle, unsigned upattern, int thickness) {
    WindowData& data = *BGI__GetWindowDataPtr();
    data.lineSettings = linesettingstype{linestyle, upattern, thickness};
    const PenMade wanted = PenFor(data);
    if (data.pagesPen == wanted) return;
    const ActivePage page(data);
    if (page) GiveActivePagePen(page, wanted);
}

// Before the first setlinestyle, upattern reads as 0: the record starts zeroed and the defaults
// leave the pattern alone.
void getlinesettings(linesettingstype* lineinfo) {
    if (!lineinfo) return;  // A null pointer gets nothing: there is nowhere to write.
    *lineinfo = BGI__GetWindowDataPtr()->lineSettings;
}

// Only the active page changes; the mode is not recorded, so another page keeps its own.
void setwritemode(int mode) {
    ActivePage page;
    if (!page) return;
    if (mode == COPY_PUT) SetROP2(page.dc, R2_COPYPEN);
    if (mode == XOR_PUT) SetROP2(page.dc, R2_XORPEN);
}
