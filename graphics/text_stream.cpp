// The text stream: bgiout collects text written with <<, and outstreamxy draws a stream into the
// current window line by line, each line with outtext, the next one a text height further down
// at the same x. Relies on text.cpp for drawing and measuring and on the position calls of
// viewport_and_position.cpp. Guarantees that every call leaves its stream empty, even when it
// ends the program for want of a window.
#include <string>
#include <string_view>

#include "drawstate.h"

// A plain global. The header makes bgiout an object of type std::ostringstream with static
// storage duration, and standard C++ destroys such an object at exit with no way to keep it
// alive: that would need another declared type (a reference, a pointer, raw storage) or a
// compiler extension. So a thread still writing into bgiout while a window thread calls exit
// races its destruction. The library's own calls keep their part of that window small: they
// touch the stream only to take and clear its text, and then draw from their own copy.
std::ostringstream bgiout;

void outstreamxy(int x, int y, std::ostringstream& out) {
    const std::string text = out.str();
    out.str("");
    moveto(x, y);
    std::string_view rest = text;
    for (;;) {
        const std::size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        if (!line.empty()) outtext(line.c_str());
        if (end == std::string_view::npos) break;
        y = ClampToInt(y + 0LL + textheight("X"));
        moveto(x, y);
        rest.remove_prefix(end + 1);
    }
}

void outstream(std::ostringstream& out) {
    outstreamxy(getx(), gety(), out);
}
