// The built-in file dialog, for desktops without a dialog program: the folder names are taken
// from, one line to type a name or path in, a line for the filters or for what is wrong with
// the name, and OK and Cancel. Enter chooses, Escape or the close box cancels. A name the check
// finds fault with keeps the dialog open and shows why; replacing an existing file, when the
// request asks for that, takes a second OK. Like the message box it is a window of its own on a
// connection of its own, modal for the calling thread. The name is kept as UTF-8; the core font
// shows characters past Latin-1 as '?'.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>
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
constexpr int kWidth = 520;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kGap = 8;
constexpr unsigned long kFaultColour = 0x800000;

class FileDialog {
public:
    FileDialog(x11::DialogWindow& window, const dialogs::Request& request,
               const dialogs::Check& check);
    Answer run();

private:
    bool answered(x11::Command command);

    x11::DialogWindow& window_;
    const dialogs::Request& request_;
    const dialogs::Check& check_;
    std::string hint_;          // the filters, shown while there is nothing to say
    std::string confirmedFor_;  // the name the replace question was asked about
    int height_ = 0;
    x11::TextField* field_ = nullptr;
    x11::Label* note_ = nullptr;  // the hint, what is wrong, or the question before replacing
    Answer answer_;
};

FileDialog::FileDialog(x11::DialogWindow& window, const dialogs::Request& request,
                       const dialogs::Check& check)
    : window_(window), request_(request), check_(check) {
    for (const dialogs::Filter& filter : request.filters)
        hint_ += (hint_.empty() ? "" : ", ") + filter.description;
    const int line = window.lineHeight();
    const int fieldY = kMargin + 2 * line;
    const int fieldHeight = line + 6;
    const int noteY = fieldY + fieldHeight + kGap;
    const int buttonY = noteY + line + kGap;
    height_ = buttonY + kButtonHeight + kMargin;

    // A long folder name shows its end, where the folders nearest the file are.
    std::string folder = request.folder;
    const int room = kWidth - 2 * kMargin - window.textWidth("Folder: ");
    while (folder.size() > 3 && window.textWidth(folder) > room) folder = "..." + folder.substr(4);
    window.addLabel(kMargin, kMargin, "Folder: " + folder);
    window.addLabel(kMargin, kMargin + line, "File name:");
    field_ =
        &window.addField({kMargin, fieldY, kWidth - 2 * kMargin, fieldHeight}, request.initialName);
    note_ = &window.addLabel(kMargin, noteY, hint_);
    field_->onEdit = [this] { note_->set(hint_); };
    const int cancelX = kWidth - kMargin - kButtonWidth;
    window.addButton({cancelX - kGap - kButtonWidth, buttonY, kButtonWidth, kButtonHeight}, "OK",
                     x11::Command::Ok, true);
    window.addButton({cancelX, buttonY, kButtonWidth, kButtonHeight}, "Cancel",
                     x11::Command::Cancel, false);
}

Answer FileDialog::run() {
    window_.run(request_.title, kWidth, height_,
                [this](x11::Command command) { return answered(command); });
    return answer_;
}

bool FileDialog::answered(x11::Command command) {
    if (command == x11::Command::Cancel) {
        answer_ = {Outcome::Cancelled, {}};
        return true;
    }
    const std::string& name = field_->text();
    const dialogs::Verdict verdict = check_(name);
    if (!verdict.fault.empty()) {
        note_->set(verdict.fault, kFaultColour);
        return false;
    }
    if (request_.confirmOverwrite && verdict.exists && confirmedFor_ != name) {
        note_->set("That file exists. Choose OK again to replace it.");
        confirmedFor_ = name;
        return false;
    }
    answer_ = {Outcome::Chosen, name};
    return true;
}

}  // namespace

Answer dialogs::askBuiltInDialog(const Request& request, const Check& check) {
    x11::DialogWindow window;
    if (!window.usable()) return {};
    return FileDialog(window, request, check).run();
}

}  // namespace platform
