// The calls old programs make for drivers and stroked fonts that they load from disk or link into
// the program. Every driver and font is built into the library, so nothing is read: each call
// answers so that the program goes on and draws with what the library has.
#include <cctype>
#include <cstring>
#include <string>

#include "graphics.h"

namespace {

// The classic stroked-font files, by the name before their extension, and the built-in font each
// stands for.
struct FontFile {
    const char* stem;
    int font;
};
constexpr FontFile kFontFiles[] = {
    {"TRIP", TRIPLEX_FONT},     {"LITT", SMALL_FONT},   {"SANS", SANS_SERIF_FONT},
    {"GOTH", GOTHIC_FONT},      {"SCRI", SCRIPT_FONT},  {"SIMP", SIMPLEX_FONT},
    {"TSCR", TRIPLEX_SCR_FONT}, {"LCOM", COMPLEX_FONT}, {"EURO", EUROPEAN_FONT},
    {"BOLD", BOLD_FONT},
};

// The file name without its folders (either kind of slash) and extension, in capitals.
std::string upperStem(const char* path) {
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':') name = c + 1;
    std::string stem(name, std::strcspn(name, "."));
    for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
    return stem;
}

unsigned int graphBufferSize = 4096;

}  // namespace

int installuserdriver(const char* name, int (*)(void)) {
    return name ? int(DETECT) : int(grError);
}

int registerbgidriver(void* driver) {
    return driver ? 0 : grError;
}

int installuserfont(const char* name) {
    if (!name) return grError;
    const std::string stem = upperStem(name);
    for (const FontFile& file : kFontFiles)
        if (stem == file.stem) return file.font;
    return DEFAULT_FONT;
}

int registerbgifont(void* font) {
    return font ? int(DEFAULT_FONT) : int(grError);
}

unsigned int setgraphbufsize(unsigned int bufsize) {
    const unsigned int before = graphBufferSize;
    graphBufferSize = bufsize;
    return before;
}
