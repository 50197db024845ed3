// Every primitive with arguments at the ends of the int range, huge pens and refused counts:
// each must return quickly, touch only the page, and leave the window usable. Run under the
// sanitizers this is also the check that no coordinate sum overflows.
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "drawing_fixture.h"

namespace drawing_test {
namespace {

using DrawingExtremes = DrawingTest;

// These are the two ends of the int range, fed to every coordinate, radius, angle and count below.
constexpr int kMin = INT_MIN;
constexpr int kMax = INT_MAX;

TEST_F(DrawingExtremes, EveryPrimitiveReturnsQuicklyWhateverItsArguments) {
    // The five vertices are the four corners of the int range followed by the origin, so
    // drawpoly(5, …) reads all ten ints.
    const int farPoints[] = {kMin, kMin, kMax, kMin, kMax, kMax, kMin, kMax, 0, 0};
    const int tinyPoints[] = {5, 5};
    const struct Case {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"line", [] { line(kMin, kMin, kMax, kMax); }},
        {"line backwards", [] { line(kMax, 0, kMin, 1); }},
        {"lineto",
         [] {
             moveto(kMax, kMin);
             lineto(kMin, kMax);
         }},
        {"linerel",
         [] {
             moveto(kMax, kMax);
             // The first relative move, from kMax by kMax, overflows if the new position is summed
             // as int. The second then moves back by kMin.
             linerel(kMax, kMax);
             linerel(kMin, kMin);
         }},
        {"moverel",
         [] {
             moveto(kMin, kMin);
             // This is the same overflow check downward: kMin plus kMin cannot be held in an int.
             moverel(kMin, kMin);
         }},
        {"rectangle", [] { rectangle(kMin, kMin, kMax, kMax); }},
        {"rectangle reversed", [] { rectangle(kMax, kMax, kMin, kMin); }},
        {"drawpoly", [&] { drawpoly(5, farPoints); }},
        {"drawpoly one point", [&] { drawpoly(1, tinyPoints); }},
        {"drawpoly no points", [] { drawpoly(0, nullptr); }},
        {"drawpoly negative", [] { drawpoly(kMin, nullptr); }},
        {"circle", [] { circle(0, 0, kMax); }},
        {"circle far", [] { circle(kMax, kMin, kMax); }},
        {"circle negative", [] { circle(10, 10, kMin); }},
        {"arc", [] { arc(0, 0, kMin, kMax, kMax); }},
        {"arc negative", [] { arc(kMin, kMin, 0, 90, kMin); }},
        {"ellipse", [] { ellipse(100, 100, kMax, kMin, kMax, kMin); }},
        {"ellipse tall", [] { ellipse(kMax, 0, 0, 360, 1, kMax); }},
        {"bar", [] { bar(kMin, kMin, kMax, kMax); }},
        {"bar reversed", [] { bar(kMax, kMax, kMin, kMin); }},
        {"bar3d", [] { bar3d(kMin, kMin, kMax, kMax, kMax, 1); }},
        {"bar3d negative depth", [] { bar3d(0, 0, 10, 10, kMin, 1); }},
        {"fillellipse", [] { fillellipse(0, 0, kMax, kMax); }},
        {"fillellipse far", [] { fillellipse(kMin, kMax, kMax, 1); }},
        {"fillpoly", [&] { fillpoly(5, farPoints); }},
        {"fillpoly one point", [&] { fillpoly(1, tinyPoints); }},
        {"fillpoly negative", [] { fillpoly(kMin, nullptr); }},
        {"pieslice", [] { pieslice(kMax, kMax, kMin, kMax, kMax); }},
        {"pieslice negative", [] { pieslice(50, 50, 0, 90, kMin); }},
        {"sector", [] { sector(0, 0, 0, 360, kMax, kMin); }},
        {"sector far", [] { sector(kMin, kMin, kMax, 0, kMax, kMax); }},
        {"floodfill outside", [] { floodfill(kMin, kMax, WHITE); }},
        {"floodfill page", [] { floodfill(5, 5, WHITE); }},
        {"putpixel", [] { putpixel(kMin, kMax, RED); }},
        {"viewport",
         [] {
             setviewport(kMin, kMin, kMax, kMax, 1);
             line(0, 0, kMax, kMax);
             bar(kMin, kMin, kMax, kMax);
             clearviewport();
             cleardevice();
             setviewport(kMax, kMax, kMin, kMin, 1);
             circle(0, 0, kMax);
             clearviewport();
             cleardevice();
         }},
        {"images",
         [] {
             // An image too large to describe has size 0. The getimage below must then write
             // nothing into a 32-byte buffer.
             EXPECT_EQ(imagesize(kMin, kMin, kMax, kMax), 0u);
             unsigned char small[32] = {};
             getimage(kMin, kMin, kMax, kMax, small);  // too large to make: writes nothing
             for (unsigned char byte : small) EXPECT_EQ(byte, 0);
             // A 4 by 4 buffer is filled from a far-off area and then put back at the corners of
             // the int range with both XOR and copy.
             std::vector<unsigned char> image(imagesize(0, 0, 3, 3));
             getimage(kMax, kMin, kMax - 3, kMin + 3, image.data());
             putimage(kMin, kMax, image.data(), XOR_PUT);
             putimage(kMax, kMax, image.data(), COPY_PUT);
         }},
        {"wide pens",
         [&] {
             for (int style : {SOLID_LINE, DOTTED_LINE, USERBIT_LINE}) {
                 // A pen 100000 pixels wide is tried with the solid, dotted and user-bit line
                 // styles, and combined with far coordinates.
                 setlinestyle(style, 0x5555, 100000);
                 line(10, 10, 300, 200);
                 rectangle(kMin, 0, kMax, 100);
                 circle(160, 120, 50);
                 arc(160, 120, 0, 270, kMax);
                 bar3d(10, 10, 100, 100, kMax, 1);
                 drawpoly(5, farPoints);
                 fillellipse(160, 120, 10, 10);
             }
         }},
        {"odd pens",
         [] {
             // The thicknesses cover the largest int, −1, 0 and the smallest int.
             for (int thickness : {kMax, -1, 0, kMin}) {
                 setlinestyle(SOLID_LINE, 0, thickness);
                 line(0, 0, 100, 100);
                 circle(50, 50, 20);
             }
         }},
    };
    for (const Case& c : cases) {
        // The settings are reset before each case, so a viewport, pen or position left by one case
        // cannot change the next.
        graphdefaults();
        setcolor(WHITE);
        const auto start = std::chrono::steady_clock::now();
        c.draw();
        const auto took = std::chrono::steady_clock::now() - start;
        // Two seconds is the bound on "quickly". A primitive that walks an int-sized range pixel
        // by pixel would exceed it.
        EXPECT_LT(took, std::chrono::seconds(2)) << c.name;
        // The window is still served and the page still drawable.
        graphdefaults();
        // After the reset, a single pixel written and read back shows the page can still be drawn
        // on.
        putpixel(1, 1, YELLOW);
        EXPECT_EQ(getpixel(1, 1), YELLOW) << c.name;
    }
}

// A negative count must be refused before `points` is read: no pixel is inked and no repaint is
// asked for.
TEST_F(DrawingExtremes, NegativeCountsAreRefusedBeforeAnythingIsRead) {
    const int points[] = {10, 10, 50, 50, 10, 50};
    drawpoly(-3, points);
    fillpoly(-3, points);
    EXPECT_TRUE(takeRepaints().empty());
    EXPECT_EQ(inkedPixels(), 0);
    // A zero count, unlike a negative one, goes through and asks for a repaint of the whole
    // window.
    drawpoly(0, points);  // a count of zero is a polygon of no points: drawn as nothing
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
}

// When the drawing lock is not had within its time limit, a call draws nothing, asks for no
// repaint and leaves grError for graphresult.
TEST_F(DrawingExtremes, ABusyDrawingLockDrawsNothing) {
    // `held` tells the test thread that the mutex is taken, and `done` tells the holder thread to
    // let it go.
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        // The holder waits with no time limit, so it owns drawMutex before setting `held`.
        platform::WaitForSingleObject(window().drawMutex, platform::INFINITE);
        held = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform::ReleaseMutex(window().drawMutex);
    });
    // The bar waits only until the mutex is known to be held, so it must meet the busy lock.
    ASSERT_TRUE(eventually([&] { return held.load(); }));
    // The bar runs while the lock is held, so its wait times out and it draws nothing.
    bar(0, 0, 50, 50);
    // The lock is released only after the bar has returned, and joining first keeps the checks
    // below from racing the holder.
    done = true;
    holder.join();
    EXPECT_TRUE(takeRepaints().empty());
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(inkedPixels(), 0);
}

}  // namespace
}  // namespace drawing_test
