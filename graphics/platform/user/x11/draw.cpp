// The raised and sunken edges of the frame, the menu and the message box's button, drawn with
// one-pixel rectangles so that no line-end rule of the server can move a corner.
#include "x11.h"

namespace platform::x11 {

void drawRing(Display* display, Drawable target, GC gc, int x, int y, int width, int height,
              unsigned long topLeft, unsigned long bottomRight) {
    if (width < 1 || height < 1) return;
    XSetForeground(display, gc, topLeft);
    XFillRectangle(display, target, gc, x, y, unsigned(width), 1);
    XFillRectangle(display, target, gc, x, y, 1, unsigned(height));
    XSetForeground(display, gc, bottomRight);
    XFillRectangle(display, target, gc, x, y + height - 1, unsigned(width), 1);
    XFillRectangle(display, target, gc, x + width - 1, y, 1, unsigned(height));
}

void drawBevel(Display* display, Drawable target, GC gc, int x, int y, int width, int height,
               bool raised) {
    if (raised) {
        drawRing(display, target, gc, x, y, width, height, kFace, kDarkShadow);
        drawRing(display, target, gc, x + 1, y + 1, width - 2, height - 2, kLight, kShadow);
    } else {
        drawRing(display, target, gc, x, y, width, height, kShadow, kLight);
        drawRing(display, target, gc, x + 1, y + 1, width - 2, height - 2, kDarkShadow, kFace);
    }
}

}  // namespace platform::x11
