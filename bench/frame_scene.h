// The animation the frame benchmarks draw, on the desktop (frame_bench) and in the browser
// (web/frame_page.cpp): every frame clears the page, draws 200 lines and 50 filled circles from
// a fixed seeded scene and swaps the buffers.
#pragma once

#include <random>
#include <vector>

#include "graphics.h"

// The same scene on every run: lines anywhere on the page, circles of radius 10 to 40 wholly on
// it, in the fifteen colours other than black.
struct FrameScene {
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr int kLines = 200;
    static constexpr int kCircles = 50;

    struct Line {
        int x1, y1, x2, y2, colour;
    };
    struct Circle {
        int x, y, radius, colour;
    };

    std::vector<Line> lines;
    std::vector<Circle> circles;

    FrameScene() {
        std::mt19937 random(20240611);
        auto between = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        for (int i = 0; i < kLines; ++i)
            lines.push_back({between(0, kWidth - 1), between(0, kHeight - 1),
                             between(0, kWidth - 1), between(0, kHeight - 1), between(1, 15)});
        for (int i = 0; i < kCircles; ++i) {
            const int radius = between(10, 40);
            circles.push_back({between(radius, kWidth - 1 - radius),
                               between(radius, kHeight - 1 - radius), radius, between(1, 15)});
        }
    }

    void drawFrame(bool swap = true) const {
        cleardevice();
        for (const Line& l : lines) {
            setcolor(l.colour);
            line(l.x1, l.y1, l.x2, l.y2);
        }
        setcolor(WHITE);
        for (const Circle& c : circles) {
            setfillstyle(SOLID_FILL, c.colour);
            fillellipse(c.x, c.y, c.radius, c.radius);
        }
        if (swap) swapbuffers();
    }
};
