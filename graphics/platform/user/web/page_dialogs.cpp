// The page's file dialogs. The prompt box is modal on the page's thread, so the Save dialog is one
// synchronous call; the file chooser answers later (the browser reads the file asynchronously),
// so the Open dialog's thread waits on a word of memory the page sets when the panel closes.
#include "page_dialogs.h"

#include <emscripten/threading.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

extern "C" {
// web/files.js, on the page's thread: the name typed into the prompt box (from malloc), null on
// Cancel.
char* korvex_files_ask_save_name(const char* title, const char* initial, const char* fault);
// web/files.js, started on the page's thread without waiting: shows the Open panel, then sets
// *chosen to the chosen file's path (from malloc) and *state to 1, or *state to 2 on Cancel,
// and wakes the waiter on `state`.
void korvex_files_choose_file(const char* title, const char* folder, const char* accept,
                              const char* fault, std::uint32_t* state, char** chosen);
}

namespace platform {
namespace {

enum : std::uint32_t { kWaiting = 0, kChosen = 1, kCancelled = 2 };

std::string taken(char* text) {
    std::string copy = text;
    std::free(text);
    return copy;
}

// The file chooser's accept list from the filters' patterns: "*.BMP" becomes ".bmp".
std::string acceptList(const dialogs::Request& request) {
    std::string accept;
    for (const dialogs::Filter& filter : request.filters) {
        for (const std::string& pattern : filter.patterns) {
            if (pattern.rfind("*.", 0) != 0 || pattern.size() < 3 || pattern == "*.*") continue;
            if (!accept.empty()) accept += ',';
            for (char c : pattern.substr(1)) accept += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
    }
    return accept;
}

std::optional<std::string> askSaveName(const dialogs::Request& request, const std::string& fault,
                                       const std::string& initial) {
    char* typed = korvex_files_ask_save_name(request.title.c_str(), initial.c_str(), fault.c_str());
    if (!typed) return std::nullopt;
    return taken(typed);
}

std::optional<std::string> chooseFile(const dialogs::Request& request, const std::string& fault) {
    std::uint32_t state = kWaiting;
    char* chosen = nullptr;
    const std::string accept = acceptList(request);
    korvex_files_choose_file(request.title.c_str(), request.folder.c_str(), accept.c_str(),
                             fault.c_str(), &state, &chosen);
    while (__atomic_load_n(&state, __ATOMIC_SEQ_CST) == kWaiting)
        emscripten_futex_wait(&state, kWaiting, 1000.0);
    if (state != kChosen || !chosen) return std::nullopt;
    return taken(chosen);
}

}  // namespace

dialogs::Answer askFileNameOnPage(const dialogs::Request& request, const dialogs::Check& check) {
    std::string fault;
    std::string name = request.initialName;
    for (;;) {
        const std::optional<std::string> answer =
            request.save ? askSaveName(request, fault, name) : chooseFile(request, fault);
        if (!answer) return {dialogs::Outcome::Cancelled, {}};
        name = *answer;
        fault = check(name).fault;
        if (fault.empty()) return {dialogs::Outcome::Chosen, name};
    }
}

}  // namespace platform
