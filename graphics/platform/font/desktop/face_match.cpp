// Face lookup through fontconfig. Relies on the system's fontconfig configuration for aliases
// (metric-compatible faces, generic families); face_request.cpp adds only the generic families of
// old bitmap and vector faces that no Linux system carries.
#include "../face_match.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <string>

namespace platform {
namespace {

// Matching takes far longer than opening the face, and programs change fonts often, so the file
// each request settled on is remembered. Few programs use more than a handful of requests; the
// memory is dropped whole if one cycles through many.
struct Answer {
    std::string path;
    int index;
};
constexpr std::size_t kMaxAnswers = 64;
std::map<std::string, Answer> answers;

std::string answerKey(const FontRequest& request) {
    return request.faceName + '\n' + genericFamily(request) + '\n' +
           std::to_string(request.weight) + (request.italic ? " italic" : "");
}

// Printable ASCII: every face that can write the library's text has it.
FcCharSet* asciiCharSet() {
    FcCharSet* set = FcCharSetCreate();
    for (FcChar32 c = 0x20; c < 0x7F; ++c) FcCharSetAddChar(set, c);
    return set;
}

FcPattern* requestPattern(const FontRequest& request) {
    FcPattern* pattern = FcPatternCreate();
    const auto* family = reinterpret_cast<const FcChar8*>(request.faceName.c_str());
    if (!request.faceName.empty()) FcPatternAddString(pattern, FC_FAMILY, family);
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(genericFamily(request)));
    const int weight = request.weight == FW_DONTCARE ? FW_NORMAL : request.weight;
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcCharSet* ascii = asciiCharSet();
    FcPatternAddCharSet(pattern, FC_CHARSET, ascii);
    FcCharSetDestroy(ascii);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool offer(FcPattern* font, const std::function<bool(const char*, int)>& load) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
    FcBool outline = FcTrue;
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    if (!outline) return false;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return load(reinterpret_cast<const char*>(file), index);
}

}  // namespace

bool findFace(const FontRequest& request,
              const std::function<bool(const char* path, int index)>& load) {
    const std::string key = answerKey(request);
    if (auto known = answers.find(key); known != answers.end()) {
        if (load(known->second.path.c_str(), known->second.index)) return true;
        answers.erase(known);
    }
    Answer accepted;
    auto remember = [&](const char* path, int index) {
        if (!load(path, index)) return false;
        accepted = {path, index};
        return true;
    };
    FcPattern* pattern = requestPattern(request);
    FcResult result;
    bool found = false;
    if (FcPattern* best = FcFontMatch(nullptr, pattern, &result)) {
        found = offer(best, remember);
        FcPatternDestroy(best);
    }
    // The best match could not be opened: walk everything fontconfig knows, nearest first.
    if (!found) {
        if (FcFontSet* all = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            for (int i = 0; i < all->nfont && !found; ++i) found = offer(all->fonts[i], remember);
            FcFontSetDestroy(all);
        }
    }
    FcPatternDestroy(pattern);
    if (found) {
        if (answers.size() >= kMaxAnswers) answers.clear();
        answers.emplace(key, std::move(accepted));
    }
    return found;
}

}  // namespace platform
