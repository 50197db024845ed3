// System error texts: errno values through strerror, the layer's own codes from a table, and
// the sentence a failure gave with its code while that code is still the last error.
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel.h"
#include "objects.h"

namespace platform {
namespace {

// Texts for the layer's own codes; null for any other code, so FormatMessageA falls through to the
// success text or strerror_r.
const char* ownText(DWORD code) {
    switch (code) {
        case ERROR_DISPLAY_UNAVAILABLE:
            return "Cannot open the X display.";
        case ERROR_DISPLAY_UNSUPPORTED:
            return "The X display has no 24-bit TrueColor visual to draw windows on.";
        case ERROR_CLASS_ALREADY_EXISTS:
            return "The window class is already registered.";
        case ERROR_CLASS_DOES_NOT_EXIST:
            return "The window class is not registered.";
        case ERROR_INVALID_HANDLE:
            return "The handle is invalid.";
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.";
        case ERROR_WINDOW_THREAD_GONE:
            return "The window's thread has ended.";
        default:
            return nullptr;
    }
}

}  // namespace

DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, char* buffer, DWORD size,
                     void*) {
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    // A sentence set with SetLastErrorText wins over the code's own text, so the caller learns
    // which display failed and why.
    if (const char* told = lastErrorText(messageId)) {
        text = told;
    } else if (const char* own = ownText(messageId)) {
        text = own;
    } else if (messageId == ERROR_SUCCESS) {
        text = "The operation completed successfully.";
    } else {
        char scratch[256];
        // The GNU strerror_r may return either scratch or a static string; copying into text
        // before scratch ends covers both.
        text = strerror_r(int(messageId), scratch, sizeof scratch);
    }
    // The newline is part of every text and of the returned length.
    text += "\n";
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // Allocated with malloc so that LocalFree's free releases it; size is ignored, and buffer
        // is really a char** that receives the block.
        char* block = static_cast<char*>(std::malloc(text.size() + 1));
        if (!block) return 0;
        std::memcpy(block, text.c_str(), text.size() + 1);
        *reinterpret_cast<char**>(buffer) = block;
        return DWORD(text.size());
    }
    if (size == 0) return 0;
    // Leaves room for the terminator: with size 10, a 30-character text copies 9 characters and
    // returns 9.
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return DWORD(n);
}

void* LocalFree(void* block) {
    std::free(block);
    return nullptr;
}

}  // namespace platform
