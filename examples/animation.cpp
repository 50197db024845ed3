// Pages and animation: balls bouncing in a box, drawn without flicker by double buffering. Each
// frame is drawn on the hidden page and then shown in one step. Press any key to end.
#include <string>

#include "graphics.h"

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kBalls = 5;

// Where a ball bouncing between 0 and `span` is after `t` steps of `speed` pixels, starting at
// `start`: a triangle wave, so any frame can be drawn without remembering the earlier ones.
int bounce(int start, int speed, int t, int span) {
    const int period = 2 * span;
    const int travelled = ((start + speed * t) % period + period) % period;
    return travelled <= span ? travelled : period - travelled;
}

// A ball with a little shading: a dark rim, the body, and a highlight up and to the left.
void drawBall(int x, int y, int radius, int red, int green, int blue) {
    setcolor(COLOR(red / 3, green / 3, blue / 3));
    setfillstyle(SOLID_FILL, COLOR(red, green, blue));
    fillellipse(x, y, radius, radius);
    setcolor(COLOR(255, 255, 255));
    setfillstyle(SOLID_FILL, COLOR(255, 255, 255));
    fillellipse(x - radius / 3, y - radius / 3, radius / 5, radius / 5);
}

// Draws the whole picture for frame number `frame` on the active page.
void drawFrame(int frame) {
    const int colours[kBalls][3] = {
        {235, 80, 80}, {250, 190, 60}, {90, 200, 110}, {80, 150, 240}, {190, 110, 230}};
    setbkcolor(COLOR(18, 22, 38));
    cleardevice();

    // A faint floor grid that the balls move over.
    setcolor(COLOR(40, 48, 80));
    for (int x = 0; x < kWidth; x += 40) line(x, 0, x, kHeight - 1);
    for (int y = 0; y < kHeight; y += 40) line(0, y, kWidth - 1, y);

    for (int ball = 0; ball < kBalls; ++ball) {
        const int radius = 18 + ball * 5;
        const int* rgb = colours[ball];
        // A fading trail: where the ball was in the last few frames, smaller and darker.
        for (int back = 6; back >= 0; --back) {
            const int t = frame - back * 3;
            const int x = radius + bounce(ball * 97, 3 + ball, t, kWidth - 2 * radius);
            const int y = radius + bounce(ball * 53, 2 + ball % 3, t, kHeight - 2 * radius);
            if (back == 0) {
                drawBall(x, y, radius, rgb[0], rgb[1], rgb[2]);
            } else {
                const int shade = 7 - back;  // 1 (oldest) .. 6 (newest)
                const int r = radius * shade / 8;
                setcolor(COLOR(rgb[0] * shade / 10, rgb[1] * shade / 10, rgb[2] * shade / 10));
                setfillstyle(SOLID_FILL, getcolor());
                fillellipse(x, y, r, r);
            }
        }
    }

    setcolor(LIGHTGRAY);
    outtextxy(10, kHeight - 20, ("frame " + std::to_string(frame)).c_str());
}

int main() {
    initwindow(kWidth, kHeight, "Pages and animation");

    // Page 0 is on screen. Draw the first frame on page 1, show it, then draw the next frame on
    // page 0 while page 1 is on screen, and so on. (swapbuffers does the same flip for windows
    // opened with double buffering.)
    int hidden = 1;
    int frame = 40;
    do {
        setactivepage(hidden);  // drawing goes to the hidden page...
        drawFrame(frame++);
        setvisualpage(hidden);  // ...which is then shown whole
        hidden = 1 - hidden;
        delay(16);       // about sixty frames a second
    } while (!kbhit());  // kbhit never waits: it only says whether a key is ready

    getch();  // take the key that ended the loop
    return 0;
}
