// Face lookup in the browser: the build asked fontconfig, as the desktop build asks it, for each
// font request the library makes (cmake/web_faces.cmake) and shipped the files it chose; a
// request answers with its file, fetched on first use. A request the build did not foresee has
// no file, and text falls back on the built-in face.
#include <strings.h>

#include <cstring>

#include "../face_match.h"
#include "face_map.h"
#include "shipped_face.h"

namespace platform {

bool findFace(const FontRequest& request,
              const std::function<bool(const char* path, int index)>& load) {
    if (request.italic) return false;
    const int weight = request.weight == FW_DONTCARE ? FW_NORMAL : request.weight;
    const char* generic = genericFamily(request);
    for (const ShippedAnswer& answer : kShippedAnswers) {
        if (answer.weight != weight || std::strcmp(answer.generic, generic) != 0 ||
            strcasecmp(answer.faceName, request.faceName.c_str()) != 0)
            continue;
        const std::string path = shippedFacePath(answer.file);
        return !path.empty() && load(path.c_str(), answer.index);
    }
    return false;
}

}  // namespace platform
