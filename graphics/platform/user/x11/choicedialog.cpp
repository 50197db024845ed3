// The built-in list dialog, for desktops without zenity: a prompt, the items one a line with the
// current one highlighted, and a hint line. Up and Down (or a click) move the choice, Enter or a
// double click takes it, Escape or the close box cancels. Like the message box it is a window of
// its own on a connection of its own, modal for the calling thread.
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../dialog_request.h"
#include "dialog_window.h"
#include "x11.h"

namespace platform {
namespace {

using dialogs::Answer;
using dialogs::Outcome;

constexpr int kMargin = 12;
constexpr int kMinimumWidth = 300;
constexpr int kMaximumItems = 40;  // longer lists scroll with the choice
constexpr char kHint[] = "Enter: print    Esc: cancel";

}  // namespace

Answer dialogs::askBuiltInChoice(const std::string& title, const std::vector<std::string>& items,
                                 const std::string& selected) {
    if (items.empty()) return {Outcome::Cancelled, {}};
    x11::DialogWindow dialog;
    if (!dialog.usable()) return {};
    const int line = dialog.lineHeight();
    const int rows = std::min<int>(int(items.size()), kMaximumItems);
    int textWidth = dialog.textWidth(kHint);
    for (const std::string& item : items) textWidth = std::max(textWidth, dialog.textWidth(item));
    const int width = std::min(1200, std::max(kMinimumWidth, textWidth + 4 * kMargin));
    const int listTop = kMargin + line + kMargin / 2;
    const int height = listTop + rows * line + kMargin / 2 + line + kMargin;

    dialog.addLabel(kMargin, kMargin, "Print on:");
    const auto found = std::find(items.begin(), items.end(), selected);
    const x11::ListBox& list =
        dialog.addList({kMargin, listTop, width - 2 * kMargin, rows * line}, items,
                       found == items.end() ? 0 : int(found - items.begin()));
    const XFontStruct& font = dialog.font();
    dialog.addLabel(kMargin, height - kMargin - font.descent - font.ascent, kHint);

    Answer answer;
    dialog.run(title, width, height, [&](x11::Command command) {
        answer = command == x11::Command::Ok
                     ? Answer{Outcome::Chosen, items[std::size_t(list.current())]}
                     : Answer{Outcome::Cancelled, {}};
        return true;
    });
    return answer;
}

}  // namespace platform
