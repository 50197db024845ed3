// The picture the end-picture tests look for, drawn by snapshot_ends.cpp and by the tests that
// draw it in their own process.
#pragma once

#include <graphics.h>

// A bar of the colour at window pixels 10..50, 10..40, and a green one drawn in a viewport at
// window pixels 60..79, 30..49; the viewport stays set.
inline void drawSnapshotPicture(int colour) {
    setfillstyle(SOLID_FILL, colour);
    bar(10, 10, 50, 40);
    setviewport(60, 30, 120, 80, 1);
    setfillstyle(SOLID_FILL, GREEN);
    bar(0, 0, 20, 20);
}
