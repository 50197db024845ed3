// How a font request names its face: style words in the face name, and the generic family the
// request implies. The same on every system.
#include <strings.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "face_match.h"

namespace platform {
namespace {

// An old face name paired with the generic family that replaces the one pitchAndFamily implies.
struct LegacyFace {
    const char* name;
    const char* generic;
};

constexpr LegacyFace legacyFaces[] = {
    {"Console", "monospace"},
    {"Small Fonts", "sans-serif"},
    {"MS Sans Serif", "sans-serif"},
    {"Script", "cursive"},
};

// Removes a trailing word, matched without regard to case, that a space precedes, along with every
// space before it. For example, "Arial  Bold" with "bold" has start 7, name[6] is a space, and
// erasing from 5 leaves "Arial"; " Bold" alone is refused by the size test.
bool stripWord(std::string& name, std::string_view word) {
    if (name.size() <= word.size() + 1) return false;
    const std::size_t start = name.size() - word.size();
    if (name[start - 1] != ' ' || strcasecmp(name.c_str() + start, word.data()) != 0) return false;
    name.erase(name.find_last_not_of(' ', start - 1) + 1);
    return true;
}

}  // namespace

void takeStyleFromName(FontRequest& request) {
    // Repeats so that "Arial Bold Italic" and "Arial Italic Bold" both end as "Arial".
    for (;;) {
        if (stripWord(request.faceName, "bold")) {
            // Keeps a heavier weight that was already requested.
            request.weight = std::max(request.weight, FW_BOLD);
        } else if (stripWord(request.faceName, "italic")) {
            request.italic = true;
        } else {
            return;
        }
    }
}

const char* genericFamily(const FontRequest& request) {
    // Legacy names, matched without regard to case, take precedence over pitchAndFamily.
    for (const LegacyFace& face : legacyFaces)
        if (strcasecmp(request.faceName.c_str(), face.name) == 0) return face.generic;
    switch (request.pitchAndFamily & 0xF0) {
        case FF_ROMAN:
            return "serif";
        case FF_SWISS:
            return "sans-serif";
        case FF_MODERN:
            return "monospace";
        case FF_SCRIPT:
            return "cursive";
        case FF_DECORATIVE:
            return "fantasy";
        default:
            // Without a family, 0x01 (fixed) gives monospace, while 0x00 or 0x02 gives sans-serif.
            return (request.pitchAndFamily & 0x3) == FIXED_PITCH ? "monospace" : "sans-serif";
    }
}

}  // namespace platform
