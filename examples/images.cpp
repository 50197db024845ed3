// Images and files: a tile is drawn once, copied off the page with getimage, stamped back with
// putimage in each of its five ways, saved to a bitmap file with writeimagefile and read back,
// enlarged, with readimagefile. Press any key to end.
#include <vector>

#include "graphics.h"

constexpr int kTile = 64;  // the tile is kTile by kTile pixels

// A tile with a jewel on it, drawn with its top-left corner at (x, y).
void drawTile(int x, int y) {
    setfillstyle(SOLID_FILL, COLOR(40, 60, 110));
    bar(x, y, x + kTile, y + kTile);
    setcolor(COLOR(120, 200, 255));
    setfillstyle(SOLID_FILL, COLOR(60, 140, 230));
    const int jewel[] = {x + 32, y + 6, x + 58, y + 32, x + 32, y + 58, x + 6, y + 32};
    fillpoly(4, jewel);
    setfillstyle(SOLID_FILL, COLOR(250, 210, 90));
    setcolor(COLOR(250, 240, 180));
    fillellipse(x + 32, y + 32, 11, 11);
}

void label(int x, int y, const char* text) {
    setcolor(LIGHTGRAY);
    outtextxy(x, y, text);
}

int main() {
    initwindow(640, 480, "Images and files");
    setbkcolor(COLOR(24, 24, 30));
    cleardevice();

    // Draw the tile once and copy it into memory. imagesize says how many bytes that takes.
    drawTile(20, 40);
    label(20, 20, "getimage");
    std::vector<unsigned char> tile(imagesize(20, 40, 20 + kTile - 1, 40 + kTile - 1));
    getimage(20, 40, 20 + kTile - 1, 40 + kTile - 1, tile.data());

    // Wallpaper: the copy stamped side by side, two rows of seven.
    label(120, 20, "putimage(..., COPY_PUT), fourteen times");
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 7; ++column)
            putimage(120 + column * kTile, 40 + row * kTile, tile.data(), COPY_PUT);

    // The five ways putimage combines the copy with what is already on the page, here over
    // coloured stripes: COPY_PUT replaces, XOR_PUT, OR_PUT and AND_PUT mix bit by bit, NOT_PUT
    // puts the inverted copy.
    const int stripes[] = {COLOR(230, 80, 80), COLOR(240, 200, 70), COLOR(90, 200, 120),
                           COLOR(230, 230, 230)};
    for (int x = 0; x < 640; x += 16) {
        setfillstyle(SOLID_FILL, stripes[(x / 16) % 4]);
        bar(x, 200, x + 15, 290);
    }
    const char* const names[] = {"COPY_PUT", "XOR_PUT", "OR_PUT", "AND_PUT", "NOT_PUT"};
    for (int op = COPY_PUT; op <= NOT_PUT; ++op) {
        putimage(40 + op * 120, 213, tile.data(), op);
        label(40 + op * 120, 300, names[op]);
    }

    // Save the tile (the page's pixels from (20, 40) to (83, 103)) as a bitmap file, then read
    // the file back stretched into two larger rectangles. graphresult reports a failed save.
    writeimagefile("images_example.bmp", 20, 40, 20 + kTile - 1, 40 + kTile - 1);
    if (graphresult() != grOk) {
        label(20, 340, "The bitmap file could not be written here.");
    } else {
        readimagefile("images_example.bmp", 20, 340, 147, 467);   // twice the size
        readimagefile("images_example.bmp", 180, 340, 439, 467);  // stretched wide
        label(20, 325, "writeimagefile, then readimagefile twice");
    }

    getch();
    return 0;
}
