/* What the old-style programs share for checking their own pictures: the box around every pixel
   in a region that is not the background colour. Plain C, so both kinds of program include it. */
#ifndef OLD_STYLE_INK_H
#define OLD_STYLE_INK_H

#include <graphics.h>

struct ink_box {
    int left, top, right, bottom, pixels;
};

static struct ink_box ink_in(int left, int top, int right, int bottom) {
    struct ink_box box = {right, bottom, left, top, 0};
    int x, y;
    for (y = top; y <= bottom; y++)
        for (x = left; x <= right; x++)
            if (getpixel(x, y) != getbkcolor()) {
                if (x < box.left) box.left = x;
                if (x > box.right) box.right = x;
                if (y < box.top) box.top = y;
                if (y > box.bottom) box.bottom = y;
                box.pixels++;
            }
    return box;
}

#endif
