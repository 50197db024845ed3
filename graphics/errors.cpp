// Error reporting: the error box, and the graph_errors code that a failing call records in its
// window's errorCode, which graphresult hands out once and grapherrormsg puts into words.
#include <iterator>

#include "windowdata.h"

using namespace platform;

namespace {

// The language FormatMessageA is asked for: the user's default.
constexpr DWORD kUserDefaultLanguage = 0x400;

}  // namespace

void showerrorbox(const char* msg) {
    if (msg) {
        MessageBoxA(nullptr, msg, "Error", MB_OK | MB_ICONERROR);
        return;
    }
    char* text = nullptr;
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
        nullptr, GetLastError(), kUserDefaultLanguage, reinterpret_cast<char*>(&text), 0, nullptr);
    MessageBoxA(nullptr, text ? text : "Unknown error.", "Error", MB_OK | MB_ICONERROR);
    LocalFree(text);
}

int graphresult() {
    WindowData* data = BGI__GetWindowDataPtr();
    const int code = data->errorCode;
    data->errorCode = grOk;
    return code;
}

// Every code gets a text in static storage, so that printing the answer is always safe.
const char* grapherrormsg(int code) {
    // Indexed by the negated code; the spelling of -9's text is part of the interface.
    static const char* const kMessages[] = {
        "No error",
        "Graphics not installed",
        "Graphics hardware not detected",
        "Device driver not found",
        "Invalid device driver file",
        "Insufficient memory to load driver",
        "Out of memory in scan fill",
        "Out of memory in flood fill",
        "Font file not found",
        "Not enough meory to load font",
        "Invalid mode for selected driver",
        "Graphics error",
        "Graphics I/O error",
        "Invalid font file",
        "Invalid font number",
        "Invalid device number",
    };
    if (code <= grOk && code > -int(std::size(kMessages))) return kMessages[-code];
    if (code == grInvalidVersion) return "Invalid File Version Number";
    return "Unknown error";
}
