// The modal message box: a window of its own on a connection of its own, so it works from any
// thread, whether or not that thread owns windows, and leaves every other connection alone. It
// shows the caption as its title, the text line by line and an OK button, and returns once the
// button is clicked, Enter, Escape or the space bar is pressed, or the box is closed.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_window.h"
#include "x11.h"

namespace platform {
namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kMinimumWidth = 240;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // A text that ends its last line has no empty line after it.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace

bool showX11MessageBox(const char* text, const char* caption) {
    // The box often tells of the display's own failure; it has been written to standard error
    // already, so there is no second wait for a display.
    x11::DialogWindow box(false);
    if (!box.usable()) return false;
    const std::vector<std::string> lines = splitLines(text ? text : "");
    const int lineHeight = box.font().ascent + box.font().descent + 2;
    int textWidth = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        box.addLabel(kMargin, kMargin + int(i) * lineHeight, lines[i]);
        textWidth = std::max(textWidth, box.textWidth(lines[i]));
    }
    // X coordinates are 16-bit; a longer text is cut off rather than refused.
    const int width = std::min(32767, std::max(kMinimumWidth, textWidth + 2 * kMargin));
    const int height =
        std::min(32767, int(lines.size()) * lineHeight + kButtonHeight + 3 * kMargin);
    box.addButton(
        {(width - kButtonWidth) / 2, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight},
        "OK", x11::Command::Ok, true);
    // Every way out means the same: the button, Enter, Escape, space on the button, the close box.
    box.run(caption ? caption : "", width, height, [](x11::Command) { return true; });
    return true;
}

}  // namespace platform
